#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "cases/case_script.hpp"
#include "cases/odds_panel.hpp"
#include "rules/case_odds.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct Panel {
    test::TestGame t = test::startedGame(11);
    OddsPanel* odds() { return t->controller<OddsPanel>(); }
    Element* at(const std::string& name) { return t->scene().findByName(name); }
    bool shown(const std::string& name) { return at(name) && at(name)->shownInHierarchy(); }
    std::string label(const std::string& name) { return ElementRef(at(name)).text(); }
};

// Both sides of a 99.9 % normal interval.
constexpr double kZ = 3.29;

// The shown chances against a million cells of the real roll per case: every rarity and every
// item lands within the interval of its shown chance.
TEST(Odds, ShownChancesMatchAMillionRolledCellsPerCase) {
    constexpr int kStrips = 7693;  // 130 cells each: just over a million
    for (int k = 0; k < 4; ++k) {
        Panel p;
        p.t->frame(0.01f);
        ASSERT_TRUE(p.odds());
        const auto odds = p.odds()->odds(k);
        ASSERT_EQ(odds.size(), 3u);
        CaseScript& cs = *p.t->slot<CaseScript>().get();
        Element& strip = *cs.strip.get();
        std::map<std::string, long> byRarity, bySprite;
        for (int s = 0; s < kStrips; ++s) {
            cs.currentCase = k;
            cs.simulateCase();
            for (const auto& c : strip.children()) {
                ++byRarity[c->tag()];
                ++bySprite[c->image->picture.name];
            }
            p.t->scene().removeChildren(strip);
            p.t->scene().flushRemovals();
        }
        const double n = kStrips * 130.0;
        auto within = [&](long count, double chance, const std::string& what) {
            const double sd = std::sqrt(chance * (1 - chance) / n);
            EXPECT_NEAR(count / n, chance, kZ * sd) << "case " << k << " " << what;
        };
        double total = 0;
        long itemsSeen = 0;
        for (const RarityOdds& r : odds) {
            within(byRarity[r.rarity], r.chance, r.rarity);
            double items = 0;
            for (const ItemOdds& item : r.items) {
                within(bySprite[item.sprite], item.chance, item.sprite);
                items += item.chance;
                itemsSeen += bySprite[item.sprite];
            }
            EXPECT_NEAR(items, r.chance, 1e-12) << "items add up to their rarity";
            total += r.chance;
        }
        EXPECT_NEAR(total, 1.0, 1e-12);
        EXPECT_EQ(itemsSeen, static_cast<long>(n)) << "no cell outside the shown items";
    }
}

TEST(Odds, TheCaseCardControlShowsEveryItemWithChancePictureAndValue) {
    Panel p;
    ASSERT_TRUE(p.t->press("casetab").ok());
    ASSERT_TRUE(p.t->press("oddscard3").ok());
    EXPECT_TRUE(p.shown("oddspan"));
    EXPECT_EQ(p.label("oddstitle"), "Odds: " + p.t->data().cases[3].name);
    EXPECT_EQ(p.label("oddsrow0"), "Epic: 90.1 % per cell");
    EXPECT_EQ(p.label("oddsrow1"), "Legendary: 9.8 % per cell");
    EXPECT_EQ(p.label("oddsrow2"), "Arcane: 0.1 % per cell  StatTrack: value ×2");
    // Case 3 draws four purple, two pink and two red pictures.
    const Element* grid = p.at("oddsgrid");
    ASSERT_EQ(grid->childCount(), 8u);
    const WScript& pools = p.t->data().cases[3].pools;
    struct Row {
        std::size_t card;
        const std::string& sprite;
        const char* chance;
        bool stat;
    };
    const Row rows[] = {{0, pools.fioletW[0], "22.53 %", false},
                        {4, pools.pinkW[0], "4.9 %", false},
                        {7, pools.redW[1], "0.05 %", true}};
    for (const Row& r : rows) {
        const Element* card = grid->child(r.card);
        EXPECT_EQ(card->findChild("oddsitempic")->image->picture.name, r.sprite);
        EXPECT_EQ(ElementRef(card->findChild("oddsitemchance")).text(), r.chance);
        const Knifes* entry = catalogueBySprite(p.t->data().catalogue, r.sprite);
        ASSERT_TRUE(entry);
        EXPECT_EQ(ElementRef(card->findChild("oddsitemname")).text(), entry->weapName);
        EXPECT_EQ(ElementRef(card->findChild("oddsitemvalue")).text(),
                  "Value: " + std::to_string(entry->knifePrice * (r.stat ? 2 : 1)));
        EXPECT_EQ(ElementRef(card->findChild("oddsitemsale")).text(),
                  "sells for " + std::to_string(entry->knifePrice * (r.stat ? 2 : 1) / 2))
            << "what selling pays beside the value";
    }
    ASSERT_TRUE(p.t->press("oddsclose").ok());
    EXPECT_FALSE(p.shown("oddspan"));
    p.t.frames(1);
    // A second case replaces the first one's cards.
    ASSERT_TRUE(p.t->press("oddscard0").ok());
    p.t.frames(1);
    EXPECT_EQ(p.at("oddsgrid")->childCount(), 10u);
}

TEST(Odds, TheConfirmationShowsTheRarityLineAndOpensThePanel) {
    Panel p;
    p.t.prefs->setInt(keys::Coins, 1000);
    ASSERT_TRUE(p.t->press("casetab").ok());
    ASSERT_TRUE(p.t->press("casecard2").ok());
    ASSERT_TRUE(p.t->press("open2").ok());
    ASSERT_TRUE(p.shown("podtvwin"));
    EXPECT_EQ(p.label("podtvodds"), "Epic 90.1 %   Legendary 9.8 %   Arcane 0.1 %");
    ASSERT_TRUE(p.t->press("podtvoddsbtn").ok());
    EXPECT_TRUE(p.shown("oddspan"));
    EXPECT_EQ(p.label("oddstitle"), "Odds: " + p.t->data().cases[2].name);
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), 1000) << "looking at the odds pays nothing";
    ASSERT_TRUE(p.t->press("oddsclose").ok());
    ASSERT_TRUE(p.t->press("Yea").ok());
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), 600);
}

TEST(Odds, PercentTexts) {
    const std::pair<double, const char*> cases[] = {
        {0.901, "90.1 %"},     {0.098, "9.8 %"}, {0.001, "0.1 %"},    {0.0005, "0.05 %"},
        {0.098 / 3, "3.27 %"}, {1.0, "100 %"},   {0.00025, "0.025 %"}};
    for (const auto& [chance, text] : cases) EXPECT_EQ(percentText(chance), text) << chance;
}

}  // namespace
}  // namespace caseroll
