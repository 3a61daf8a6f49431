#pragma once

namespace caseroll {

// Game logic advances in steps of this many seconds, however long the frames take to draw.
inline constexpr float kLogicStep = 0.01f;
inline constexpr long long kLogicStepMicros = 10000;

// Frame timing as the controllers see it: the duration of the logic step being run (one
// kLogicStep in every run that goes through Game::advance) and the rate the game asks the
// window for.
class FrameTime {
public:
    float delta() const { return delta_; }
    int targetFps() const { return targetFps_; }
    void setTargetFps(int fps) { targetFps_ = fps; }
    void beginFrame(float delta) {
        delta_ = delta;
        elapsed_ += delta;
        ++frameCount_;
    }
    double elapsed() const { return elapsed_; }
    long long frameCount() const { return frameCount_; }

private:
    float delta_ = 0.01f;
    int targetFps_ = 60;
    double elapsed_ = 0;
    long long frameCount_ = 0;
};

}  // namespace caseroll
