#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Texts the layout shows that are the same in every language: the game's name, the StatTrack
// mark, the language names of the language list and the +/- of the quantity field.
const std::set<std::string> kSameInEveryLanguage = {
    "CASEROLL", "StatTrack*", "Русский",     "English", "中国", "한국어", "日本語",
    "Español",  "Português",  "Le français", "Deutsch", "-",    "+",      "Player"};

// Every caption a layout file writes has its nine languages: a named label of the label
// controller, or a row of the caption table. Numbers, item and case names (the same in every
// language) are values, not captions. A screen added later is checked the same way.
TEST(Captions, EveryCaptionOfTheLayoutHasItsNineLanguages) {
    const GameData& data = *test::realData();
    // A named label binds the element its name points to, or else the element of its own name.
    std::set<std::string> named;
    for (const auto& [label, row] : data.labels.labels) named.insert(label);
    const json lokalization =
        json::parse(std::ifstream(fs::path(data.layoutDir) / "lokalization.json"));
    for (const auto& [label, target] : lokalization["controllers"][0]["bind"].items()) {
        if (target.is_array())
            for (const auto& t : target) named.insert(t.get<std::string>());
        else
            named.insert(target.get<std::string>());
    }
    std::set<std::string> values = kSameInEveryLanguage;
    for (const auto& k : data.catalogue) values.insert(k.weapName);
    for (const auto& c : data.cases) values.insert(c.name);
    const std::regex number(R"([\d\s%.,:+\-]*)");

    std::vector<std::string> missing;
    auto check = [&](const std::string& text, const std::string& where) {
        if (text.empty() || values.count(text) || std::regex_match(text, number)) return;
        if (!data.labels.captions.count(text)) missing.push_back(where + ": \"" + text + "\"");
    };
    std::function<void(const json&, const std::string&)> walk = [&](const json& e,
                                                                    const std::string& file) {
        if (!e.is_object()) return;
        const std::string name = e.value("name", "");
        const std::string where = file + " " + name;
        if (auto l = e.find("label"); l != e.end() && !named.count(name))
            check(l->value("text", ""), where);
        if (auto in = e.find("input"); in != e.end()) check(in->value("placeholder", ""), where);
        if (auto d = e.find("dropdown"); d != e.end())
            for (const auto& o : d->value("options", json::array()))
                check(o.value("text", ""), where);
        for (const auto& c : e.value("children", json::array())) walk(c, file);
    };
    for (const auto& f : fs::directory_iterator(data.layoutDir))
        if (f.path().extension() == ".json")
            walk(json::parse(std::ifstream(f.path())), f.path().filename().string());
    EXPECT_TRUE(missing.empty()) << "captions without a row in data/texts/captions.json:\n"
                                 << [&] {
                                        std::string all;
                                        for (const auto& m : missing) all += "  " + m + "\n";
                                        return all;
                                    }();
}

// Every row of the three text tables, the screen's labels, the captions and the messages, has
// a text of its own in each of the nine languages: a row added in English alone fails here.
TEST(Captions, EveryRowOfTheTextTablesHasNineTexts) {
    const fs::path texts = fs::path(CASEROLL_DATA_DIR) / "texts";
    const json labels = json::parse(std::ifstream(texts / "labels.json"));
    const std::pair<std::string, json> tables[] = {
        {"labels.json", labels.at("labels")},
        {"captions.json", json::parse(std::ifstream(texts / "captions.json"))},
        {"messages.json", json::parse(std::ifstream(texts / "messages.json"))}};
    std::vector<std::string> missing;
    for (const auto& [file, rows] : tables) {
        ASSERT_TRUE(rows.is_object()) << file;
        EXPECT_GT(rows.size(), 10u) << file;
        for (const auto& [key, row] : rows.items())
            for (const auto& l : kLanguages) {
                const auto text = row.find(std::string(l.name));
                if (text == row.end() || !text->is_string() || text->get<std::string>().empty())
                    missing.push_back(file + " \"" + key + "\": " + std::string(l.name));
            }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const auto& m : missing) all += "  " + m + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace caseroll
