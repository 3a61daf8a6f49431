#include "state/game_data.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene_builder.hpp"
#include "rules/rarity.hpp"

namespace caseroll {

namespace {

using nlohmann::json;

Result<std::vector<Knifes>> parseCatalogue(const json& j) {
    if (!j.contains("items") || !j["items"].is_array()) return Error{"catalogue has no items list"};
    std::vector<Knifes> out;
    for (const auto& it : j["items"]) {
        try {
            Knifes k;
            k.knifeID = it.at("knifeID").get<int>();
            k.SpriteName = it.at("SpriteName").get<std::string>();
            k.knifePrice = it.at("knifePrice").get<int>();
            k.type = it.at("type").get<std::string>();
            k.weapName = it.at("weapName").get<std::string>();
            k.bought = it.value("bought", false);
            k.statrack = it.value("statrack", false);
            out.push_back(std::move(k));
        } catch (const json::exception& e) {
            return Error{"catalogue entry " + std::to_string(out.size()) + ": " + e.what()};
        }
    }
    return out;
}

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
        d.number = c.value("number", static_cast<int>(out.size()));
        d.name = c.value("name", "");
        d.price = c.value("price", 0);
        d.picture = c.value("picture", "");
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
        if (!n.is_number_integer()) return std::nullopt;
        out.push_back(n.get<int>());
    }
    return out;
}

Result<ContractTable> parseContractTable(const json& j) {
    const auto columns = j.find("columns");
    if (columns == j.end() || !columns->is_object()) return Error{"contract.json has no columns"};
    ContractTable t;
    for (std::size_t i = 0; i < kContractColumns.size(); ++i) {
        const std::string name(kContractColumns[i]);
        const auto c = columns->find(name);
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
        if (!ids)
            return Error{"shop.json page " + std::to_string(out.pages.size() + 1) +
                         " is not a list of catalogue ids"};
        out.pages.push_back(std::move(*ids));
    }
    return out;
}

Settings parseSettings(const json& j) {
    Settings s;
    s.backend = j.value("backend", "");
    s.appVersion = j.value("appVersion", "");
    const json ach = j.value("achievements", json::object());
    for (std::size_t i = 0; i < s.achievements.size(); ++i)
        s.achievements[i] = ach.value("achiv" + std::to_string(i + 1), "");
    s.leaderboard = j.value("leaderboard", "");
    const json links = j.value("links", json::object());
    s.storeLink = links.value("store", "");
    s.otherGameLink = links.value("otherGame", "");
    s.socialLink = links.value("social", "");
    s.chatHost = j.value("chatHost", "");
    s.chatPort = j.value("chatPort", 0);
    s.chatRoom = j.value("chatRoom", "");
    s.chatDomain = j.value("chatDomain", "");
    s.chatAppId = j.value("chatAppId", "");
    s.adsAppKey = j.value("adsAppKey", "");
    s.quitWaitSeconds = std::max(0.0, j.value("quitWaitSeconds", 5.0));
    s.fairWaitSeconds = std::max(0.0, j.value("fairWaitSeconds", 1.5));
    const json ads = j.value("houseAds", json::object());
    HouseAdsConfig& h = s.houseAds;
    h.bannerLoadSeconds = ads.value("bannerLoadSeconds", h.bannerLoadSeconds);
    h.interstitialLoadSeconds = ads.value("interstitialLoadSeconds", h.interstitialLoadSeconds);
    h.videoLoadSeconds = ads.value("videoLoadSeconds", h.videoLoadSeconds);
    h.bannerFails = ads.value("bannerFails", h.bannerFails);
    h.interstitialFails = ads.value("interstitialFails", h.interstitialFails);
    h.videoFails = ads.value("videoFails", h.videoFails);
    h.interstitialCloseAfterSeconds =
        ads.value("interstitialCloseAfterSeconds", h.interstitialCloseAfterSeconds);
    h.videoSeconds = ads.value("videoSeconds", h.videoSeconds);
    const json bundle = j.value("bundle", json::object());
    s.bundleCoins = bundle.value("coins", 0);
    s.bundleItem = bundle.value("item", "");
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
    if (auto st = readJsonFile(dataDir + "/settings.json"))
        d.settings = parseSettings(*st);
    else
        return Error{st.error()};
    auto texts = readJsonFile(dataDir + "/texts/messages.json");
    if (!texts) return Error{texts.error()};
    auto messages = parseMessages(*texts);
    if (!messages) return Error{messages.error()};
    d.messages = std::move(*messages);
    auto labels = readJsonFile(dataDir + "/texts/labels.json");
    if (!labels) return Error{labels.error()};
    auto captions = readJsonFile(dataDir + "/texts/captions.json");
    if (!captions) return Error{captions.error()};
    auto table = parseLabelTable(*labels, *captions);
    if (!table) return Error{"texts: " + table.error()};
    d.labels = std::move(*table);
    d.layoutDir = dataDir + "/layout";
    d.assetDir = assetDir;
    return d;
}

PictureSet largePictures(const CaseData& c) {
    PictureSet set;
    set.reserve(c.large.size());
    for (const auto& n : c.large) set.push_back(Picture{n, "Large/" + n});
    return set;
}

}  // namespace caseroll
