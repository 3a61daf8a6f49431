// The shell's side of the notices: the note panel and the interstitial moments.
#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/notices.hpp"

namespace caseroll {

void MainMenu::listenToNotices() {
    Notices& n = notices(game());
    n.raised.connect(lifetime(), [this](const Notice& notice) {
        if (!notice.text.empty()) note(notice.text);
    });
    n.adMoments.connect(lifetime(), [this] {
        if (makeRoutine("Ads")) startRoutine("Ads");
    });
}

}  // namespace caseroll
