#pragma once

#include <string>

#include "app/session.hpp"

namespace caseroll {

// Runs the input script at scriptPath in a session. Returns the process exit status: 0 when
// every command ran, 1 when one failed (the message names the file and line), 2 when the
// script cannot be read or parsed.
int runScript(const SessionOptions& options, const std::string& scriptPath);

}  // namespace caseroll
