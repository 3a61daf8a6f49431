/*
 * Tests the two ways to a free case opening: a rewarded video offered beside a countdown, and a
 * pass that lasts twelve hours by the server's clock. Clocks starts a game whose time endpoint,
 * device clock and ads are under the test's control. Signing in starts the countdown, after which
 * a test moves the clock and runs frames so the menu reacts. Saving asks the server for the time
 * and compares it with the stored purchase stamp. Results are read from the preferences and from
 * what the scene shows.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "actions/grant.hpp"
#include "menu/main_menu.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// Both the default server answer and the usual purchase stamp. It must stay readable by
// DateTime::parse, because tests dereference the parsed result directly.
const std::string kStamp = "2026-03-01 10:00:00";

// A signed-in player whose backend answers the time endpoint from `serverTime`.
struct Clocks {
    test::TestGame t = test::startedGame(3);
    std::string serverTime = kStamp;
    bool timeFails = false;
    int timeRequests = 0;

    Clocks() {
        // The handler captures this, so the fixture must stay where it was built for as long as
        // the game can send requests.
        t.http->handler = [this](const FakeHttp::Sent& s, HttpRequest& r) {
            // Only the end of the address is compared, so the host doesn't matter. Requests to
            // other addresses leave here with their result untouched, and a time request is
            // counted even when it is made to fail.
            if (s.url.ends_with("/vault/db/time.php")) {
                ++timeRequests;
                if (timeFails)
                    r.error = "Could not resolve host";
                else
                    r.body = serverTime;
            }
        };
    }
    // Tests that read or move the countdown call this first, since it gives timerEnd its value.
    // The helper returns void because gtest's ASSERT macros require it.
    void signIn() {
        ASSERT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        ASSERT_EQ(t.prefs->getInt(keys::GoToTimer), 1);
    }
    Element* at(const char* name) { return t->scene().findByName(name); }
    bool shown(const char* name) { return at(name)->shown(); }
    std::string label(const char* name) { return ElementRef(at(name)).text(); }
    MainMenu& menu() { return *t->slot<MainMenu>().get(); }
    // The clock stands `seconds` before the countdown's end.
    void leaveSeconds(double seconds) {
        // The position is measured back from the end, so a negative argument lands after it: -30
        // is half a minute too late. The expectations need the clock to stand still while frames
        // run, as 90 seconds must still read 01:30 after this frame.
        t.clock->set(menu().timerEnd + TimeSpan::fromSeconds(-seconds));
        t.frames(1);
    }
    // True only with both controls shown. Its negation says that at least one is hidden, so a test
    // that needs both hidden asserts each.
    bool rewardControls() { return shown("rewardbut1") && shown("rewardbut2"); }
    // Not the opposite of passHidden: a screen that has switched only some of these elements
    // satisfies neither, so either check demands the complete change.
    bool passShown() {
        return shown("passmark") && !shown("caseprice1") && !shown("casepricecoin3") &&
               shown("open3free") && !shown("open3text");
    }
    bool passHidden() {
        return !shown("passmark") && shown("caseprice1") && shown("casepricecoin3") &&
               !shown("open3free") && shown("open3text");
    }
    // What a player reads on an open control: the text of its shown caption.
    std::string caption(const std::string& control) {
        // The texts of all shown captions are joined. If a price and a free caption were visible
        // together, the result would be both in a row and match neither expected text.
        std::string seen;
        for (const auto& c : at(control.c_str())->children())
            if (c->shown() && c->label) seen += ElementRef(c.get()).text();
        return seen;
    }
    void save() {
        // Saving also sends the time request; the frames after it let the answer take effect
        // before a test looks at the pass.
        ASSERT_TRUE(t->invoke("SaveLoad.Saving", "").ok());
        t.frames(2);
    }
};

TEST(Clocks, CountdownLabelsRunDownAndWaitForAVideo) {
    Clocks c;
    c.t.frames(3);
    EXPECT_EQ(c.label("timeto1"), "") << "idle until the record is loaded";
    c.signIn();
    EXPECT_EQ(c.menu().timerEnd, c.t.clock->now() + TimeSpan::fromSeconds(90));
    playerState(*c.t.game).setCoins(321);
    struct Step {
        double left;
        const char* text;
    };
    // Fractions of a second are dropped, so 59.5 reads 00:59 and 0.5 reads 00:00. The waiting text
    // starts only when nothing is left, and stays after the end.
    for (const Step& s :
         {Step{90, "Time to free open: 01:30"}, Step{61, "Time to free open: 01:01"},
          Step{59.5, "Time to free open: 00:59"}, Step{0.5, "Time to free open: 00:00"},
          Step{0, "Wait for the video to load"}, Step{-30, "Wait for the video to load"}}) {
        c.leaveSeconds(s.left);
        EXPECT_EQ(c.label("timeto1"), s.text) << s.left;
        EXPECT_EQ(c.label("timeto2"), s.text) << s.left;
    }
    EXPECT_EQ(c.label("moneytxt"), "321");
    // cache2 records that readiness has been tested, and precache holds the outcome. Here the test
    // was made and found no video, so the reward controls stay hidden.
    EXPECT_EQ(c.t.prefs->getInt(keys::cache2), 1) << "readiness was tested once";
    EXPECT_EQ(c.t.prefs->getInt(keys::precache), 0);
    EXPECT_FALSE(c.shown("rewardbut1"));
    EXPECT_FALSE(c.shown("rewardbut2"));
}

TEST(Clocks, ALongCountdownShowsOnlyItsMinutesAndSeconds) {
    Clocks c;
    c.signIn();
    // 3725 seconds are 1 h 2 min 5 s. The label drops the hour and shows 02:05, not 62:05.
    c.menu().timer = 3600 + 125;
    c.menu().TimerGo();
    c.t.frames(1);
    EXPECT_EQ(c.label("timeto1"), "Time to free open: 02:05");
}

TEST(Clocks, ReadinessIsTestedOnceAtSeventySecondsLeft) {
    Clocks c;
    c.signIn();
    c.t.ads->videoAvailable = true;
    // Half a second above the limit nothing is tested yet, although a video is available.
    c.leaveSeconds(70.5);
    EXPECT_EQ(c.t.prefs->getInt(keys::cache2), 0);
    EXPECT_FALSE(c.rewardControls());
    c.leaveSeconds(70);
    EXPECT_EQ(c.t.prefs->getInt(keys::precache), 1);
    EXPECT_EQ(c.t.prefs->getInt(keys::cache2), 1);
    // The previous frame made the test and set precache; the controls are checked one frame later.
    c.t.frames(1);
    EXPECT_TRUE(c.rewardControls()) << "shown as soon as a video is ready";
    EXPECT_EQ(c.label("timeto1"), "Video ready: free opening")
        << "the labels say so instead of a time that no longer counts";

    // A video that only becomes available after the test is not seen by the countdown.
    Clocks late;
    late.signIn();
    late.leaveSeconds(70);
    // The single test at 70 seconds has already found nothing, so this change comes too late for
    // the rest of the countdown.
    late.t.ads->videoAvailable = true;
    late.leaveSeconds(0);
    EXPECT_EQ(late.t.prefs->getInt(keys::precache), 0);
    EXPECT_FALSE(late.rewardControls());
    EXPECT_EQ(late.label("timeto2"), "Wait for the video to load");
}

TEST(Clocks, AReadyEventTenSecondsInShowsTheControlsAtOnce) {
    Clocks c;
    c.signIn();
    c.leaveSeconds(80);
    // An announced video needs no countdown test: 80 seconds are left, well before the limit of
    // 70. The second announcement checks that a repeated event doesn't start another note.
    c.t.ads->announceAvailability(true);
    c.t.ads->announceAvailability(true);
    EXPECT_EQ(c.t.prefs->getInt(keys::precache), 1);
    EXPECT_EQ(c.t->runningRoutines("NoteVideo"), 1) << "the video note comes once";
    c.t.frames(1);
    EXPECT_TRUE(c.rewardControls());
    EXPECT_TRUE(c.shown("noteVideo"));
    EXPECT_EQ(c.label("timeto1"), "Video ready: free opening");
    EXPECT_EQ(c.label("timeto2"), "Video ready: free opening");
    // The pass does not stop the per-frame step from showing them.
    c.t.prefs->setInt(keys::Free, 1);
    // Hidden by hand while precache is still 1, so only the per-frame step can bring it back.
    c.at("rewardbut1")->hide();
    c.t.frames(1);
    EXPECT_TRUE(c.shown("rewardbut1"));
}

TEST(Clocks, AWatchedVideoOpensCaseZeroForFreeAndRestartsTheCountdown) {
    Clocks c;
    c.signIn();
    c.t.ads->announceAvailability(true);
    c.t.frames(1);
    ASSERT_TRUE(c.t->press("casetab").ok());
    // Moves past the first countdown's end, so the later check of timerEnd can only hold if a new
    // 90 seconds was counted from the reward.
    c.t.clock->advance(TimeSpan::fromMinutes(3));
    ASSERT_TRUE(c.t->press("rewardbut1").ok());
    EXPECT_EQ(c.t.ads->rewardedShows, 1);
    // The press itself clears cache2 and opens the case screen. Counting the opening, clearing
    // precache and restarting the countdown are checked after the next frame, when the reward
    // arrives.
    EXPECT_EQ(c.t.prefs->getInt(keys::cache2), 0);
    EXPECT_EQ(c.t.prefs->getInt(keys::TempCase), 0);
    EXPECT_TRUE(c.shown("b0"));
    EXPECT_FALSE(c.shown("b1"));
    EXPECT_TRUE(c.shown("opencasepan"));
    EXPECT_FALSE(c.shown("caseslist"));
    c.t.frames(1);  // the service reports the reward
    EXPECT_EQ(c.t.prefs->getInt(keys::CaseCount), 1);
    EXPECT_EQ(c.t.prefs->getInt(keys::Coins), 0);
    EXPECT_EQ(c.t.prefs->getInt(keys::precache), 0);
    EXPECT_EQ(c.t.prefs->getString(keys::LastRewardAd), c.t.clock->now().toText());
    EXPECT_EQ(c.menu().timerEnd, c.t.clock->now() + TimeSpan::fromSeconds(90));
    EXPECT_FALSE(c.rewardControls());
    c.t.frames(1);
    EXPECT_EQ(c.label("timeto2"), "Time to free open: 01:30");
}

TEST(Clocks, AVideoClosedEarlyOpensNothing) {
    Clocks c;
    c.signIn();
    c.t.ads->announceAvailability(true);
    c.t.ads->rewardOnShow = false;
    c.t.frames(1);
    ASSERT_TRUE(c.t->press("casetab").ok());
    ASSERT_TRUE(c.t->press("rewardbut1").ok());
    // Several frames give a reward time to arrive, where one was enough above. precache stays 1,
    // so the video still counts as ready, while the press has cleared cache2.
    c.t.frames(3);
    EXPECT_EQ(c.t.prefs->getInt(keys::CaseCount), 0);
    EXPECT_EQ(c.t.prefs->getInt(keys::precache), 1);
    EXPECT_EQ(c.t.prefs->getInt(keys::cache2), 0);
}

TEST(Clocks, TheSaveTestsThePassAgainstTheServerClock) {
    struct Case {
        const char* name;
        std::string stamp;
        std::string server;
        bool holds;
    };
    const DateTime bought = *DateTime::parse(kStamp);
    auto at = [&](TimeSpan s) { return (bought + s).toText(); };
    // The limit lies between 11:59 and 12:00. Spans of 24 and 26 hours have hour parts of 0 and 2,
    // so they would wrongly hold if the days were ignored. A server time before the stamp keeps
    // the pass, and a missing stamp ends it.
    for (const Case& k :
         {Case{"11 h 59 min", kStamp, at(TimeSpan::fromMinutes(11 * 60 + 59)), true},
          Case{"12 h 0 min", kStamp, at(TimeSpan::fromHours(12)), false},
          Case{"1 day 2 h", kStamp, at(TimeSpan::fromHours(26)), false},
          Case{"1 day 0 h", kStamp, at(TimeSpan::fromHours(24)), false},
          Case{"server behind the stamp", kStamp, at(TimeSpan::fromHours(-3)), true},
          Case{"no stamp", "", at(TimeSpan::fromMinutes(1)), false}}) {
        SCOPED_TRACE(k.name);
        Clocks c;
        c.t.prefs->setInt(keys::Free, 1);
        c.t.prefs->setString(keys::BuyMoment, k.stamp);
        // The answer ends in a line break, which must not keep the time from being read.
        c.serverTime = k.server + "\n";
        // Shown beforehand, so that a holding pass has something to hide.
        c.at("rewardbut1")->show();
        c.save();
        EXPECT_EQ(c.timeRequests, 1);
        EXPECT_EQ(c.t.prefs->getInt(keys::Free), k.holds ? 1 : 0);
        EXPECT_TRUE(k.holds ? c.passShown() : c.passHidden());
        EXPECT_EQ(c.shown("rewardbut1"), !k.holds) << "a holding pass hides the reward controls";
    }
}

TEST(Clocks, AFailedOrUnreadableTimeChangesNothing) {
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "request fails" : "unreadable answer");
        Clocks c;
        c.t.prefs->setInt(keys::Free, 1);
        // An empty stamp would end the pass if a time had been read, so Free staying 1 shows that
        // a failed request stops before the stamp is judged.
        c.t.prefs->setString(keys::BuyMoment, fails ? "" : kStamp);
        c.timeFails = fails;
        c.serverTime = "Sunday, about noon";
        c.save();
        EXPECT_EQ(c.timeRequests, 1);
        EXPECT_EQ(c.t.prefs->getInt(keys::Free), 1);
        EXPECT_TRUE(c.passHidden()) << "the screen is left as it was";
    }
}

TEST(Clocks, ThePurchaseStampComesFromTheServerAndHoldsTwelveHours) {
    Clocks c;
    c.signIn();
    c.t.prefs->setInt(keys::Free, 1);
    c.serverTime = kStamp + "\n";
    // Counts the "Saved" lines in the whole log, so the checks compare against a count taken just
    // before the step rather than expecting a fixed number.
    const auto saves = [&] {
        int n = 0;
        for (const auto& l : c.t->log().lines()) n += l == "Saved";
        return n;
    };
    const int before = saves();
    c.menu().startRoutine("CheckOnline");
    c.t.frames(3);
    EXPECT_EQ(c.t.prefs->getString(keys::BuyMoment), kStamp + "\n") << "stored as sent";
    EXPECT_EQ(saves(), before + 1);
    EXPECT_TRUE(c.passShown());

    const DateTime bought = *DateTime::parse(kStamp);
    // The stored stamp still carries its line break. One minute short of twelve hours keeps the
    // pass, and the full twelve end it.
    c.serverTime = (bought + TimeSpan::fromMinutes(11 * 60 + 59)).toText();
    c.save();
    EXPECT_EQ(c.t.prefs->getInt(keys::Free), 1);
    c.serverTime = (bought + TimeSpan::fromHours(12)).toText();
    c.save();
    EXPECT_EQ(c.t.prefs->getInt(keys::Free), 0);
    EXPECT_TRUE(c.passHidden());

    // A stamp request that fails leaves the old stamp and saves nothing.
    c.timeFails = true;
    const int later = saves();
    c.menu().startRoutine("CheckOnline");
    c.t.frames(3);
    EXPECT_EQ(c.t.prefs->getString(keys::BuyMoment), kStamp + "\n");
    EXPECT_EQ(saves(), later);
}

// Under the pass every opening costs nothing, and the open controls say so instead of a price;
// once the pass ends they show their prices again.
TEST(Clocks, UnderThePassTheOpenControlsSayTheOpeningIsFree) {
    for (const auto& [language, one, ten] :
         {std::tuple{"English", "Open for free", "Open x10\nfor free"},
          std::tuple{"Russian", "Открыть бесплатно", "Открыть x10\nбесплатно"}}) {
        SCOPED_TRACE(language);
        Clocks c;
        ASSERT_TRUE(c.t->invoke(std::string("LokalizationManager.") + language, "").ok());
        c.signIn();
        c.serverTime = kStamp + "\n";
        // The pass comes through grant here instead of being written to the preference, so the
        // assertion on Free checks that path before any caption is read.
        grant(*c.t.game, {0, "", false, true});
        c.t.frames(3);
        ASSERT_EQ(c.t.prefs->getInt(keys::Free), 1);
        ASSERT_TRUE(c.t->press("casetab").ok());
        for (int k = 1; k <= 3; ++k) {
            ASSERT_TRUE(c.t->press(("casecard" + std::to_string(k)).c_str()).ok());
            c.t.frames(1);
            EXPECT_EQ(c.caption("open" + std::to_string(k)), one) << k;
            EXPECT_TRUE(c.at(("open10_" + std::to_string(k)).c_str())->shownInHierarchy()) << k;
            EXPECT_EQ(c.caption("open10_" + std::to_string(k)), ten) << k;
            ASSERT_TRUE(c.t->press("cross").ok());
            c.t.frames(1);
        }
        // Case 3 with no coins: it opens at once and the balance stays.
        playerState(*c.t.game).setCoins(0);
        ASSERT_TRUE(c.t->press("casecard3").ok());
        // This press alone must open the case, with no confirmation pressed after it.
        ASSERT_TRUE(c.t->press("open3").ok());
        c.t.frames(1);
        EXPECT_EQ(c.t.prefs->getInt(keys::CaseCount), 1);
        EXPECT_EQ(c.t.prefs->getInt(keys::Coins), 0);

        c.serverTime = (*DateTime::parse(kStamp) + TimeSpan::fromHours(12)).toText();
        c.save();
        ASSERT_EQ(c.t.prefs->getInt(keys::Free), 0);
        EXPECT_TRUE(c.passHidden());
        // passHidden doesn't cover the tenfold control, so its two captions are checked
        // separately.
        EXPECT_FALSE(c.shown("open10_3free"));
        EXPECT_TRUE(c.shown("open10_3text"));
    }
}

}  // namespace
}  // namespace caseroll
