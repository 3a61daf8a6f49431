#pragma once

#include "app/session.hpp"

namespace caseroll {

// Opens the game's window and plays until it is closed. Returns the process exit status.
int runWindow(const SessionOptions& options);

}  // namespace caseroll
