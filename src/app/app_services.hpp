#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/game.hpp"
#include "platform/util/result.hpp"
#include "state/game_data.hpp"

namespace caseroll {

// The player's data folder: $XDG_DATA_HOME/caseroll, else ~/.local/share/caseroll.
std::string userDataDir();

// Services of a played window run: the SQLite store in the data folder, the system clock, a
// random seed from the machine, the desktop device, SDL_mixer audio, libcurl, the game
// services of caseroll-server at the settings' backend address and the outbox
// (outbox.json in the data folder).
Result<Services> windowServices(const std::string& assetDir, const Settings& settings);

// Services of a scripted run: a store in memory, a seeded random, a device that only records
// (a script opens no links and deletes no files) and SDL_mixer audio. With `server` it talks
// to the backend as a window run does, outbox included; without, requests and sign-in are
// answered locally (every request with an empty body), so a script needs no server.
Result<Services> scriptServices(const std::string& assetDir, std::uint64_t seed,
                                const Settings& settings, bool server);

}  // namespace caseroll
