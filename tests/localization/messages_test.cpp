/*
 * Checks how a message key becomes the text a player reads, and that the real catalogue is
 * complete. A stored language name decides first, then the device's system number, then English,
 * and an unknown key comes back as itself. The lookup tests share the real data but build a
 * preference store and device for each situation. The two catalogue tests read the data directory
 * themselves: one inspects the loaded texts, the other feeds damaged copies to the parser.
 */
#include "state/messages.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene_builder.hpp"
#include "platform/services/device.hpp"
#include "platform/store/memory_preference_store.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The two inputs of a lookup, without a running game. With no stored value the language preference
// stays unwritten, which is what lets the system number decide.
struct Situation {
    MemoryPreferenceStore prefs;
    FakeDevice device;
    Situation(std::optional<std::string> stored, int system) {
        if (stored) prefs.setString(keys::Language, *stored);
        device.language = system;
    }
};

TEST(Messages, LookupFollowsTheLanguageRule) {
    struct Case {
        std::optional<std::string> stored;
        int system;
        std::string_view key;
        std::string expected;
    };
    const Case cases[] = {
        {"German", 10, msg::NoCoins, "Sie haben nicht genug Münzen!"},
        {"Spanish", 10, msg::ItemSold, " vendido por "},
        {"Portuguese", 10, msg::ItemSold, " vendido por "},
        {"Portuguese", 10, msg::ItemBought, ") comprado por "},
        {"Russian", 10, msg::RankUp, "Поздравляем! Ваш ранг повысился! "},
        {"English", 30, msg::PromoOk,
         "Congratulations! You have successfully used your promotional code! + "},
        // The stored choice wins over the system language.
        {"Korean", 30, msg::BtnCancel, "취소"},
        // The timer texts follow the language as every other message does.
        {"French", 10, msg::FreeTimer, "Ouverture gratuite dans : "},
        {"German", 30, msg::FreeTimer, "Zeit bis zur Gratisöffnung: "},
        {"Russian", 10, msg::FreeTimer, "Время до бесплатного открытия: "},
        {"English", 30, msg::FreeTimer, "Time to free open: "},
        {"German", 30, msg::WaitVideo, "Warte, bis das Video geladen ist"},
        {"Japanese", 15, msg::WaitVideo, "動画の読み込みをお待ちください"},
        {"English", 30, msg::WaitVideo, "Wait for the video to load"},
        {"Russian", 10, msg::WaitVideo, "Подождите пока видео загрузится"},
        // No stored choice: the system language, else English.
        {std::nullopt, 15, msg::NoCoins, "Sie haben nicht genug Münzen!"},
        {std::nullopt, 6, msg::BtnBuy, "要买"},
        {std::nullopt, 99, msg::NoCoins, "You have not enough coins!"},
        {std::nullopt, 30, msg::WaitVideo, "Подождите пока видео загрузится"},
        {"English", 10, "no_such_message", "no_such_message"},
    };
    const MessageCatalogue& catalogue = test::realData()->messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)") + " on system " + std::to_string(c.system) + ", " +
                     std::string(c.key));
        // Each row gets its own store, so a language written by one row can't decide a later row
        // that stores none.
        Situation s(c.stored, c.system);
        EXPECT_EQ(message(catalogue, c.key, s.prefs, s.device), c.expected);
    }
}

TEST(Messages, FreeTimerWritesTwoDigitComponents) {
    const MessageCatalogue& catalogue = test::realData()->messages;
    Situation french("French", 10);
    // Minutes come first, then seconds, each padded to two digits: 1 and 1 give 01:01, while 59
    // and 0 further down give 59:00, which also fixes their order.
    EXPECT_EQ(freeTimerText(catalogue, french.prefs, french.device, 1, 1),
              "Ouverture gratuite dans : 01:01");
    Situation english("English", 30);
    EXPECT_EQ(freeTimerText(catalogue, english.prefs, english.device, 1, 1),
              "Time to free open: 01:01");
    Situation russian(std::nullopt, 30);
    EXPECT_EQ(freeTimerText(catalogue, russian.prefs, russian.device, 59, 0),
              "Время до бесплатного открытия: 59:00");
}

TEST(Messages, EveryKeyHasExactlyItsLanguages) {
    auto data = loadGameData(CASEROLL_DATA_DIR, "");
    ASSERT_TRUE(data) << data.error();
    const MessageCatalogue& catalogue = data->messages;
    // With no duplicates in the list, equal sizes and each listed key found below leave no room
    // for a key the list doesn't name.
    EXPECT_EQ(catalogue.texts.size(), msg::kAll.size());
    for (std::string_view key : msg::kAll) {
        auto k = catalogue.texts.find(key);
        ASSERT_NE(k, catalogue.texts.end()) << key;
        // The count catches a surplus language, which the lookups by listed name would not notice.
        EXPECT_EQ(k->second.size(), 9u) << key;
        for (const auto& l : kLanguages) {
            const std::string* text = catalogue.find(key, l.name);
            ASSERT_NE(text, nullptr) << key << " " << l.name;
            EXPECT_FALSE(text->empty()) << key << " " << l.name;
        }
    }
}

TEST(Messages, ParseRejectsAnIncompleteOrStrayCatalogue) {
    auto file = readJsonFile(std::string(CASEROLL_DATA_DIR) + "/texts/messages.json");
    ASSERT_TRUE(file) << file.error();
    // The undamaged file must parse first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(parseMessages(*file));
    // Each entry breaks one rule: a language or key is missing, a language or key is unknown, or a
    // text is empty or not a string.
    const std::function<void(nlohmann::json&)> damages[] = {
        [](nlohmann::json& j) { j["no_coins"].erase("German"); },
        [](nlohmann::json& j) { j.erase("promo_missing"); },
        [](nlohmann::json& j) { j["wait_video"].erase("French"); },
        [](nlohmann::json& j) { j["free_timer"].erase("Korean"); },
        [](nlohmann::json& j) { j["btn_sell"]["Klingon"] = "Sell"; },
        [](nlohmann::json& j) { j["btn_close"]["English"] = ""; },
        [](nlohmann::json& j) { j["btn_close"]["English"] = 3; },
        [](nlohmann::json& j) { j["no_such_message"] = j["no_coins"]; },
    };
    int index = 0;
    for (const auto& damage : damages) {
        // The lambdas have no names, so the trace gives their position from zero: "damage 3" is
        // the row without Korean.
        SCOPED_TRACE("damage " + std::to_string(index++));
        // A full copy keeps the damages from adding up; on a shared object the first would cause
        // all later refusals.
        nlohmann::json j = *file;
        damage(j);
        EXPECT_FALSE(parseMessages(j));
    }
}

}  // namespace
}  // namespace caseroll
