#pragma once

#include <string>

#include "platform/util/result.hpp"

namespace caseroll {

// The secret that signs this device in to the game services as the same player every launch.
// It is made once from the system's random source and kept in `path`, readable by the owner
// only; a file left readable by others is narrowed to the owner again.
//
// A file that holds no secret (truncated, garbled, empty) is set aside beside it, under a name
// no other file has, and is an error: its player still lives on the server. While a file set
// aside is there and `path` is not, no new secret is made unless `newPlayer` says so.
Result<std::string> loadOrMakeDeviceCredential(const std::string& path, bool newPlayer = false);

// The newest credential set aside from `path`; empty when there is none.
std::string setAsideCredential(const std::string& path);

// Writes bytes to `path` through a temporary file in the same folder and a rename, so a crash
// never leaves half a file behind.
Status writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace caseroll
