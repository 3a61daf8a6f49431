/*
 * Checks and searches the runtime texts. parseMessages refuses a bad catalogue at load; later
 * message() gets the language from currentLanguage, looks up the pair of key and language, and
 * falls back to the key itself. freeTimerText adds the time to one such text. The functions work
 * from their arguments and keep no state between calls.
 */
#include "state/messages.hpp"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/services/device.hpp"
#include "platform/store/preference_store.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {

namespace {

constexpr std::string_view kEnglish = "English";

bool knownKey(std::string_view key) {
    return std::find(msg::kAll.begin(), msg::kAll.end(), key) != msg::kAll.end();
}

bool knownLanguage(std::string_view name) {
    return std::any_of(kLanguages.begin(), kLanguages.end(),
                       [&](const LanguageName& l) { return l.name == name; });
}

}  // namespace

// The maps compare with std::less<>, so a string_view is looked up without building a string. The
// pointer holds as long as the catalogue's entry.
const std::string* MessageCatalogue::find(std::string_view key, std::string_view language) const {
    auto k = texts.find(key);
    if (k == texts.end()) return nullptr;
    auto t = k->second.find(language);
    return t == k->second.end() ? nullptr : &t->second;
}

Result<MessageCatalogue> parseMessages(const nlohmann::json& j) {
    if (!j.is_object()) return Error{"messages: not an object of keys"};
    MessageCatalogue out;
    for (const auto& [key, byLanguage] : j.items()) {
        if (!knownKey(key)) return Error{"messages: unknown key " + key};
        if (!byLanguage.is_object()) return Error{"messages: " + key + " is not an object"};
        auto& texts = out.texts[key];
        for (const auto& [language, text] : byLanguage.items()) {
            if (!knownLanguage(language))
                return Error{"messages: " + key + " has an unexpected language " + language};
            if (!text.is_string() || text.get<std::string>().empty())
                return Error{"messages: " + key + " in " + language + " is not a text"};
            texts.emplace(language, text.get<std::string>());
        }
    }
    // The loop above catches what is too much, this one what is missing: 119 keys in 9 languages.
    for (std::string_view key : msg::kAll)
        for (const auto& l : kLanguages)
            if (!out.find(key, l.name))
                return Error{"messages: " + std::string(key) + " has no " + std::string(l.name) +
                             " text"};
    return out;
}

std::string_view languageOfSystem(int systemValue) {
    for (const auto& l : kLanguages)
        if (l.systemValue == systemValue) return l.name;
    return kEnglish;
}

int systemValueOf(std::string_view name) {
    for (const auto& l : kLanguages)
        if (l.name == name) return l.systemValue;
    return 0;
}

// A stored name is returned as it stands; one outside kLanguages finds no text, and message() then
// gives the key.
std::string currentLanguage(const PreferenceStore& prefs, const Device& device) {
    if (prefs.exists(keys::Language)) return prefs.getString(keys::Language);
    return std::string(languageOfSystem(device.systemLanguage()));
}

std::string message(const MessageCatalogue& catalogue, std::string_view key,
                    const PreferenceStore& prefs, const Device& device) {
    const std::string language = currentLanguage(prefs, device);
    const std::string* text = catalogue.find(key, language);
    return text ? *text : std::string(key);
}

std::string freeTimerText(const MessageCatalogue& catalogue, const PreferenceStore& prefs,
                          const Device& device, int minutes, int seconds) {
    // Two ints of at most 11 characters, the colon and the end mark take 24 bytes. The 02 is a
    // least width: 125 minutes and 5 seconds give 125:05.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%02d:%02d", minutes, seconds);
    return message(catalogue, msg::FreeTimer, prefs, device) + digits;
}

}  // namespace caseroll
