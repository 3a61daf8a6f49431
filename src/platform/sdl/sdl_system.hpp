#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/util/result.hpp"

namespace caseroll::sdl {

struct SystemOptions {
    // No display: SDL's offscreen video driver, the software renderer and dummy audio.
    bool offscreen = false;
};

// SDL, SDL_ttf and SDL_image for the life of the front end. Create one before any window and
// destroy it after everything that holds SDL objects.
class System {
public:
    static Result<std::unique_ptr<System>> start(const SystemOptions& options);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    bool offscreen() const { return offscreen_; }

private:
    System() = default;
    bool offscreen_ = false;
    bool ttf_ = false;
    bool img_ = false;
};

// The user's preferred locales as SDL reports them, most preferred first ("de_DE", "fr").
std::vector<std::string> preferredLocales();

// True when neither an X11 nor a Wayland display is set in the environment.
bool noDisplay();

}  // namespace caseroll::sdl
