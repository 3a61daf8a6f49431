/*
 * Copies the advertising service's current view into the bound elements on each update, with no ad
 * state kept here. Close is passed to the service, and the elements follow at a later update.
 */
#include "monetization/house_ads_view.hpp"

#include <cmath>
#include <string>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

void HouseAdsView::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"adbanner", &adbanner},
                              {"adinterstitial", &adinterstitial},
                              {"adinterstitialwait", &adinterstitialwait},
                              {"adinterstitialclose", &adinterstitialclose},
                              {"adrewarded", &adrewarded},
                              {"adrewardedcountdown", &adrewardedcountdown},
                              {"adrewardedbar", &adrewardedbar}})
        b.ref(field, *ref);
}

void HouseAdsView::update() {
    const AdView v = game().advertising().view();
    // Rounded up so the countdown does not reach 0 early: 4.2 seconds left reads 5, and 0.3 still
    // reads 1.
    const int left = static_cast<int>(std::ceil(v.secondsLeft));
    adbanner.setShown(v.banner);
    adinterstitial.setShown(v.showing == AdView::Showing::Interstitial);
    adinterstitialclose.setShown(v.closable);
    // The wait text gives way to the close control: it is emptied at the moment closable turns
    // true.
    adinterstitialwait.setText(v.closable ? "" : std::to_string(left));
    adrewarded.setShown(v.showing == AdView::Showing::Rewarded);
    adrewardedcountdown.setText(std::to_string(left));
    if (Element* bar = adrewardedbar.get(); bar && bar->image)
        bar->image->fill = static_cast<float>(v.progress);
}

bool HouseAdsView::invoke(std::string_view op, std::string_view) {
    if (op != "Close") return false;
    game().advertising().closeShown();
    return true;
}

}  // namespace caseroll
