#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/game.hpp"
#include "platform/util/result.hpp"

namespace caseroll {

// The player's data folder: $XDG_DATA_HOME/caseroll, else ~/.local/share/caseroll.
std::string userDataDir();

// Services of a played window run: the SQLite store in the data folder, the system clock, a
// random seed from the machine, the desktop device and SDL_mixer audio.
Result<Services> windowServices(const std::string& assetDir, const std::string& appVersion);

// Services of a scripted run: a store in memory, a seeded random, a device that only records
// (a script opens no links and deletes no files) and SDL_mixer audio.
Services scriptServices(const std::string& assetDir, std::uint64_t seed);

}  // namespace caseroll
