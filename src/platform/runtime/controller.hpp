#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/routine.hpp"
#include "platform/scene/components.hpp"
#include "platform/scene/element.hpp"

namespace caseroll {

class Game;
class Binder;

// A game controller: a component with a lifecycle (awake at creation, start before its first
// update, update every frame, quit when the game ends), element references bound by the scene
// data, operations that controls call by name and named routines.
class Controller : public Component {
public:
    Controller() = default;
    // A copy is a new controller: it gets its own lifetime and is bound and started afresh.
    Controller(const Controller& o) : Component(), game_(o.game_), bindings_(o.bindings_) {}
    Controller& operator=(const Controller&) = delete;

    // The design's class name, used by controls ("casechoose.podtv").
    virtual std::string_view className() const = 0;
    virtual void declare(Binder&) {}
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    // False when update does nothing: the frame then passes over this controller, which
    // matters with thousands of inventory cards.
    virtual bool updatesEachFrame() const { return true; }
    virtual void quit() {}
    // Runs operation op with its argument text; false when this controller has no such op.
    virtual bool invoke(std::string_view op, std::string_view arg) {
        (void)op;
        (void)arg;
        return false;
    }
    // Makes the routine of that name, or nothing when there is none.
    virtual std::optional<Routine> makeRoutine(std::string_view name) {
        (void)name;
        return std::nullopt;
    }
    // True while something this controller started waits on the server in real time before
    // the game goes on (an opening's roll seed); bounded by the controller's own time limit.
    // Stepping helpers that fast-forward game time run such a wait out first.
    virtual bool waitingForSeed() const { return false; }

    Game& game() const { return *game_; }
    ElementRef self() const { return ElementRef(&element()); }
    void startRoutine(std::string_view name);
    void stopRoutines(std::string_view name);
    std::weak_ptr<void> lifetime() const { return lifetime_; }
    bool started() const { return started_; }

private:
    friend class Game;
    friend class SceneBuilder;
    Game* game_ = nullptr;
    std::shared_ptr<const nlohmann::json> bindings_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    bool awoken_ = false;
    bool started_ = false;
};

template <typename Derived>
class ControllerOf : public Controller {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A class that declares no update of its own names Controller's.
    bool updatesEachFrame() const override {
        return !std::is_same_v<decltype(&Derived::update), void (Controller::*)()>;
    }
};

// A weak slot for a controller: reads null once the controller is gone.
template <typename T>
class Slot {
public:
    void set(T* c) {
        ptr_ = c;
        alive_ = c ? c->lifetime() : std::weak_ptr<void>();
    }
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> alive_;
};

}  // namespace caseroll
