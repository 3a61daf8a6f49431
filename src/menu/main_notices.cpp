// The shell's side of the notices and requests: the note panel, the interstitial moments and
// what the other screens ask of the shell.
#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/notices.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"

namespace caseroll {

void MainMenu::listenToNotices() {
    Notices& n = notices(game());
    n.raised.connect(lifetime(), [this](const Notice& notice) {
        if (!notice.text.empty()) note(notice.text);
    });
    n.adMoments.connect(lifetime(), [this] {
        if (makeRoutine("Ads")) startRoutine("Ads");
    });
    Shell& s = shell(game());
    s.coinsPageAsked.connect(lifetime(), [this] { Donate(); });
    s.casesTabAsked.connect(lifetime(), [this] { caseandshop(); });
    s.purchaseEnded.connect(lifetime(), [this] { purchaseIndicator(false); });
    s.adsStateChanged.connect(lifetime(), [this] { applyAdsState(); });
    s.passBought.connect(lifetime(), [this] {
        // The routine stamps the moment from the server's clock and saves.
        startRoutine("CheckOnline");
        passOn();
    });
    s.freeOpeningTaken.connect(lifetime(), [this] { TempTime(); });
    s.rewardsDue.connect(lifetime(), [this] { startRoutine("RewardedVideoBut"); });
    s.accountLoaded.connect(lifetime(), [this] {
        TimerGo();
        AdsInit();
    });
    s.saving.connect(lifetime(), [this] { startRoutine("Sravn"); });
    s.profileDue.connect(lifetime(), [this] { UpdateProfile(); });
    s.rankNoted.connect(lifetime(), [this](const std::string& text) {
        notetxt2.setText(text);
        startRoutine("NoteAppLvl");
    });
    s.noteWritten.connect(lifetime(), [this](const std::string& text) { notetxt.setText(text); });
}

void MainMenu::listenToState() {
    PlayerState& state = playerState(game());
    // The header and the profile follow every change of what they show.
    state.changed.connect(lifetime(), [this](Progress p) {
        const PreferenceStore& prefs = game().prefs();
        if (p == Progress::Coins)
            showCoins();
        else if (p == Progress::CaseCount)
            CaseCount.setText(std::to_string(prefs.getInt(keys::CaseCount)));
        else if (p == Progress::WeapCount)
            WeapCount.setText(std::to_string(prefs.getInt(keys::WeapCount)));
    });
    state.nameChanged.connect(lifetime(), [this] { NameCheck(); });
}

}  // namespace caseroll
