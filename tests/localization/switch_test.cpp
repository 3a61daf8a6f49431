#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shop/shop_fixture.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/player_state.hpp"

namespace caseroll {
namespace {

// Every shown caption follows a language chosen while the game runs: none keeps a text of
// the language left, whether the layout wrote it or a screen did while playing.
TEST(LanguageSwitch, EveryShownCaptionFollows) {
    test::Shop shop;
    test::TestGame& t = shop.t;
    const GameData& data = *test::realData();
    // An item bought, so the inventory and the contract show cards.
    playerState(*t.game).addCoins(100000);
    const int id = shop.shownIds().front();
    ASSERT_TRUE(shop.open(id).ok());
    ASSERT_TRUE(shop.pressInDialog("butbuy").ok());
    // The purchase's note has gone: a note tells of a moment, in that moment's language.
    t.frames(600);
    const char* tabs[] = {"casetab",  "shopsubtab", "invtab",    "contrsubtab",
                          "tradetab", "settab",     "profiletab"};
    // Each tab once in English, so its screens have written their texts.
    for (const char* tab : tabs) {
        ASSERT_TRUE(t->press(tab).ok()) << tab;
        t.frames(2);
    }
    for (const auto& l : kLanguages) {
        if (l.name == "English") continue;
        ASSERT_TRUE(t->invoke(std::string("LokalizationManager.") + std::string(l.name), "").ok());
        t.frames(2);
        // English texts that read otherwise in this language, as whole captions or as the
        // fixed part of a written message.
        std::vector<std::string> stale;
        auto englishOf = [&](const std::string& shown) -> std::string {
            for (const auto& [key, row] : data.messages.texts) {
                auto en = row.find("English"), here = row.find(l.name);
                if (en == row.end() || here == row.end() || en->second == here->second) continue;
                std::string fixed = en->second.substr(0, en->second.find('{'));
                while (!fixed.empty() && fixed.back() == ' ') fixed.pop_back();
                const std::size_t at = shown.find(fixed);
                const std::size_t end = at + fixed.size();
                // A whole word: "Cancel" is not stale inside the Spanish "Cancelar".
                if (fixed.size() >= 5 && at != std::string::npos &&
                    (end == shown.size() || !std::isalpha(static_cast<unsigned char>(shown[end]))))
                    return key;
            }
            for (const auto& [english, row] : data.labels.captions) {
                auto here = row.find(l.name);
                if (here != row.end() && here->second != english && shown == english)
                    return english;
            }
            return {};
        };
        for (const char* tab : tabs) {
            ASSERT_TRUE(t->press(tab).ok()) << tab;
            t.frames(2);
            t->scene().walk([&](Element& e) {
                if (!e.label || e.label->text.empty() || !e.shownInHierarchy()) return;
                if (std::string key = englishOf(e.label->text); !key.empty())
                    stale.push_back(std::string(tab) + " " + e.name() + ": \"" + e.label->text +
                                    "\" (" + key + ")");
            });
        }
        EXPECT_TRUE(stale.empty()) << l.name << ":\n"
                                   << [&] {
                                          std::string all;
                                          for (const auto& s : stale) all += "  " + s + "\n";
                                          return all;
                                      }();
    }
}

}  // namespace
}  // namespace caseroll
