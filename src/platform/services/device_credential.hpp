#pragma once

#include <string>

#include "platform/util/result.hpp"

namespace caseroll {

// The secret that signs this device in to the game services as the same player every launch.
// It is made once from the system's random source and kept in `path`, readable by the owner
// only; a file left readable by others is narrowed to the owner again.
Result<std::string> loadOrMakeDeviceCredential(const std::string& path);

// Writes bytes to `path` through a temporary file in the same folder and a rename, so a crash
// never leaves half a file behind.
Status writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace caseroll
