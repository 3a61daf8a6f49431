#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace caseroll::sdl {

// Keeps a loop at a target rate: measures the real time of each frame and sleeps the rest.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Longest frame handed to the game: after a stall the game steps once, not in a leap.
    static constexpr float kMaxDelta = 0.1f;

    // Seconds since the previous call (clamped), to pass to Game::frame; the first frame
    // counts as one frame at the target rate.
    float beginFrame(int fps) {
        const auto now = Clock::now();
        const float first = fps > 0 ? 1.0f / static_cast<float>(fps) : 0.0f;
        const float dt = started_ ? std::chrono::duration<float>(now - frameStart_).count() : first;
        started_ = true;
        frameStart_ = now;
        return std::clamp(dt, 0.0f, kMaxDelta);
    }

    // Sleeps until a frame of 1/fps has passed since beginFrame.
    void endFrame(int fps) const {
        if (fps <= 0) return;
        const auto due = frameStart_ + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(1.0 / fps));
        std::this_thread::sleep_until(due);
    }

private:
    Clock::time_point frameStart_{};
    bool started_ = false;
};

}  // namespace caseroll::sdl
