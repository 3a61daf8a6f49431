#pragma once

#include <string>

#include "app/session.hpp"

namespace caseroll {

// Runs the input script at scriptPath in a session. Returns the process exit status: 0 when
// every command ran, 1 when one failed (the message names the file and line), 2 when the
// script cannot be read or parsed.
// With checkScreens, every screen the script reaches is checked (see sdl::ScreenCheck) against
// the intended overlaps of <data>/layout/intended_overlaps.json, with the toasts and panel parts
// of <data>/layout/screen_rules.json.
int runScript(const SessionOptions& options, const std::string& scriptPath,
              bool checkScreens = false);

}  // namespace caseroll
