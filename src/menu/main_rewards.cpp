// Rewarded videos on the main menu: the service's set-up, the start of a video for a case
// and the two events that matter, availability and the reward.
#include "cases/case_choose.hpp"
#include "cases/case_script.hpp"
#include "core/game_data.hpp"
#include "core/pref_keys.hpp"
#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

void MainMenu::AdsInit() {
    Advertising& ads = game().advertising();
    ads.init(game().data().settings.adsAppKey);
    ads.validateIntegration();
    ads.loadBanner();
    ads.loadInterstitial();
    // setEvents replaces the earlier handlers, so a second set-up after a reconnect does not
    // open a rewarded case twice.
    std::weak_ptr<void> alive = lifetime();
    AdvertisingEvents events;
    events.rewardedAvailabilityChanged = [this, alive](bool available) {
        if (!alive.expired()) videoAvailabilityChanged(available);
    };
    events.rewarded = [this, alive](const std::string&) {
        if (!alive.expired()) videoRewarded();
    };
    ads.setEvents(std::move(events));
}

void MainMenu::RewardVideo(int caseNumber) {
    Game& g = game();
    g.prefs().setInt(keys::TempCase, caseNumber);
    if (casechoose* chooser = g.slots.Casechoose.get()) {
        for (std::size_t i = 0; i < chooser->b.size(); ++i)
            chooser->b[i].setShown(static_cast<int>(i) == caseNumber);
        // The strip's screen was hidden by the last close; the free roll must be seen.
        chooser->casesopen.show();
        chooser->cross.show();
    }
    opencasepan.show();
    g.advertising().showRewardedVideo();
    restartCountdown();
    g.prefs().setInt(keys::cache2, 0);
    caseop.show();
    if (casechoose* chooser = g.slots.Casechoose.get()) chooser->caseslist.hide();
}

void MainMenu::videoAvailabilityChanged(bool available) {
    PreferenceStore& prefs = game().prefs();
    if (!available || prefs.getInt(keys::precache) == 1) return;
    startRoutine("NoteVideo");
    prefs.setInt(keys::precache, 1);
}

void MainMenu::videoRewarded() {
    Game& g = game();
    if (Element* pan = opencasepan.get())
        if (auto* cs = pan->component<CaseScript>())
            cs->caseBttnRew(g.prefs().getInt(keys::TempCase));
    g.prefs().setInt(keys::precache, 0);
}

}  // namespace caseroll
