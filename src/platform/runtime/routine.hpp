#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace caseroll {

class FrameTime;

// A named routine: a coroutine stepped once per frame after the updates. It starts lazily (the
// first step runs in the next routine step) and may wait for the next frame or for a condition
// checked once per frame; timed and request waits are conditions.
class Routine {
public:
    struct promise_type {
        std::function<bool()> resumeWhen;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs one step if the routine's wait condition holds (or it waits for a plain frame).
    void step() {
        if (done()) return;
        auto& cond = h_.promise().resumeWhen;
        if (cond && !cond()) return;
        cond = nullptr;
        h_.resume();
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

// co_await nextFrame(): resume in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) const noexcept {}
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() {
    return {};
}

// co_await waitUntil(pred): from the next frame on, resume in the first step where pred holds.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().resumeWhen = std::move(pred); }
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> pred) {
    return WaitUntil{std::move(pred)};
}

// co_await waitDone(req): from the next frame on, resume once req->done holds; the caller keeps
// req alive. GCC 12 destroys a lambda temporary of a co_await expression twice, so a
// waitUntil lambda that captures a shared_ptr frees the request early; this awaiter holds no
// owning temporary.
template <typename T>
struct WaitDone {
    const T* target;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        const T* t = target;
        h.promise().resumeWhen = [t] { return t->done; };
    }
    void await_resume() const noexcept {}
};
template <typename Ptr>
auto waitDone(const Ptr& p) {
    return WaitDone<std::remove_cvref_t<decltype(*p)>>{&*p};
}

// co_await waitSeconds(time, s): frame durations are summed from the next frame on.
WaitUntil waitSeconds(const FrameTime& time, float seconds);

}  // namespace caseroll
