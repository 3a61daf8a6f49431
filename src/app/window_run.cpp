/*
 * Starts a session and runs paced frames until one reports the end, then lets the session finish;
 * a failed start prints its error and returns 1.
 */
#include "app/window_run.hpp"

#include <cstdio>

#include "platform/sdl/frame_pacer.hpp"

namespace caseroll {

int runWindow(const SessionOptions& options) {
    auto session = Session::start(options);
    if (!session) {
        std::fprintf(stderr, "caseroll: %s\n", session.error().c_str());
        return 1;
    }
    Game& game = (*session)->game();
    sdl::FramePacer pacer;
    for (;;) {
        // Read again for each frame, so a changed target applies at once.
        const int fps = game.time().targetFps();
        const float dt = pacer.beginFrame(fps);
        if (!(*session)->frame(dt)) break;
        pacer.endFrame(fps);
    }
    (*session)->finish(true);
    return 0;
}

}  // namespace caseroll
