// What a tab shows belongs to it: the opening, its drop and Skip stay with the cases tab, and
// the case list's heading comes back when a case screen closes.
#include <gtest/gtest.h>

#include "cases/case_script.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

struct CaseTab {
    test::TestGame t = test::startedGame(3);
    CaseTab() { t.prefs->setInt(keys::Coins, 100000); }
    Element* at(const char* name) { return t->scene().findByName(name); }
    // What a player sees: shown, with every panel above it, and not held by another tab.
    bool seen(const char* name) { return at(name)->shownInHierarchy(); }
    CaseScript& cs() { return *t->slot<CaseScript>().get(); }
    void startRoll() {
        ASSERT_TRUE(t->press("casetab").ok());
        ASSERT_TRUE(t->press("casecard1").ok());
        ASSERT_TRUE(t->press("open1").ok());
        ASSERT_TRUE(t->press("Yea").ok());
        t.frames(40);
    }
    // An opening the outbox kept, as a launch offers it again.
    PendingOpening launchOpening() {
        const CaseData& c = t->data().cases.at(1);
        PendingOpening o;
        o.caseNumber = 1;
        o.sprite = c.pools.fioletW.at(0);
        o.rarity = "purple";
        o.name = catalogueBySprite(t->data().catalogue, o.sprite)->weapName;
        return o;
    }
    void rollToStop() {
        for (int i = 0; i < 20000 && !cs().wasPlayedDrop; ++i) t->frame(0.01f);
        ASSERT_TRUE(cs().wasPlayedDrop);
    }
};

TEST(TabPanels, SwitchingTabsMidRollLeavesTheRollAndItsDropWithTheCasesTab) {
    CaseTab f;
    f.startRoll();
    ASSERT_TRUE(f.seen("skipbttn")) << "Skip shows while the strip rolls";
    ASSERT_TRUE(f.seen("strip"));
    for (const char* tab : {"settab", "profiletab", "invtab", "chattab"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(f.t->press(tab).ok());
        EXPECT_FALSE(f.seen("skipbttn"));
        EXPECT_FALSE(f.t->press("skipbttn").ok()) << "no stray Skip to press";
        EXPECT_FALSE(f.seen("strip"));
    }
    // Back mid-roll, through the tab or the cases sub-tab of the shop: the strip, not the list.
    for (const char* back : {"casetab", "shopsubtab", "casesubtab"}) {
        SCOPED_TRACE(back);
        ASSERT_TRUE(f.t->press(back).ok());
        f.t.frames(1);
        if (std::string(back) == "shopsubtab") continue;
        EXPECT_TRUE(f.seen("strip"));
        EXPECT_TRUE(f.seen("skipbttn"));
        EXPECT_FALSE(f.seen("caseslist")) << "the case list over the rolling strip";
    }
    ASSERT_TRUE(f.t->press("invtab").ok());
    f.rollToStop();
    EXPECT_TRUE(f.at("dropPan")->shown()) << "the roll went on and stopped";
    EXPECT_FALSE(f.seen("dropPan")) << "but its drop waits for the cases tab";
    EXPECT_FALSE(f.t->press("savebttn").ok());
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_TRUE(f.seen("dropPan"));
    EXPECT_FALSE(f.seen("caseslist")) << "the case list behind the drop";
    EXPECT_TRUE(f.t->press("savebttn").ok());
    EXPECT_TRUE(f.seen("caseslist")) << "kept: back to the list";
}

TEST(TabPanels, ADropOfferedAgainAtLaunchShowsOnTheCasesTabOnly) {
    CaseTab f;
    f.cs().resumeOpening(f.launchOpening());
    f.t.frames(3);
    EXPECT_TRUE(f.seen("dropPan")) << "the offer brings the cases tab forward";
    for (const char* tab : {"invtab", "settab", "profiletab"}) {
        ASSERT_TRUE(f.t->press(tab).ok());
        EXPECT_FALSE(f.seen("dropPan")) << tab;
    }
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_TRUE(f.seen("dropPan"));
    EXPECT_TRUE(f.seen("savebttn"));
}

// Sign-in brings the bundle offer right after the drop it offers again: the drop waits behind
// the offer, and comes with its cover over the case screen once the offer goes.
TEST(TabPanels, ADropOfferedAgainAtLaunchWaitsForTheBundleOffer) {
    for (const char* close : {"closebundle", "bought"}) {
        SCOPED_TRACE(close);
        CaseTab f;
        f.cs().resumeOpening(f.launchOpening());
        shell(*f.t.game).accountLoaded.emit();
        f.t.frames(5);
        ASSERT_TRUE(f.seen("bundle")) << "the offer comes after sign-in";
        EXPECT_FALSE(f.seen("dropPan")) << "the drop under the offer";
        EXPECT_FALSE(f.t->press("savebttn").ok());
        if (std::string(close) == "bought")
            shell(*f.t.game).bundleBought.emit();
        else
            ASSERT_TRUE(f.t->press(close).ok());
        f.t.frames(3);
        EXPECT_FALSE(f.seen("bundle"));
        EXPECT_TRUE(f.seen("dropPan"));
        EXPECT_TRUE(f.seen("blockimage")) << "the case screen's controls bare under the drop";
        EXPECT_TRUE(f.t->press("savebttn").ok());
        EXPECT_TRUE(f.seen("caseslist"));
    }
}

TEST(TabPanels, ClosingACaseScreenBringsBackTheHeadingAndTakesTheCloseControlAway) {
    CaseTab f;
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_TRUE(f.seen("upline"));
    ASSERT_TRUE(f.t->press("casecard1").ok());
    EXPECT_FALSE(f.seen("upline"));
    EXPECT_TRUE(f.seen("cross"));
    ASSERT_TRUE(f.t->press("cross").ok());
    EXPECT_TRUE(f.seen("upline"));
    EXPECT_FALSE(f.seen("cross"));
    EXPECT_TRUE(f.seen("caseslist"));
    ASSERT_TRUE(f.t->press("invtab").ok());
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_TRUE(f.seen("upline"));
    EXPECT_FALSE(f.seen("cross"));
}

}  // namespace
}  // namespace caseroll
