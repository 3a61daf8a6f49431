// The player's state: every change is written through under the record's keys and heard by
// the screens, whoever makes it.
#include <gtest/gtest.h>

#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

TEST(PlayerState, ChangesAreStoredUnderTheirKeysAndSignalled) {
    test::TestGame t = test::startedGame(1);
    PlayerState& state = playerState(*t.game);
    std::vector<Progress> heard;
    auto listener = std::make_shared<int>(0);
    state.changed.connect(listener, [&](Progress p) { heard.push_back(p); });
    state.setCoins(500);
    // Adds to the stored value, 500 - 200 = 300, and signals Coins again: two changes of one value
    // are heard twice, not merged.
    state.addCoins(-200);
    state.addExp(70);
    state.add(Progress::CaseCount, 1);
    EXPECT_EQ(t.prefs->getInt(keys::Coins), 300);
    EXPECT_EQ(t.prefs->getInt(keys::Exp), 70);
    EXPECT_EQ(t.prefs->getInt(keys::CaseCount), 1);
    EXPECT_EQ(heard, (std::vector<Progress>{Progress::Coins, Progress::Coins, Progress::Exp,
                                            Progress::CaseCount}));
    // The connection lasts only as long as its owner, so after this reset the next change leaves
    // the four entries as they are.
    listener.reset();
    state.setCoins(1);
    EXPECT_EQ(heard.size(), 4u) << "a listener that is gone hears nothing";
    // The result tells whether the key belongs to a progress value; the sound setting is a
    // preference but not one of these.
    EXPECT_FALSE(state.setByKey(keys::Sound, 1)) << "no progress under that key";
    EXPECT_TRUE(state.setByKey(keys::Coins, 42));
    EXPECT_EQ(state.coins(), 42);
}

TEST(PlayerState, TheHeaderShowsEveryChangeOfTheCoinsAtOnce) {
    test::TestGame t = test::startedGame(1);
    // Looks the label up and reads it on each call. No frame runs between a change and the
    // reading, so the header must be updated by the change itself, not by the next frame.
    const auto shown = [&] { return ElementRef(t->scene().findByName("moneytxt")).text(); };
    playerState(*t.game).setCoins(1234);
    EXPECT_EQ(shown(), "1234");
    playerState(*t.game).addCoins(-34);
    EXPECT_EQ(shown(), "1200");
}

// A screen tells the player through the notices alone: the shell shows the note and the
// sounds play its cue.
TEST(Notices, TheShellShowsTheNoteAndTheSoundsPlayTheCue) {
    test::TestGame t = test::startedGame(1);
    // The sound setting is on before any cue is asked for, as the test counts plays.
    t.prefs->setInt(keys::Sound, 1);
    // Starting the game may have recorded plays already, so the later counts are relative to this
    // one.
    const std::size_t before = t.audio->plays().size();
    notices(*t.game).tell("A note for the player", Cue::Error);
    t.frames(1);
    EXPECT_EQ(ElementRef(t->scene().findByName("notetxt")).text(), "A note for the player");
    EXPECT_TRUE(t->scene().findByName("Note")->shownInHierarchy());
    ASSERT_EQ(t.audio->plays().size(), before + 1);
    // No frame is stepped here: a cue played alone must be recorded within the call, and the text
    // of the earlier note must stay.
    notices(*t.game).play(Cue::Click);
    EXPECT_EQ(t.audio->plays().size(), before + 2);
    EXPECT_EQ(ElementRef(t->scene().findByName("notetxt")).text(), "A note for the player")
        << "a sound alone leaves the note";
}

}  // namespace
}  // namespace caseroll
