#include <gtest/gtest.h>

#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "inventory/save_weapon.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The game as a player drives it, seeded so two games roll the same strips.
struct Player {
    test::TestGame t;
    explicit Player(std::uint64_t seed) : t(test::startedGame(seed)) {}
    CaseScript& cs() { return *t->slot<CaseScript>().get(); }
    QuickOpen& quick() { return *t->controller<QuickOpen>(); }
    const std::vector<InvWeapon>& items() { return playerState(*t.game).items().all(); }
    Element* at(const std::string& name) { return t->scene().findByName(name); }
    bool shown(const std::string& name) { return at(name) && at(name)->shownInHierarchy(); }
    int saves() {
        int n = 0;
        for (const auto& l : t->log().lines()) n += l == "Saved";
        return n;
    }
    void openScreen(int k) {
        ASSERT_TRUE(t->press("casetab").ok());
        ASSERT_TRUE(t->press("casecard" + std::to_string(k)).ok());
        t.frames(1);
    }
    // Pays and starts one roll of case k.
    void startRoll(int k) {
        openScreen(k);
        ASSERT_TRUE(t->press("open" + std::to_string(k)).ok());
        ASSERT_TRUE(t->press("Yea").ok());
    }
    // Steps frames of dt until the drop is shown; the frames it took.
    int toStop(float dt) {
        int n = 0;
        while (!cs().wasPlayedDrop && n < 20000) {
            t->frame(dt);
            ++n;
        }
        return n;
    }
};

struct Drop {
    std::string sprite;
    bool stattrack;
    int sellcost, exp, rank;
    bool operator==(const Drop&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Drop& d) {
    return out << d.sprite << (d.stattrack ? " ST " : " ") << d.sellcost << " exp " << d.exp
               << " rank " << d.rank;
}

Drop dropOf(Player& p) {
    Element* cell = p.cs().hit2.get();
    return {cell ? cell->image->picture.name : "", cell && cell->childCount() > 0, p.cs().sellcost,
            p.t.prefs->getInt(keys::Exp), p.t.prefs->getInt(keys::Rank)};
}

// A skipped roll ends on the drop that watching the same seed to the end gives, whatever the
// frame rate it was watched at.
TEST(QuickOpen, SkipGivesTheDropOfTheSameRollWatched) {
    struct Case {
        std::uint64_t seed;
        int k;
        float watchDt;
        int skipAfter;
    };
    const Case cases[] = {{3, 1, 0.016f, 1},   {17, 2, 0.033f, 40}, {29, 3, 0.01f, 300},
                          {41, 1, 0.05f, 5},   {58, 3, 0.007f, 2},  {77, 2, 0.02f, 600},
                          {90, 1, 0.01f, 700}, {123, 3, 0.025f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " case " + std::to_string(c.k));
        Player watched(c.seed), skipped(c.seed);
        for (Player* p : {&watched, &skipped}) p->t.prefs->setInt(keys::Coins, 10000);
        watched.startRoll(c.k);
        skipped.startRoll(c.k);
        ASSERT_GT(watched.toStop(c.watchDt), 100) << "a watched roll takes seconds";

        skipped.t.frames(c.skipAfter);
        ASSERT_TRUE(skipped.shown("skipbttn")) << "Skip is offered while the strip rolls";
        ASSERT_TRUE(skipped.t->press("skipbttn").ok());
        EXPECT_LE(skipped.toStop(0.01f), 1) << "the stop is at once";
        EXPECT_EQ(dropOf(skipped), dropOf(watched));
        EXPECT_EQ(skipped.cs().scrollSpeed, 0.0f);
        skipped.t.frames(1);
        EXPECT_FALSE(skipped.shown("skipbttn")) << "nothing to skip once the drop shows";
    }
}

TEST(QuickOpen, OpenTenNeedsTheCoinsForTen) {
    Player p(5);
    p.t.prefs->setInt(keys::Coins, 9 * 400);
    p.openScreen(2);
    EXPECT_TRUE(p.shown("open2"));
    EXPECT_TRUE(p.shown("open10_2")) << "the price of ten shows even when it cannot be paid";
    EXPECT_EQ(ElementRef(p.at("open10_2text")).text(), "Open x10\n4000");
    ASSERT_TRUE(p.t->press("open10_2").ok());
    EXPECT_EQ(ElementRef(p.at("notetxt")).text(), "You have not enough coins!");
    EXPECT_FALSE(p.shown("podtvwin"));
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), 9 * 400);
    EXPECT_EQ(p.t.prefs->getInt(keys::CaseCount), 0);
    EXPECT_FALSE(p.shown("tenpan"));

    p.t.prefs->setInt(keys::Coins, 10 * 400);
    ASSERT_TRUE(p.t->press("nomoneyclose").ok());
    ASSERT_TRUE(p.t->press("cross").ok());
    p.openScreen(2);
    EXPECT_TRUE(p.shown("open10_2"));
    EXPECT_FALSE(p.at("open10_2")->findChild("open10_2text")->label->text.empty());
    // Under the pass it shows whatever the balance, and opens without a confirmation.
    p.t.prefs->setInt(keys::Coins, 0);
    p.t.frames(1);
    EXPECT_TRUE(p.shown("open10_2"));
    p.t.prefs->setInt(keys::Free, 1);
    p.t.frames(1);
    EXPECT_TRUE(p.shown("open10_2"));
    ASSERT_TRUE(p.t->press("open10_2").ok());
    EXPECT_FALSE(p.shown("podtvwin"));
    EXPECT_TRUE(p.shown("tenpan"));
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), 0);
    EXPECT_EQ(p.t.prefs->getInt(keys::CaseCount), 10);
}

// Ten at once against ten single openings from the same seed: the same drops, the same
// experience and rank reached in order, the same count, exactly ten prices paid once.
TEST(QuickOpen, TenAtOnceAreTenSingleOpenings) {
    const std::pair<int, int> starts[] = {{1, 880}, {4, 3900}, {16, 15500}};
    for (const auto& [rank, exp] : starts) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        Player ten(21), single(21);
        for (Player* p : {&ten, &single}) {
            p->t.prefs->setInt(keys::Coins, 50000);
            p->t.prefs->setInt(keys::Rank, rank);
            p->t.prefs->setInt(keys::Exp, exp);
        }
        std::vector<Drop> one;
        std::vector<int> ranks;
        for (int n = 0; n < 10; ++n) {
            single.startRoll(3);
            single.toStop(0.01f);
            one.push_back(dropOf(single));
            ASSERT_TRUE(single.t->press("savebttn").ok());
            single.t.frames(1);
        }

        ten.openScreen(3);
        ASSERT_TRUE(ten.t->press("open10_3").ok());
        ASSERT_TRUE(ten.shown("podtvwin"));
        const int savesBefore = ten.saves();
        ASSERT_TRUE(ten.t->press("Yea").ok());
        EXPECT_EQ(ten.t.prefs->getInt(keys::Coins), 50000 - 10 * 5000) << "paid once for ten";
        EXPECT_EQ(ten.saves(), savesBefore + 1) << "one save for the payment";
        EXPECT_EQ(ten.t.prefs->getInt(keys::CaseCount), 10);
        EXPECT_EQ(ten.t.prefs->getInt(keys::Exp), single.t.prefs->getInt(keys::Exp));
        EXPECT_EQ(ten.t.prefs->getInt(keys::Rank), single.t.prefs->getInt(keys::Rank));
        ASSERT_EQ(ten.quick().drops.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(ten.quick().drops[i].opening.sprite, one[i].sprite) << i;
            EXPECT_EQ(ten.quick().drops[i].opening.stattrack, one[i].stattrack) << i;
            EXPECT_EQ(ten.quick().drops[i].opening.sellcost, one[i].sellcost) << i;
        }
        ten.t.frames(1);
        EXPECT_TRUE(ten.shown("tenpan"));
        EXPECT_EQ(ten.at("tengrid")->childCount(), 10u);
        EXPECT_TRUE(ten.shown("caseslist")) << "back on the case list behind the grid";
        EXPECT_FALSE(ten.cs().opencase);
        EXPECT_EQ(ten.cs().strip->childCount(), 0u);

        const int beforeKeep = ten.saves();
        ASSERT_TRUE(ten.t->press("keepall").ok());
        EXPECT_EQ(ten.saves(), beforeKeep + 1) << "one save for ten kept";
        EXPECT_EQ(ten.items(), single.items());
        EXPECT_EQ(ten.t.prefs->getInt(keys::Coins), single.t.prefs->getInt(keys::Coins));
        ten.t.frames(1);
        EXPECT_FALSE(ten.shown("tenpan"));
    }
}

TEST(QuickOpen, EachDropKeptOrSoldOnItsOwnOrAllSold) {
    Player p(8);
    p.t.prefs->setInt(keys::Coins, 2000);
    p.openScreen(1);
    ASSERT_TRUE(p.t->press("open10_1").ok());
    ASSERT_TRUE(p.t->press("Yea").ok());
    ASSERT_EQ(p.quick().drops.size(), 10u);
    const auto drops = p.quick().drops;
    p.t.frames(1);
    EXPECT_EQ(ElementRef(p.at("tencard0")->findChild("tenvalue")).text(),
              std::to_string(drops[0].value));
    for (std::size_t i = 0; i < drops.size(); ++i)
        EXPECT_EQ(ElementRef(p.at("tencard" + std::to_string(i))->findChild("tensale")).text(),
                  "sells for " + std::to_string(drops[i].opening.sellcost))
            << i;
    ASSERT_TRUE(p.t->press("tenkeep0").ok());
    ASSERT_TRUE(p.t->press("tensell1").ok());
    EXPECT_FALSE(p.shown("tenkeep0")) << "a settled drop offers nothing more";
    EXPECT_TRUE(p.shown("tenpan"));
    ASSERT_EQ(p.items().size(), 1u);
    EXPECT_EQ(p.items()[0].SpriteName, drops[0].opening.sprite);
    EXPECT_EQ(p.items()[0].knifePrice, drops[0].value);
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), drops[1].opening.sellcost);
    // Settling one twice does nothing.
    ASSERT_TRUE(p.t->invoke("QuickOpen.SellOne", "1").ok());
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), drops[1].opening.sellcost);

    int rest = 0;
    for (std::size_t i = 2; i < 10; ++i) rest += drops[i].opening.sellcost;
    const int before = p.saves();
    ASSERT_TRUE(p.t->press("sellall").ok());
    EXPECT_EQ(p.saves(), before + 1);
    EXPECT_EQ(p.t.prefs->getInt(keys::Coins), drops[1].opening.sellcost + rest);
    EXPECT_EQ(ElementRef(p.at("notetxt")).text(), "8 items sold for " + std::to_string(rest));
    EXPECT_EQ(p.items().size(), 1u);
    p.t.frames(1);
    EXPECT_FALSE(p.shown("tenpan"));
}

TEST(QuickOpen, DropsStillOnOfferAreKeptWhenTheGameEnds) {
    Player p(9);
    p.t.prefs->setInt(keys::Coins, 2000);
    p.openScreen(1);
    ASSERT_TRUE(p.t->press("open10_1").ok());
    ASSERT_TRUE(p.t->press("Yea").ok());
    ASSERT_TRUE(p.t->press("tensell0").ok());
    p.t->quit();
    EXPECT_EQ(p.items().size(), 9u) << "paid for, so kept rather than lost";
    auto record = fromJson(p.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record->shopList.size(), 9u);
}

}  // namespace
}  // namespace caseroll
