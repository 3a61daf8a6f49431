// The Leaderboard control of the profile.
#include "menu/buttons_audio.hpp"
#include "menu/main_menu.hpp"
#include "platform/runtime/game.hpp"
#include "state/text.hpp"

namespace caseroll {

void MainMenu::LeaderBut() {
    Game& g = game();
    g.gameServices().showLeaderboard();
    // The leaderboard is requested in either case; the error sound and note follow only without a
    // network or a sign-in, and missing audio skips just the sound.
    if (g.device().hasNetwork() && g.gameServices().signedIn()) return;
    if (ButtonsAudio* audio = g.slot<ButtonsAudio>().get()) audio->SoundError();
    note(text(g, "no_game_services"));
}

}  // namespace caseroll
