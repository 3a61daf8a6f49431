#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace caseroll {

// A change that listeners learn of. Each connection lives as long as its owner's lifetime
// token (a controller's lifetime()): a listener that is gone is never called and is dropped
// at the next emit, so neither side has to outlive the other.
template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    void connect(std::weak_ptr<void> owner, Handler handler) {
        connections_.push_back({std::move(owner), std::move(handler)});
    }

    // Calls every live listener in the order they connected. A listener may connect others or
    // emit again; those see the list as it was when this emit began.
    void emit(Args... args) {
        std::erase_if(connections_, [](const Connection& c) { return c.owner.expired(); });
        const std::vector<Connection> now = connections_;
        for (const Connection& c : now)
            if (!c.owner.expired()) c.handler(args...);
    }

    std::size_t listeners() const {
        return static_cast<std::size_t>(
            std::count_if(connections_.begin(), connections_.end(),
                          [](const Connection& c) { return !c.owner.expired(); }));
    }

private:
    struct Connection {
        std::weak_ptr<void> owner;
        Handler handler;
    };
    std::vector<Connection> connections_;
};

}  // namespace caseroll
