#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// Draws what the advertising service shows: the banner strip at the bottom, the interstitial
// with its close control once it may be closed, the rewarded video with its countdown.
class HouseAdsView final : public ControllerOf<HouseAdsView> {
public:
    std::string_view className() const override { return "HouseAdsView"; }
    void declare(Binder& b) override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    ElementRef adbanner, adinterstitial, adinterstitialwait, adinterstitialclose, adrewarded,
        adrewardedcountdown, adrewardedbar;
};

}  // namespace caseroll
