/*
 * Signals a ban to the shell and stores it as a preference, with the state save as a separate
 * step.
 */
#include "actions/ban.hpp"

#include "platform/runtime/game.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"

namespace caseroll {

void markBanned(Game& game) {
    shell(game).banned.emit();
    game.prefs().setInt(keys::Ban, 1);
}

void ban(Game& game) {
    markBanned(game);
    playerState(game).save();
}

}  // namespace caseroll
