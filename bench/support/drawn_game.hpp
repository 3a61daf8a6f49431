#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/game.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/sdl_system.hpp"

namespace caseroll::bench {

// The game with SDL's software renderer at 1920 x 1080 under the offscreen driver, with the
// generated art.
struct DrawnGame {
    std::unique_ptr<sdl::System> system;
    std::unique_ptr<sdl::Screen> screen;
    std::unique_ptr<Game> game;

    DrawnGame() = default;
    DrawnGame(DrawnGame&&) = default;
    DrawnGame& operator=(DrawnGame&&) = delete;
    ~DrawnGame() { close(); }

    // The game goes before the screen whose textures it names, the screen before SDL.
    void close();

    // One step of logic and the frame the player sees after it.
    void frame();
};

[[noreturn]] void fail(const std::string& why);

// Built and not yet stepped; the roll draws from `seed`.
DrawnGame startDrawn(std::uint64_t seed = 1);

// The record of n owned items loaded as the backend fetch after signing in would, and the
// frame after it.
void signIn(DrawnGame& d, std::size_t n);

double percentile(std::vector<double> v, double q);

// The program's peak resident memory so far, in MB.
double peakMemoryMb();

}  // namespace caseroll::bench
