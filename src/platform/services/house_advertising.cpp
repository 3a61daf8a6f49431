/*
 * Simulates ads on the game's clock. A load call only notes the time it was asked; step() compares
 * that time with the configured delay, then marks the ad ready or failed. Showing an ad sets
 * showing_ and shownAt_, from which view() works out the countdown and step() ends a video. Events
 * wait in queued_ until the end of step(), so loads do not finish and handlers hear nothing unless
 * step() keeps being called.
 */
#include "platform/services/house_advertising.hpp"

namespace caseroll {

namespace {

constexpr const char* kPlacement = "DefaultRewardedVideo";

}  // namespace

void HouseAdvertising::init(const std::string&) {
    // A repeated call changes nothing. Videos load by themselves from here on: the next load
    // starts when a shown video ends or is closed.
    if (initialised_) return;
    initialised_ = true;
    loadVideo();
}

void HouseAdvertising::loadVideo() {
    if (videoLoading_ || videoReady_) return;
    videoLoading_ = true;
    videoAsked_ = clock_.now();
}

void HouseAdvertising::loadBanner() {
    if (bannerLoading_ || bannerShown_) return;
    bannerLoading_ = true;
    bannerAsked_ = clock_.now();
}

void HouseAdvertising::loadInterstitial() {
    if (interstitialLoading_ || interstitialReady_) return;
    interstitialLoading_ = true;
    interstitialAsked_ = clock_.now();
}

void HouseAdvertising::showInterstitial() {
    // An ad already on screen refuses the request too; a loaded interstitial then stays ready for
    // a later call.
    if (!interstitialReady_ || showing_ != AdView::Showing::None) {
        queue([](const AdvertisingEvents& e) {
            if (e.interstitialShowFailed) e.interstitialShowFailed("no interstitial is ready");
        });
        return;
    }
    // Showing uses up the loaded ad. Unlike a video, the next interstitial has to be asked for
    // with loadInterstitial().
    interstitialReady_ = false;
    showing_ = AdView::Showing::Interstitial;
    shownAt_ = clock_.now();
    queue([](const AdvertisingEvents& e) {
        if (e.interstitialOpened) e.interstitialOpened();
        if (e.interstitialShowSucceeded) e.interstitialShowSucceeded();
    });
}

void HouseAdvertising::showRewardedVideo() {
    if (!videoReady_ || showing_ != AdView::Showing::None) {
        queue([](const AdvertisingEvents& e) {
            if (e.rewardedShowFailed) e.rewardedShowFailed("no video is ready");
        });
        return;
    }
    videoReady_ = false;
    showing_ = AdView::Showing::Rewarded;
    shownAt_ = clock_.now();
    queue([](const AdvertisingEvents& e) {
        if (e.rewardedAvailabilityChanged) e.rewardedAvailabilityChanged(false);
        if (e.rewardedOpened) e.rewardedOpened();
        if (e.rewardedStarted) e.rewardedStarted();
    });
}

void HouseAdvertising::closeShown() {
    if (showing_ == AdView::Showing::Interstitial) {
        // An early close is ignored without an event: with 3 seconds configured, a call at 2.9
        // does nothing and one at 3 closes the ad.
        if (since(shownAt_) < config_.interstitialCloseAfterSeconds) return;
        showing_ = AdView::Showing::None;
        queue([](const AdvertisingEvents& e) {
            if (e.interstitialClosed) e.interstitialClosed();
        });
    } else if (showing_ == AdView::Showing::Rewarded) {
        // Closed before its end: no reward.
        showing_ = AdView::Showing::None;
        queue([](const AdvertisingEvents& e) {
            if (e.rewardedClosed) e.rewardedClosed();
        });
        loadVideo();
    }
}

void HouseAdvertising::step() {
    if (bannerLoading_ && since(bannerAsked_) >= config_.bannerLoadSeconds) {
        bannerLoading_ = false;
        bannerShown_ = !config_.bannerFails;
        queue([fails = config_.bannerFails](const AdvertisingEvents& e) {
            if (fails && e.bannerLoadFailed) e.bannerLoadFailed("no banner to show");
            if (!fails && e.bannerLoaded) e.bannerLoaded();
        });
    }
    if (interstitialLoading_ && since(interstitialAsked_) >= config_.interstitialLoadSeconds) {
        interstitialLoading_ = false;
        interstitialReady_ = !config_.interstitialFails;
        queue([fails = config_.interstitialFails](const AdvertisingEvents& e) {
            if (fails && e.interstitialLoadFailed) e.interstitialLoadFailed("no fill");
            if (!fails && e.interstitialReady) e.interstitialReady();
        });
    }
    if (videoLoading_ && since(videoAsked_) >= config_.videoLoadSeconds) {
        videoLoading_ = false;
        // A failed load stays unavailable; nothing is announced.
        videoReady_ = !config_.videoFails;
        if (videoReady_)
            queue([](const AdvertisingEvents& e) {
                if (e.rewardedAvailabilityChanged) e.rewardedAvailabilityChanged(true);
            });
    }
    // A video that runs its full length closes itself here, the one path that queues the reward.
    if (showing_ == AdView::Showing::Rewarded && since(shownAt_) >= config_.videoSeconds) {
        showing_ = AdView::Showing::None;
        queue([](const AdvertisingEvents& e) {
            if (e.rewardedEnded) e.rewardedEnded();
            if (e.rewarded) e.rewarded(kPlacement);
            if (e.rewardedClosed) e.rewardedClosed();
        });
        // The load check above has already run, so this new load is first looked at in the next
        // step, even with a delay of zero.
        loadVideo();
    }
    // Handlers may queue more; those wait for the next step.
    auto due = std::move(queued_);
    // A moved-from vector has no promised content, so clear() makes sure it is empty. Handlers
    // then add to queued_ while the loop walks due, which keeps the loop's iterators valid.
    queued_.clear();
    for (const auto& event : due) event(events_);
}

AdView HouseAdvertising::view() const {
    AdView v;
    v.banner = bannerShown_;
    v.showing = showing_;
    const double elapsed = showing_ == AdView::Showing::None ? 0 : since(shownAt_);
    if (showing_ == AdView::Showing::Interstitial) {
        v.secondsLeft = std::max(0.0, config_.interstitialCloseAfterSeconds - elapsed);
        // Agrees with the limit in closeShown(): 1 second into 3 leaves 2 and no closing, while at
        // 3 seconds nothing is left and the ad can be closed.
        v.closable = v.secondsLeft <= 0;
    } else if (showing_ == AdView::Showing::Rewarded) {
        v.secondsLeft = std::max(0.0, config_.videoSeconds - elapsed);
        // 6 seconds into a 15-second video gives 0.4. The cap covers a frame drawn after the end
        // but before step() closes the video, and a length of zero counts as finished instead of
        // dividing by zero.
        v.progress = config_.videoSeconds > 0 ? std::min(1.0, elapsed / config_.videoSeconds) : 1;
        v.closable = true;
    }
    return v;
}

}  // namespace caseroll
