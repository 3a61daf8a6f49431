#pragma once

namespace caseroll {

// Frame timing as the controllers see it: the duration of the frame being run and the rate
// the game asks the window for.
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
