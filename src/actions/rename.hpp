#pragma once

#include <string>

namespace caseroll {

class PlayerState;

// The name the player chose in the game, empty to go back to the sign-in name; saved at once,
// so a launch with nothing else saved first keeps it.
void rename(PlayerState& state, const std::string& name);

}  // namespace caseroll
