/*
 * Runs the rank evaluation in a started game and checks what it leaves in the preferences, the
 * labels, the progress bar, the rank picture, the sounds and the achievement service. Most tests
 * write rank and experience straight into the preferences, call Levels() and read the outcome,
 * advancing a frame first where the screen has to catch up. The others set the rank through the
 * player state or press the achievements control.
 */
#include <gtest/gtest.h>

#include "progression/rank_manager.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// Each instance owns its own started game, so tests and loop rounds share no state. The lookups
// dereference what findByName returns, so a name must exist in the scene.
struct Ranks {
    test::TestGame t = test::startedGame();
    RankManager& rm() { return *t->slot<RankManager>().get(); }
    std::string label(const char* name) { return ElementRef(t->scene().findByName(name)).text(); }
    float fill() { return t->scene().findByName("progressim")->image->fill; }
    // Goes past the player state and writes only the stored numbers, which the next Levels() call
    // picks up.
    void set(int rank, int exp) {
        t.prefs->setInt(keys::Rank, rank);
        t.prefs->setInt(keys::Exp, exp);
    }
};

TEST(Ranks, FirstEvaluationRanksANewPlayerWithoutANote) {
    Ranks r;
    r.rm().Levels();
    r.t.frames(1);
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 1);
    EXPECT_EQ(r.label("rank"), "Bronze 1");
    EXPECT_EQ(r.label("process"), "0%");
    EXPECT_FLOAT_EQ(r.fill(), 0);
    EXPECT_TRUE(r.t.services->achievements.empty());
    EXPECT_FALSE(r.t->scene().findByName("Notelvl")->shown());
}

TEST(Ranks, ThresholdRaisesOneStepWithNoteAndAchievement) {
    Ranks r;
    // 999 is one short of the first threshold and changes nothing. At 1000 the rank goes from 1 to
    // 2 and the 1000 points are used up.
    r.set(1, 999);
    r.rm().Levels();
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 1);
    r.set(1, 1000);
    r.rm().Levels();
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 2);
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), 0);
    EXPECT_EQ(r.label("notetxt2"), "Congratulations! Your rank has gone up! Bronze 2!");
    ASSERT_EQ(r.t.services->achievements.size(), 1u);
    // Rank 1 earns no achievement, so the list starts with the one for rank 2: reaching rank n
    // reports entry n - 2.
    EXPECT_EQ(r.t.services->achievements[0], r.t->data().settings.achievements[0]);
    EXPECT_TRUE(
        r.t->log().contains("Получено достижение: " + r.t->data().settings.achievements[0]));
    EXPECT_EQ(r.t->scene().findByName("rankim")->image->picture.key, "RanksIco/2");
    r.t.frames(1);
    EXPECT_TRUE(r.t->scene().findByName("Notelvl")->shown());
    EXPECT_EQ(r.t.audio->plays().back().clip, "Sounds/coinUp");
    // The note is up after the first frame and must be gone once 451 more have run.
    r.t.frames(451);
    EXPECT_FALSE(r.t->scene().findByName("Notelvl")->shown());
}

TEST(Ranks, TheRankMarkFollowsTheStatesRankAndKeepsItsLastForOneWithoutAMark) {
    Ranks r;
    // The ranks go up and then down, and the picture follows at once, with neither an evaluation
    // nor a frame in between.
    for (int rank : {3, 7, 1}) {
        playerState(*r.t.game).setRank(rank);
        EXPECT_EQ(r.t->scene().findByName("rankim")->image->picture.key,
                  "RanksIco/" + std::to_string(rank));
    }
    // No picture exists for rank 0, so the one from the last round of the loop, rank 1, stays.
    playerState(*r.t.game).setRank(0);
    EXPECT_EQ(r.t->scene().findByName("rankim")->image->picture.key, "RanksIco/1");
}

TEST(Ranks, SurplusWaitsForTheNextEvaluation) {
    Ranks r;
    // One call raises one step at most: 3500 - 1000 leaves 2500 at rank 2, and the second call
    // takes 2000 and leaves 500 at rank 3.
    r.set(1, 3500);
    r.rm().Levels();
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 2);
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), 2500);
    r.rm().Levels();
    EXPECT_EQ(r.t.prefs->getInt(keys::Rank), 3);
    EXPECT_EQ(r.t.prefs->getInt(keys::Exp), 500);
}

TEST(Ranks, ProgressBarAndLabelAcrossTheLadder) {
    struct Case {
        int rank, exp;
        int rankAfter;
        float fill;
        const char* label;
        const char* name;
    };
    // The fill is experience over the threshold of the current rank: 333 / 1000, 2500 / 5000,
    // 17000 / 100000. With 99999 the label rounds to 100% although the rank has not been reached.
    // Rank 18 is the last, so its bar stays full and further experience raises nothing.
    for (const Case& c :
         {Case{1, 333, 1, 0.333f, "33.3%", "Bronze 1"}, Case{5, 2500, 5, 0.5f, "50%", "Silver 1"},
          Case{17, 17000, 17, 0.17f, "17%", "Platinum 2"},
          Case{17, 99999, 17, 0.99999f, "100%", "Platinum 2"},
          Case{18, 18000, 18, 1.0f, "100%", "Diamond"},
          Case{18, 500000, 18, 1.0f, "100%", "Diamond"}}) {
        Ranks r;
        r.set(c.rank, c.exp);
        r.rm().Levels();
        r.t.frames(1);
        EXPECT_EQ(r.t.prefs->getInt(keys::Rank), c.rankAfter) << c.rank << "/" << c.exp;
        EXPECT_NEAR(r.fill(), c.fill, 1e-5) << c.rank << "/" << c.exp;
        EXPECT_EQ(r.label("process"), c.label) << c.rank << "/" << c.exp;
        EXPECT_EQ(r.label("rank"), c.name);
    }
}

TEST(Ranks, AchievementsControlNeedsNetworkAndSignIn) {
    // Only the sign-in varies here. The service is asked for its screen in both rounds, and the
    // refusal shows in the note and the error sound.
    for (bool signedIn : {false, true}) {
        Ranks r;
        r.t.services->signedInFlag = signedIn;
        ASSERT_TRUE(r.t->press("achivbut").ok());
        EXPECT_EQ(r.t.services->achievementScreens, 1);
        EXPECT_EQ(r.label("notetxt"), signedIn ? "" : "No connection to Google Play Services");
        // The emptiness check has to come first, since back() on an empty list is undefined.
        const bool errorPlayed =
            !r.t.audio->plays().empty() && r.t.audio->plays().back().clip == "Sounds/ErrorSound";
        EXPECT_EQ(errorPlayed, !signedIn);
    }
}

}  // namespace
}  // namespace caseroll
