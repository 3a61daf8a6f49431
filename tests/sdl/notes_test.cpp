// The notes at the foot of the screen share one place; what the player did is read there first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/sdl/ui_state.hpp"
#include "sdl/support/offscreen_screen.hpp"
#include "state/notices.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The video note comes while a purchase's note is up, and the other way round: either way the
// note of the player's own action reads as it would alone, and the video note is read once
// that note has gone.
TEST(Notes, ANoteOfThePlayersActionIsReadOverTheVideoNote) {
    auto window = test::OffscreenScreen::open(1920, 1080);
    ASSERT_TRUE(window.ok()) << window.error();
    for (const bool videoFirst : {true, false}) {
        SCOPED_TRACE(videoFirst ? "the video note first" : "the purchase's note first");
        test::TestGame t = test::startedGame();
        ASSERT_TRUE(t.game);
        ASSERT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        ASSERT_TRUE(t->press("closebundle").ok());
        t.frames(1);
        Element& note = *t->scene().findByName("Note");
        Element& video = *t->scene().findByName("noteVideo");
        const auto videoReady = [&] {
            t.ads->announceAvailability(true);
            t.frames(1);
        };
        const auto told = [&] {
            notices(*t.game).tell("Bought: +15000 coins, Anvil Maul");
            t.frames(1);
        };
        if (videoFirst) {
            videoReady();
            told();
        } else {
            told();
            videoReady();
        }
        ASSERT_TRUE(note.shownInHierarchy());
        ASSERT_TRUE(video.shownInHierarchy());
        const sdl::UiState ui;
        auto both = window->screen->capture(t->scene(), ui);
        ASSERT_TRUE(both.ok()) << both.error();
        video.hide();
        auto alone = window->screen->capture(t->scene(), ui);
        ASSERT_TRUE(alone.ok()) << alone.error();
        // The panels are a little translucent, so what lies beneath tints them; a text drawn
        // over the note would change its pixels far more than that.
        const Rect box = note.worldRect();
        int worst = 0;
        for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.top() + box.h); ++y)
            for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.left() + box.w);
                 ++x) {
                const auto a = both->at(x, y);
                const auto b = alone->at(x, y);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 32) << "the video note is drawn over the note";
    }
}

}  // namespace
}  // namespace caseroll
