/*
 * Builds the GameData of a game from the JSON files of a data directory. loadGameData reads them
 * in a fixed order, hands them to their parsers and moves each parsed part into the result; the
 * first error it gets ends the load, so no half-filled GameData is returned. How strict a parser
 * is differs: catalogue, contract, shop and settings report values of the wrong kind, while
 * names() drops what it cannot use and a case takes defaults for absent fields. The layout and
 * asset directories are only noted, not opened.
 */
#include "state/game_data.hpp"

#include <algorithm>
#include <climits>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene_builder.hpp"
#include "rules/rarity.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

Result<std::vector<Knifes>> parseCatalogue(const json& j) {
    // contains() is false for anything but an object, so a root of another kind ends here too. An
    // empty items list passes and gives an empty catalogue.
    if (!j.contains("items") || !j["items"].is_array()) return Error{"catalogue has no items list"};
    std::vector<Knifes> out;
    for (const auto& it : j["items"]) {
        // at() throws on a missing key and get() on a wrong type, both as json::exception, so the
        // one catch below covers all the fields of an entry.
        try {
            Knifes k;
            k.knifeID = it.at("knifeID").get<int>();
            k.SpriteName = it.at("SpriteName").get<std::string>();
            k.knifePrice = it.at("knifePrice").get<int>();
            k.type = it.at("type").get<std::string>();
            k.weapName = it.at("weapName").get<std::string>();
            // Optional, unlike the fields above: an entry without bought or statrack reads as
            // false.
            k.bought = it.value("bought", false);
            k.statrack = it.value("statrack", false);
            out.push_back(std::move(k));
        } catch (const json::exception& e) {
            // The failing entry was not pushed yet, so out.size() is its position from 0: a fault
            // in the third entry reads "catalogue entry 2".
            return Error{"catalogue entry " + std::to_string(out.size()) + ": " + e.what()};
        }
    }
    return out;
}

// A missing key or a value that is no array gives an empty list, and elements that are not strings
// are skipped: ["a", 5, "b"] gives a and b.
std::vector<std::string> names(const json& j, const char* key) {
    std::vector<std::string> out;
    if (auto it = j.find(key); it != j.end() && it->is_array())
        for (const auto& n : *it)
            if (n.is_string()) out.push_back(n.get<std::string>());
    return out;
}

Result<std::vector<CaseData>> parseCases(const json& j) {
    if (!j.contains("cases") || !j["cases"].is_array())
        return Error{"cases.json has no cases list"};
    std::vector<CaseData> out;
    for (const auto& c : j["cases"]) {
        CaseData d;
        // A case without a number takes its position from 0, as out holds the cases before it: the
        // third one gets 2.
        d.number = c.value("number", static_cast<int>(out.size()));
        d.name = c.value("name", "");
        d.price = c.value("price", 0);
        d.picture = c.value("picture", "");
        // Without pools an empty object stands in, so the six lists below come out empty.
        const json pools = c.value("pools", json::object());
        d.pools.simpleW = names(pools, "simpleW");
        d.pools.aquaW = names(pools, "aquaW");
        d.pools.blueW = names(pools, "blueW");
        d.pools.fioletW = names(pools, "fioletW");
        d.pools.pinkW = names(pools, "pinkW");
        d.pools.redW = names(pools, "redW");
        d.large = names(c, "large");
        out.push_back(std::move(d));
    }
    return out;
}

// A list of whole numbers, or nothing when it is anything else.
std::optional<std::vector<int>> wholeNumbers(const json& j) {
    if (!j.is_array()) return std::nullopt;
    std::vector<int> out;
    for (const auto& n : j) {
        // One bad element refuses the whole list. The library holds 2.0 as a floating-point
        // number, so [1, 2.0] gives nothing. An empty array gives an empty list, which each caller
        // judges for itself.
        if (!n.is_number_integer()) return std::nullopt;
        out.push_back(n.get<int>());
    }
    return out;
}

Result<ContractTable> parseContractTable(const json& j) {
    const auto columns = j.find("columns");
    if (columns == j.end() || !columns->is_object()) return Error{"contract.json has no columns"};
    ContractTable t;
    // The order of kContractColumns decides the index, not the order in the file; other columns in
    // the file are ignored.
    for (std::size_t i = 0; i < kContractColumns.size(); ++i) {
        const std::string name(kContractColumns[i]);
        const auto c = columns->find(name);
        // A missing column becomes nullopt, so missing, malformed and empty columns share the one
        // error below.
        auto ids = c == columns->end() ? std::nullopt : wholeNumbers(*c);
        if (!ids || ids->empty())
            return Error{"contract.json column \"" + name + "\" is not a list of catalogue ids"};
        t.columns[i] = std::move(*ids);
    }
    return t;
}

Result<ShopPages> parseShopPages(const json& j) {
    const auto pages = j.find("pages");
    if (pages == j.end() || !pages->is_array() || pages->empty())
        return Error{"shop.json has no pages"};
    ShopPages out;
    for (const auto& p : *pages) {
        auto ids = wholeNumbers(p);
        // Only a malformed page is refused; an empty one is kept. The error counts pages from 1,
        // while the catalogue's counts entries from 0.
        if (!ids)
            return Error{"shop.json page " + std::to_string(out.pages.size() + 1) +
                         " is not a list of catalogue ids"};
        out.pages.push_back(std::move(*ids));
    }
    return out;
}

// Reads settings of a known kind: a missing one keeps its default, one of another kind is
// the first fault, named with its path and the kind it should be.
class SettingsReader {
public:
    // Keeps a reference, so the JSON must outlive the reader.
    explicit SettingsReader(const json& root) : root_(root) {}

    // The type of out picks the accepted JSON kind at compile time. out is written only when the
    // value fits, so its default survives both a missing setting and a fault.
    template <typename T>
    void read(std::string_view group, const char* key, T& out) {
        const json* v = find(group, key);
        if (!v) return;
        if constexpr (std::is_same_v<T, std::string>) {
            if (v->is_string()) return void(out = v->get<std::string>());
            wrong(group, key, "a text", *v);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (v->is_boolean()) return void(out = v->get<bool>());
            wrong(group, key, "true or false", *v);
        } else if constexpr (std::is_same_v<T, int>) {
            // Compared as long long before narrowing: 3000000000 is above INT32_MAX and is
            // reported, not cut to 32 bits.
            if (v->is_number_integer() && v->get<long long>() >= INT32_MIN &&
                v->get<long long>() <= INT32_MAX)
                return void(out = v->get<int>());
            wrong(group, key, "a whole number", *v);
        } else {
            // Whole numbers pass here too, so 5 is accepted for a double.
            if (v->is_number()) return void(out = v->get<double>());
            wrong(group, key, "a number", *v);
        }
    }
    const std::string& fault() const { return fault_; }

private:
    const json* find(std::string_view group, const char* key) {
        // Once a fault is set every later read finds nothing, which keeps the first fault and lets
        // the caller check once at the end.
        if (!fault_.empty()) return nullptr;
        const json* obj = &root_;
        if (!group.empty()) {
            const auto g = root_.find(std::string(group));
            if (g == root_.end() || g->is_null()) return nullptr;
            if (!g->is_object()) {
                fault_ = "\"" + std::string(group) + "\" should be an object of settings, not " +
                         g->dump();
                return nullptr;
            }
            obj = &*g;
        }
        const auto v = obj->find(key);
        // A null value counts as missing, as a null group does above, so the default stays.
        return v == obj->end() || v->is_null() ? nullptr : &*v;
    }
    void wrong(std::string_view group, const char* key, const char* kind, const json& v) {
        const std::string name = group.empty() ? key : std::string(group) + "." + key;
        std::string shown = v.dump();
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        fault_ = "\"" + name + "\" should be " + kind + ", not " + shown;
    }

    const json& root_;
    std::string fault_;
};

Result<Settings> parseSettings(const json& j) {
    if (!j.is_object()) return Error{"settings.json is not an object of settings"};
    Settings s;
    SettingsReader r(j);
    r.read("", "backend", s.backend);
    r.read("", "appVersion", s.appVersion);
    // The file counts achievements from 1: index 0 reads "achiv1", index 16 "achiv17". The
    // temporary string lives until the read call has returned.
    for (std::size_t i = 0; i < s.achievements.size(); ++i)
        r.read("achievements", ("achiv" + std::to_string(i + 1)).c_str(), s.achievements[i]);
    r.read("", "leaderboard", s.leaderboard);
    r.read("links", "store", s.storeLink);
    r.read("links", "otherGame", s.otherGameLink);
    r.read("links", "social", s.socialLink);
    r.read("", "chatHost", s.chatHost);
    r.read("", "chatPort", s.chatPort);
    r.read("", "chatRoom", s.chatRoom);
    r.read("", "chatDomain", s.chatDomain);
    r.read("", "chatAppId", s.chatAppId);
    r.read("", "adsAppKey", s.adsAppKey);
    r.read("", "quitWaitSeconds", s.quitWaitSeconds);
    r.read("", "fairWaitSeconds", s.fairWaitSeconds);
    // Negative waits become 0: -3 is read as 0.
    s.quitWaitSeconds = std::max(0.0, s.quitWaitSeconds);
    s.fairWaitSeconds = std::max(0.0, s.fairWaitSeconds);
    HouseAdsConfig& h = s.houseAds;
    r.read("houseAds", "bannerLoadSeconds", h.bannerLoadSeconds);
    r.read("houseAds", "interstitialLoadSeconds", h.interstitialLoadSeconds);
    r.read("houseAds", "videoLoadSeconds", h.videoLoadSeconds);
    r.read("houseAds", "bannerFails", h.bannerFails);
    r.read("houseAds", "interstitialFails", h.interstitialFails);
    r.read("houseAds", "videoFails", h.videoFails);
    r.read("houseAds", "interstitialCloseAfterSeconds", h.interstitialCloseAfterSeconds);
    r.read("houseAds", "videoSeconds", h.videoSeconds);
    r.read("bundle", "coins", s.bundleCoins);
    r.read("bundle", "item", s.bundleItem);
    if (!r.fault().empty()) return Error{"settings.json: " + r.fault()};
    return s;
}

}  // namespace

Result<GameData> loadGameData(const std::string& dataDir, const std::string& assetDir) {
    GameData d;
    auto cat = readJsonFile(dataDir + "/catalogue.json");
    if (!cat) return Error{cat.error()};
    auto items = parseCatalogue(*cat);
    if (!items) return Error{items.error()};
    d.catalogue = std::move(*items);
    auto cs = readJsonFile(dataDir + "/cases.json");
    if (!cs) return Error{cs.error()};
    auto cases = parseCases(*cs);
    if (!cases) return Error{cases.error()};
    d.cases = std::move(*cases);
    auto ct = readJsonFile(dataDir + "/contract.json");
    if (!ct) return Error{ct.error()};
    auto contract = parseContractTable(*ct);
    if (!contract) return Error{contract.error()};
    d.contract = std::move(*contract);
    auto sp = readJsonFile(dataDir + "/shop.json");
    if (!sp) return Error{sp.error()};
    auto pages = parseShopPages(*sp);
    if (!pages) return Error{pages.error()};
    d.shopPages = std::move(*pages);
    auto st = readJsonFile(dataDir + "/settings.json");
    if (!st) return Error{st.error()};
    auto settings = parseSettings(*st);
    if (!settings) return Error{settings.error()};
    d.settings = std::move(*settings);
    auto texts = readJsonFile(dataDir + "/texts/messages.json");
    if (!texts) return Error{texts.error()};
    auto messages = parseMessages(*texts);
    if (!messages) return Error{messages.error()};
    d.messages = std::move(*messages);
    auto labels = readJsonFile(dataDir + "/texts/labels.json");
    if (!labels) return Error{labels.error()};
    auto captions = readJsonFile(dataDir + "/texts/captions.json");
    if (!captions) return Error{captions.error()};
    // Needs both tables at once, so both files are read before either is parsed.
    auto table = parseLabelTable(*labels, *captions);
    // The label parser's errors name a row but not where it came from, hence the prefix;
    // parseMessages puts its own on most of them.
    if (!table) return Error{"texts: " + table.error()};
    d.labels = std::move(*table);
    d.layoutDir = dataDir + "/layout";
    d.assetDir = assetDir;
    return d;
}

// Keeps the order and the duplicates of large; the name "x" is paired with "Large/x".
PictureSet largePictures(const CaseData& c) {
    PictureSet set;
    set.reserve(c.large.size());
    for (const auto& n : c.large) set.push_back(Picture{n, "Large/" + n});
    return set;
}

}  // namespace caseroll
