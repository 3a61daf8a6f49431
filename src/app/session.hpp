#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/game.hpp"
#include "platform/sdl/display.hpp"
#include "platform/sdl/event_pump.hpp"
#include "platform/sdl/input_router.hpp"
#include "platform/sdl/screen.hpp"
#include "platform/sdl/sdl_system.hpp"

namespace caseroll {

struct SessionOptions {
    std::string dataDir;
    std::string assetDir;
    // SDL's offscreen driver, the software renderer and dummy audio.
    bool offscreen = false;
    // A scripted run: services for scripts (memory store, seeded random).
    bool scripted = false;
    std::uint64_t seed = 0;
    // False: a scripted run whose requests and sign-in are answered locally, with no server.
    bool server = true;
    // The backend's base address when not the one of the settings.
    std::string backend;
    // The chat server's port when not the one of the settings; 0: the settings'.
    int chatPort = 0;
    // The system language the run reports, as a stored name ("German"); empty: the real one.
    std::string language;
    sdl::DisplayOptions display;
};

// A game in a window: SDL, the screen, the game and its input, torn down in the reverse order.
class Session {
public:
    static Result<std::unique_ptr<Session>> start(const SessionOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Game& game() { return *game_; }
    sdl::Screen& screen() { return *screen_; }
    sdl::InputRouter& input() { return *input_; }

    // Handles window events, advances the game's logic by dt seconds of real time (in fixed
    // steps) and draws the frame once (unless `draw` is false). False once the window is
    // closed or the game has asked to quit.
    bool frame(float dt, bool draw = true);
    // Ends the run: lets the last saves reach the server (see waitForSaves), running paced
    // frames meanwhile, drawn when `draw`. Costs nothing when no save waits.
    void finish(bool draw);
    // Saves the frame at the reference resolution; with an element name, only its subtree.
    // With `crop`, the picture is cut to that element's rectangle.
    Status screenshot(const std::string& pngPath, const std::string& only = {}, bool crop = false);

private:
    Session() = default;
    bool quitAsked();

    std::unique_ptr<sdl::System> system_;
    std::unique_ptr<sdl::Screen> screen_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<sdl::InputRouter> input_;
    sdl::EventPump pump_;
    bool finished_ = false;
};

}  // namespace caseroll
