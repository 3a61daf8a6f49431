/*
 * Stores the player's chosen name and saves the state at once.
 */
#include "actions/rename.hpp"

#include "state/player_state.hpp"

namespace caseroll {

void rename(PlayerState& state, const std::string& name) {
    state.setChosenName(name);
    state.save();
}

}  // namespace caseroll
