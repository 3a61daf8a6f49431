#pragma once

#include <functional>
#include <vector>

#include "platform/services/advertising.hpp"
#include "platform/time/date_time.hpp"

namespace caseroll {

// How the house ads behave; tests make them ready at once, late or failing.
struct HouseAdsConfig {
    double bannerLoadSeconds = 1;
    double interstitialLoadSeconds = 2;
    double videoLoadSeconds = 5;
    bool bannerFails = false, interstitialFails = false, videoFails = false;
    double interstitialCloseAfterSeconds = 3;
    double videoSeconds = 15;
};

// Advertising without a network: the game's own advertisements for itself, drawn by the game
// from view(). Loads take the configured time on the game's clock; every event is delivered
// by step(), never from inside a call of the game.
class HouseAdvertising final : public Advertising {
public:
    HouseAdvertising(const LocalClock& clock, HouseAdsConfig config)
        : clock_(clock), config_(config) {}

    void init(const std::string& appKey) override;
    void validateIntegration() override {}
    void loadBanner() override;
    void loadInterstitial() override;
    bool interstitialReady() const override { return interstitialReady_; }
    void showInterstitial() override;
    bool rewardedVideoAvailable() const override { return videoReady_; }
    void showRewardedVideo() override;
    void setEvents(AdvertisingEvents events) override { events_ = std::move(events); }
    void step() override;
    AdView view() const override;
    void closeShown() override;

private:
    using Event = std::function<void(const AdvertisingEvents&)>;
    void queue(Event e) { queued_.push_back(std::move(e)); }
    void loadVideo();
    double since(DateTime t) const { return (clock_.now() - t).totalSeconds(); }

    const LocalClock& clock_;
    HouseAdsConfig config_;
    AdvertisingEvents events_;
    std::vector<Event> queued_;
    bool initialised_ = false;
    bool bannerLoading_ = false, bannerShown_ = false;
    bool interstitialLoading_ = false, interstitialReady_ = false;
    bool videoLoading_ = false, videoReady_ = false;
    DateTime bannerAsked_, interstitialAsked_, videoAsked_, shownAt_;
    AdView::Showing showing_ = AdView::Showing::None;
};

}  // namespace caseroll
