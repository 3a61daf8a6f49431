#pragma once

#include <memory>
#include <string>

#include "platform/runtime/game.hpp"
#include "platform/runtime/scene_builder.hpp"
#include "state/game_data.hpp"

namespace caseroll {

// Every controller class the scene data may name.
ControllerFactory makeControllerFactory();

// Checks what the roll relies on: four cases whose pools hold the pictures it draws from,
// each known to the catalogue.
Status validateGameData(const GameData& data);

// Builds the scene from the layout and runs the creation steps. The first frame comes with the
// first call of Game::frame.
Result<std::unique_ptr<Game>> buildGame(Services services, std::shared_ptr<const GameData> data,
                                        Vec2 screen = {1920, 1080});

// Services for a run without a window: memory store, system clock, seeded random, the asset
// folder for pictures, recording audio.
Services headlessServices(const std::string& assetDir, std::uint64_t seed, bool echoLog);

}  // namespace caseroll
