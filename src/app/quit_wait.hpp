#pragma once

#include <functional>

#include "platform/runtime/game.hpp"

namespace caseroll {

// Before the game ends: the save in flight and the newest record not yet acknowledged get up
// to the settings' quitWaitSeconds of real time to reach the server, with "Saving…" shown.
// `frame` runs one paced frame (events, logic, drawing); with nothing waiting none runs. True
// when the server has every record.
bool waitForSaves(Game& game, const std::function<void()>& frame);

}  // namespace caseroll
