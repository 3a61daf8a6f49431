#pragma once

#include "platform/sdl/display.hpp"
#include "platform/sdl/input_router.hpp"

namespace caseroll::sdl {

// Turns SDL's events into pointer and keyboard input for the scene. A finger counts as the
// mouse; only the first finger down is followed.
class EventPump {
public:
    // Handles every pending event; false once the window has been closed.
    bool pump(Display& display, Vec2 reference, InputRouter& input);

private:
    void handle(const SDL_Event& e, Display& display, Vec2 reference, InputRouter& input);
    Vec2 lastPointer_{};
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    bool quit_ = false;
};

}  // namespace caseroll::sdl
