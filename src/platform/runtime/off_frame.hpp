#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace caseroll {

// A job run on a thread of its own, so that a long one does not hold up the frames; a routine
// waits for done() and takes the result on the frame thread. A short job is run at once, where
// a thread would cost more than it saves. Whatever the job reads must outlive this object;
// destroying it waits for the job to end.
template <typename T>
class OffFrame {
public:
    OffFrame(std::function<T()> job, bool shortJob) {
        if (!shortJob) {
            try {
                pending_ = std::async(std::launch::async, job);
                return;
            } catch (const std::system_error&) {
                // No thread to be had: the job runs here instead.
            }
        }
        ready_.emplace(job());
    }
    OffFrame(const OffFrame&) = delete;
    OffFrame& operator=(const OffFrame&) = delete;
    ~OffFrame() {
        if (pending_.valid()) pending_.wait();
    }

    bool done() const {
        return ready_ || (pending_.valid() &&
                          pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    }
    // Once done, and once only.
    T take() {
        if (!ready_) ready_.emplace(pending_.get());
        T out = std::move(*ready_);
        ready_.reset();
        return out;
    }

private:
    std::optional<T> ready_;
    std::future<T> pending_;
};

}  // namespace caseroll
