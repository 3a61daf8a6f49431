#pragma once

#include <cstddef>
#include <memory>

#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/save_data.hpp"

namespace caseroll::bench {

// The game's data, loaded once per benchmark program.
std::shared_ptr<const GameData> gameData();

// A game built headless with the catalogue's small pictures (no generated art needed), its
// first frame run.
std::unique_ptr<Game> startedGame();

// A record owning n items, taken from the catalogue in turn.
SaveData recordWithItems(std::size_t n);

// A started game whose inventory holds n items, loaded as the backend fetch would.
std::unique_ptr<Game> gameWithItems(std::size_t n);

}  // namespace caseroll::bench
