#pragma once

#include <functional>
#include <string>

namespace caseroll {

// The handlers a game registers with the advertising service. Unset handlers are skipped.
struct AdvertisingEvents {
    std::function<void()> bannerLoaded;
    std::function<void(const std::string& error)> bannerLoadFailed;
    std::function<void()> bannerClicked, bannerScreenPresented, bannerScreenDismissed,
        bannerLeftApplication;

    std::function<void()> interstitialReady;
    std::function<void(const std::string& error)> interstitialLoadFailed;
    std::function<void()> interstitialShowSucceeded;
    std::function<void(const std::string& error)> interstitialShowFailed;
    std::function<void()> interstitialClicked, interstitialOpened, interstitialClosed;

    std::function<void()> rewardedOpened, rewardedClosed;
    std::function<void(bool available)> rewardedAvailabilityChanged;
    std::function<void()> rewardedStarted, rewardedEnded;
    std::function<void(const std::string& placement)> rewarded;
    std::function<void(const std::string& error)> rewardedShowFailed;
};

// What a service without screens of its own asks the game to draw.
struct AdView {
    enum class Showing { None, Interstitial, Rewarded };
    bool banner = false;
    Showing showing = Showing::None;
    double secondsLeft = 0;  // until the close control appears, or the video's end
    double progress = 0;     // 0 to 1 through the video
    bool closable = false;
};

// The advertising mediation service: banner, interstitial and rewarded video. Events arrive
// on the main thread, from step(), never from inside a call of the game.
class Advertising {
public:
    virtual ~Advertising() = default;
    virtual void init(const std::string& appKey) = 0;
    virtual void validateIntegration() = 0;
    virtual void loadBanner() = 0;
    virtual void loadInterstitial() = 0;
    virtual bool interstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual bool rewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;
    // Replaces the registered handlers, so registering twice never doubles an event.
    virtual void setEvents(AdvertisingEvents events) = 0;
    // Delivers what happened since the last step; called once per frame.
    virtual void step() = 0;
    virtual AdView view() const { return {}; }
    // The player closed the shown advertisement (refused while it may not be closed yet).
    virtual void closeShown() {}
};

// Answers from flags the owner sets and records what it was asked. A shown video rewards at
// the next step unless `rewardOnShow` is off; tests raise availability by hand. With
// `videoAvailable` set it is also the local stand-in until the house ads exist.
class FakeAdvertising final : public Advertising {
public:
    bool videoAvailable = false;
    bool interstitialLoaded = false;
    bool rewardOnShow = true;
    std::string placement = "DefaultRewardedVideo";
    std::string appKey;
    int inits = 0, banners = 0, interstitialLoads = 0, interstitialShows = 0, rewardedShows = 0;

    void init(const std::string& key) override {
        appKey = key;
        ++inits;
    }
    void validateIntegration() override {}
    void loadBanner() override { ++banners; }
    void loadInterstitial() override { ++interstitialLoads; }
    bool interstitialReady() const override { return interstitialLoaded; }
    void showInterstitial() override { ++interstitialShows; }
    bool rewardedVideoAvailable() const override { return videoAvailable; }
    void showRewardedVideo() override {
        ++rewardedShows;
        if (rewardOnShow) rewardDue_ = true;
    }
    void setEvents(AdvertisingEvents events) override { events_ = std::move(events); }
    void step() override {
        if (!rewardDue_) return;
        rewardDue_ = false;
        if (events_.rewarded) events_.rewarded(placement);
    }

    // The service's availability event, as the mediation would send it.
    void announceAvailability(bool available) {
        videoAvailable = available;
        if (events_.rewardedAvailabilityChanged) events_.rewardedAvailabilityChanged(available);
    }
    const AdvertisingEvents& events() const { return events_; }

private:
    AdvertisingEvents events_;
    bool rewardDue_ = false;
};

}  // namespace caseroll
