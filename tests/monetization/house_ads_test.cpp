/*
 * Plays whole games with HouseAdvertising installed on the test's clock, to check when an
 * interstitial may appear, when it can be closed and what a rewarded video gives. Tests move the
 * clock, run frames so the game notices, then read the ad elements and the saved preferences.
 * Those preferences carry the state between steps: LastAd paces the interstitials, precache tells
 * that a video is ready and CaseCount records the opening it earned.
 */
#include <gtest/gtest.h>

#include "menu/main_menu.hpp"
#include "net/record_sync.hpp"
#include "platform/services/house_advertising.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// A signed-in player with the house ads on the test's clock.
struct Ads {
    // The advertising gets the same clock that advance() moves later, so its loads and countdowns
    // follow the test. The checks are EXPECT because the ASSERT macros return from the function,
    // which a constructor does not allow.
    explicit Ads(HouseAdsConfig config = quick()) {
        t = test::makeGameWith([&](Services& s) {
            s.advertising = std::make_unique<HouseAdvertising>(*s.clock, config);
        });
        t.frames(1);
        EXPECT_TRUE(t->press("podklbut").ok());
        t.frames(5);
        EXPECT_EQ(t.prefs->getInt(keys::GoToTimer), 1);
    }
    // The load times differ so that a test can choose what is ready: 3 s loads the banner (1) and
    // the interstitial (2) but not the video (5).
    static HouseAdsConfig quick() {
        HouseAdsConfig c;
        c.bannerLoadSeconds = 1;
        c.interstitialLoadSeconds = 2;
        c.videoLoadSeconds = 5;
        c.interstitialCloseAfterSeconds = 3;
        c.videoSeconds = 15;
        return c;
    }
    // The clock moves first; the frames after it let the game act on the new time.
    void advance(double seconds) {
        t.clock->advance(TimeSpan::fromSeconds(seconds));
        t.frames(2);
    }
    bool shown(const char* name) {
        Element* e = t->scene().findByName(name);
        return e && e->shownInHierarchy();
    }
    std::string label(const char* name) { return ElementRef(t->scene().findByName(name)).text(); }
    // Stores the stamp in the text form the game itself writes, so 90 reads as an ad shown a
    // minute and a half ago.
    void lastAdAgo(double seconds) {
        t.prefs->setString(keys::LastAd,
                           (t.clock->now() + TimeSpan::fromSeconds(-seconds)).toText());
    }
    // A drop sold from the drop panel, which offers an interstitial.
    void sell() {
        ASSERT_TRUE(t->invoke("CaseScript.Sellknife", "").ok());
        t.frames(15);
    }
    MainMenu& menu() { return *t->slot<MainMenu>().get(); }

    test::TestGame t;
};

TEST(HouseAds, InterstitialsArePacedByTheWholeTimeSinceTheLastAndNeverWithNoAds) {
    struct Case {
        const char* what;
        int noads;
        double lastAgo;  // negative: no "LastAd"
        bool shows;
    };
    // 60 min 30 s is the telling case: as hours, minutes and seconds it is 1:00:30, so pacing by
    // the minutes part alone would see 0 and refuse. The whole time counts: 90 s and 3630 s pass,
    // 30 s does not.
    for (const Case& c : {Case{"no ads bought", 1, 300, false}, Case{"1 min 30 s", 0, 90, true},
                          Case{"60 min 30 s", 0, 3630, true}, Case{"30 s", 0, 30, false},
                          Case{"never stamped", 0, -1, false}}) {
        Ads a;
        a.advance(3);  // banner and interstitial loaded
        EXPECT_TRUE(a.shown("adbanner")) << c.what << ": the banner whatever was bought";
        // The account reset empties the store, "LastAd" with it.
        if (c.lastAgo < 0)
            a.t.prefs->deleteAll();
        else
            a.lastAdAgo(c.lastAgo);
        // Set after the branch above, because deleteAll would wipe it as well.
        a.t.prefs->setInt(keys::noads, c.noads);
        a.sell();
        EXPECT_EQ(a.shown("adinterstitial"), c.shows) << c.what;
        // Showing an interstitial stamps the current time, which starts the wait for the next one.
        if (c.shows) {
            EXPECT_EQ(a.t.prefs->getString(keys::LastAd), a.t.clock->now().toText()) << c.what;
        }
        // With no stamp the first sale shows nothing but writes one, so pacing starts from that
        // moment.
        if (c.lastAgo < 0) {
            EXPECT_TRUE(a.t->log().contains("NEXTADD"));
            EXPECT_EQ(a.t.prefs->getString(keys::LastAd), a.t.clock->now().toText());
        }
    }
}

TEST(HouseAds, TwoSalesTwentySecondsApartShowOneInterstitialClosableAfterThreeSeconds) {
    Ads a;
    a.advance(3);
    // Five minutes is long enough to let the first interstitial through.
    a.lastAdAgo(300);
    a.sell();
    ASSERT_TRUE(a.shown("adinterstitial"));
    EXPECT_FALSE(a.shown("adinterstitialclose")) << "not closable at once";
    EXPECT_EQ(a.label("adinterstitialwait"), "3");
    a.advance(3);
    ASSERT_TRUE(a.t->press("adinterstitialclose").ok());
    a.t.frames(2);
    EXPECT_FALSE(a.shown("adinterstitial"));
    // 3 s before closing and 17 s here make 20 s since the stamp, too soon for another.
    a.advance(17);
    a.sell();
    EXPECT_FALSE(a.shown("adinterstitial")) << "20 s after the first";
}

TEST(HouseAds, AVideoWatchedToTheEndOpensCaseZeroOnceAndOneClosedEarlyNothingWithAWord) {
    struct Case {
        const char* what;
        bool closeEarly;
        bool reconnect;
    };
    for (const Case& c : {Case{"watched", false, false}, Case{"closed early", true, false},
                          Case{"after a reconnect", false, true}}) {
        Ads a;
        if (c.reconnect) {
            // A reconnect signs in anew and sets the advertising up a second time.
            a.t.services->signedInFlag = false;
            ASSERT_TRUE(a.t->invoke("DBManager.Reconnect", "").ok());
            a.t.frames(5);
            ASSERT_TRUE(recordSync(*a.t.game).accountLoaded());
        }
        // Exactly the video's load time, so precache turns to 1 in the frames that follow.
        a.advance(5);
        EXPECT_EQ(a.t.prefs->getInt(keys::precache), 1) << c.what;
        // Setting the advertising up again after a reconnect must not leave a second NoteVideo
        // running beside the first.
        EXPECT_EQ(a.t->runningRoutines("NoteVideo"), 1) << c.what;
        ASSERT_TRUE(a.t->press("casetab").ok());
        a.t.frames(2);
        ASSERT_TRUE(a.t->press("rewardbut1").ok()) << c.what;
        a.t.frames(2);
        ASSERT_TRUE(a.shown("adrewarded")) << c.what;
        EXPECT_EQ(a.label("adrewardedcountdown"), "15");
        if (c.closeEarly) {
            // Closes the video after 5 of its 15 seconds.
            a.advance(5);
            ASSERT_TRUE(a.t->press("adrewardedclose").ok());
        }
        // Runs past the video's end in each case, so a reward still pending from a video closed
        // early would show up here.
        a.advance(15);
        EXPECT_FALSE(a.shown("adrewarded")) << c.what;
        // A watched video counts one opening and uses up precache, after a reconnect too; one
        // closed early counts none and leaves precache at 1.
        EXPECT_EQ(a.t.prefs->getInt(keys::CaseCount), c.closeEarly ? 0 : 1) << c.what;
        EXPECT_EQ(a.t.prefs->getInt(keys::precache), c.closeEarly ? 1 : 0) << c.what;
        // A video closed before its end gets a word; one watched gives its opening instead.
        EXPECT_EQ(a.label("notetxt") == "Video closed early: no free opening", c.closeEarly)
            << c.what << ": " << a.label("notetxt");
        if (!c.closeEarly) {
            EXPECT_EQ(a.menu().timerEnd, a.t.clock->now() + TimeSpan::fromSeconds(90))
                << c.what << ": the countdown restarted at the reward";
        }
    }
}

TEST(HouseAds, AFailingOrLateVideoLeavesTheWaitText) {
    for (const bool fails : {true, false}) {
        HouseAdsConfig config = Ads::quick();
        config.videoFails = fails;
        config.videoLoadSeconds = fails ? 5 : 600;
        Ads a(config);
        // 100 s is well past the 5 s load that fails and well short of the 600 s one, so neither
        // pass has a video ready.
        a.advance(100);
        EXPECT_EQ(a.t.prefs->getInt(keys::precache), 0);
        EXPECT_FALSE(a.shown("rewardbut1"));
        EXPECT_EQ(a.label("timeto1"), "Wait for the video to load");
    }
}

}  // namespace
}  // namespace caseroll
