// Rewarded videos on the main menu: the service's set-up, the start of a video for a case
// and the events that matter: availability, the reward and a close before it.
#include <utility>

#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

void MainMenu::AdsInit() {
    // A reconnect fetches the record again and comes back here; the service and its handlers
    // are set up once, so one event never has two effects.
    if (adsInitDone_) return;
    adsInitDone_ = true;
    Advertising& ads = game().advertising();
    ads.init(game().data().settings.adsAppKey);
    ads.validateIntegration();
    ads.loadBanner();
    ads.loadInterstitial();
    std::weak_ptr<void> alive = lifetime();
    AdvertisingEvents events;
    // Loads, shows, clicks and closes need nothing of the game.
    const auto nothing = [] {};
    const auto nothingWith = [](const std::string&) {};
    events.bannerLoaded = events.bannerClicked = events.bannerScreenPresented =
        events.bannerScreenDismissed = events.bannerLeftApplication = nothing;
    events.bannerLoadFailed = nothingWith;
    events.interstitialReady = events.interstitialShowSucceeded = events.interstitialClicked =
        events.interstitialOpened = events.interstitialClosed = nothing;
    events.interstitialLoadFailed = events.interstitialShowFailed = nothingWith;
    events.rewardedStarted = events.rewardedEnded = nothing;
    events.rewardedOpened = [this, alive] {
        if (!alive.expired()) videoRewarded_ = false;
    };
    // The reward comes before the close; a close without it ended the video early.
    events.rewardedClosed = [this, alive] {
        if (!alive.expired() && !std::exchange(videoRewarded_, false))
            notices(game()).tell(text(game(), msg::VideoClosedEarly));
    };
    events.rewardedShowFailed = nothingWith;
    events.rewardedAvailabilityChanged = [this, alive](bool available) {
        if (!alive.expired()) videoAvailabilityChanged(available);
    };
    events.rewarded = [this, alive](const std::string&) {
        if (!alive.expired()) videoRewarded();
    };
    ads.setEvents(std::move(events));
}

Routine MainMenu::Ads() {
    Game& g = game();
    co_await waitSeconds(g.time(), 0.1f);
    PreferenceStore& prefs = g.prefs();
    if (prefs.getInt(keys::noads) == 1) co_return;
    if (!prefs.exists(keys::LastAd)) {
        g.log().write("NEXTADD");
        prefs.setString(keys::LastAd, g.clock().now().toText());
        co_return;
    }
    const auto last = DateTime::parse(prefs.getString(keys::LastAd));
    if (!last) co_return;
    // The whole elapsed time counts: an hour and a half minute is well past the minute.
    if ((g.clock().now() - *last).totalMinutes() < 1.0) co_return;
    Advertising& ads = g.advertising();
    if (ads.interstitialReady()) {
        ads.showInterstitial();
        prefs.setString(keys::LastAd, g.clock().now().toText());
    } else {
        ads.loadInterstitial();
    }
}

Routine MainMenu::RewardedVideoBut() {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    if (prefs.getInt(keys::Free) == 1) co_return;
    co_await waitSeconds(g.time(), 0.1f);
    if (prefs.exists(keys::LastRewardAd)) {
        const auto last = DateTime::parse(prefs.getString(keys::LastRewardAd));
        if (!last) co_return;
        // Total minutes, as for the interstitials: a span of an hour is not "0 minutes".
        const double m = (g.clock().now() - *last).totalMinutes();
        if (m >= 2.0 && prefs.getInt(keys::cache2) == 1 && prefs.getInt(keys::precache) == 1) {
            rewardbut1.show();
            rewardbut2.show();
        } else if (m < 2.0) {
            rewardbut1.hide();
            rewardbut2.hide();
        }
        co_return;
    }
    prefs.setString(keys::LastRewardAd, g.clock().now().toText());
    restartCountdown();
    rewardbut1.hide();
    rewardbut2.hide();
}

void MainMenu::RewardVideo(int caseNumber) {
    Game& g = game();
    g.prefs().setInt(keys::TempCase, caseNumber);
    shell(g).rewardVideoStarted.emit(caseNumber);
    opencasepan.show();
    g.advertising().showRewardedVideo();
    restartCountdown();
    g.prefs().setInt(keys::cache2, 0);
    caseop.show();
    shell(g).caseListHidden.emit();
}

void MainMenu::videoAvailabilityChanged(bool available) {
    PreferenceStore& prefs = game().prefs();
    if (!available || prefs.getInt(keys::precache) == 1) return;
    startRoutine("NoteVideo");
    prefs.setInt(keys::precache, 1);
}

void MainMenu::videoRewarded() {
    Game& g = game();
    videoRewarded_ = true;
    shell(g).rewardEarned.emit(g.prefs().getInt(keys::TempCase));
    g.prefs().setInt(keys::precache, 0);
}

}  // namespace caseroll
