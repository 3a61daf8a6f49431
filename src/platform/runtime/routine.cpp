#include "platform/runtime/routine.hpp"

#include "platform/time/frame_time.hpp"

namespace caseroll {

WaitUntil waitSeconds(const FrameTime& time, float seconds) {
    return WaitUntil{[&time, left = seconds]() mutable {
        left -= time.delta();
        return left <= 1e-5f;  // absorbs float drift of summed frame times
    }};
}

}  // namespace caseroll
