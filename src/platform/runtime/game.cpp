/*
 * Carries controllers through their life: adopt binds, lists and wakes those found in the tree,
 * frame starts and updates them, and its closing sweep drops the dead. The lists do not own
 * controllers, so an entry pairs a raw pointer with a weak lifetime that is tested before the
 * pointer is followed. The scene reports copied subtrees, which go through adopt too, and
 * destroyed elements, whose routines are cancelled. press and invoke turn a control's name or
 * "Class.op" text into a call on a live controller.
 */
#include "platform/runtime/game.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/runtime/binder.hpp"

namespace caseroll {

Game::Game(Services services, std::shared_ptr<const GameData> data, Vec2 screenSize)
    : services_(std::move(services)), data_(std::move(data)), scene_(screenSize) {
    scene_.setObserver(this);
}

Game::~Game() {
    // Routines go while the controllers they may refer to still exist. The observer is detached
    // because scene_ is destroyed after routines_, which elementDestroying would otherwise touch.
    routines_.clear();
    scene_.setObserver(nullptr);
}

void Game::collect(Element& e, std::vector<Controller*>& out, bool skipTemplates) {
    // A template's whole subtree is passed over, so its controllers stay unbound and asleep.
    if (skipTemplates && e.isTemplate()) return;
    for (const auto& comp : e.components())
        if (auto* c = dynamic_cast<Controller*>(comp.get()); c && !c->awoken_) out.push_back(c);
    for (const auto& child : e.children()) collect(*child, out, skipTemplates);
}

// Works in passes over the whole batch: bind, list, then wake, so an awake finds its companions
// already bound and listed. Errors of all controllers are gathered first, and any error returns
// before one is listed or woken.
Status Game::adopt(Element& root, bool skipTemplates) {
    std::vector<Controller*> found;
    collect(root, found, skipTemplates);
    std::vector<std::string> errors;
    for (Controller* c : found) {
        c->game_ = this;
        Binder binder(*c, c->bindings_.get(), errors);
        c->declare(binder);
    }
    if (!errors.empty()) {
        std::string all = "scene binding failed:";
        for (const auto& e : errors) all += "\n  " + e;
        return Error{all};
    }
    for (Controller* c : found) {
        controllers_.push_back({c, c->lifetime()});
        if (c->updatesEachFrame()) updating_.push_back({c, c->lifetime()});
        pendingStart_.push_back({c, c->lifetime()});
    }
    for (Controller* c : found) {
        // Set before the call, so a collect that runs inside awake does not pick this controller
        // again.
        c->awoken_ = true;
        c->awake();
    }
    return Ok{};
}

Status Game::awakeScene() {
    return adopt(scene_.root(), true);
}

void Game::subtreeCopied(Element& root) {
    // A copy placed inside a template is still a template part and is not woken.
    if (root.inTemplate()) return;
    if (auto st = adopt(root, true); !st) log().write(st.error());
}

void Game::elementDestroying(Element& e) {
    // Routines belong to their controller: removing it cancels them.
    for (const auto& comp : e.components()) {
        auto* c = dynamic_cast<Controller*>(comp.get());
        if (!c) continue;
        // Only flagged here: the lists may be in the middle of a loop, and frame sweeps them at
        // its end.
        controllerGone_ = true;
        for (auto& r : routines_)
            if (r.owner == c) r.routine = Routine();
    }
}

void Game::frame(float delta) {
    time_.beginFrame(delta);
    // Requests end here, so routines waiting on them see the answer in this frame's step.
    if (services_.http) services_.http->step();
    if (services_.advertising) services_.advertising->step();
    if (services_.gameServices) services_.gameServices->step();
    if (services_.purchasing) services_.purchasing->step();
    // First-frame steps, including controllers that appear during other first-frame steps.
    while (!pendingStart_.empty()) {
        // Taken out of the member so that start may queue new controllers without disturbing this
        // loop; the outer loop then runs them as the next batch.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& entry : batch) {
            if (entry.alive.expired() || entry.c->started_) continue;
            entry.c->started_ = true;
            entry.c->start();
        }
    }
    // Controllers created during updates get their first update next frame, after start.
    const std::size_t count = updating_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // No copy of the entry: its weak reference would cost two atomic counts per controller
        // per frame. The controller outlives its update, since removal waits for the frame end.
        const Entry& entry = updating_[i];
        if (entry.alive.expired() || !entry.c->started_) continue;
        Controller* c = entry.c;
        c->update();
    }
    // Routines see what the updates changed, and elements queued for removal stay until both are
    // over.
    stepRoutines();
    scene_.flushRemovals();
    if (!controllerGone_) return;
    controllerGone_ = false;
    for (auto* list : {&controllers_, &updating_})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const Entry& e) { return e.alive.expired(); }),
                    list->end());
}

bool Game::waitingForSeed() const {
    for (const auto& entry : controllers_)
        if (!entry.alive.expired() && entry.c->waitingForSeed()) return true;
    return false;
}

int Game::advance(float seconds) {
    // Zero or negative time adds nothing; 0.5 seconds adds 500000. If 2.5 steps are pending, the
    // loop runs two frames and keeps half a step.
    if (seconds > 0) pendingMicros_ += std::llround(static_cast<double>(seconds) * 1e6);
    int steps = 0;
    while (pendingMicros_ >= kLogicStepMicros) {
        pendingMicros_ -= kLogicStepMicros;
        frame(kLogicStep);
        ++steps;
    }
    return steps;
}

void Game::stepRoutines() {
    // Index loop: routines started during this step run in it too.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].alive.expired()) {
            routines_[i].routine = Routine();
            continue;
        }
        // Stepped out of the list, so routines started meanwhile may grow it.
        Routine r = std::move(routines_[i].routine);
        r.step();
        // A routine stopped during its own step is not put back; it is destroyed with r, after it
        // has suspended.
        if (!routines_[i].stopped) routines_[i].routine = std::move(r);
    }
    // An emptied slot counts as done, so this drops stopped and cancelled routines along with
    // finished ones.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RunningRoutine& r) { return r.routine.done(); }),
                    routines_.end());
}

void Game::startRoutine(Controller& owner, std::string_view name) {
    auto made = owner.makeRoutine(name);
    if (!made) {
        log().write("no routine '" + std::string(name) + "' on " + std::string(owner.className()));
        return;
    }
    // Names need not be unique: starting the same one twice runs two routines.
    routines_.push_back({&owner, owner.lifetime(), std::string(name), std::move(*made)});
}

// Slots are emptied, not erased, because a routine may call this while stepRoutines walks the list
// by index.
void Game::stopRoutines(Controller& owner, std::string_view name) {
    for (auto& r : routines_)
        if (r.owner == &owner && r.name == name) {
            r.routine = Routine();
            r.stopped = true;
        }
}

// A routine being stepped has been moved out of its slot, so it does not count itself.
int Game::runningRoutines(std::string_view name) const {
    int n = 0;
    for (const auto& r : routines_)
        if (r.name == name && !r.routine.done() && !r.alive.expired()) ++n;
    return n;
}

void Game::quit() {
    if (quitDone_) return;
    quitDone_ = true;
    // A controller's quit may make others (a kept item's card); only those there were quit,
    // and the list may grow meanwhile.
    const std::size_t count = controllers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since a growing list may move its entries while quit runs.
        const Entry entry = controllers_[i];
        if (!entry.alive.expired()) entry.c->quit();
    }
}

Status Game::press(std::string_view elementName) {
    Element* e = scene_.findShownByName(elementName);
    // The second lookup only serves the error text, telling a hidden control from a missing one.
    if (!e) e = scene_.findByName(elementName);
    if (!e) return Error{"no control named '" + std::string(elementName) + "'"};
    if (!e->shownInHierarchy())
        return Error{"control '" + std::string(elementName) + "' is not shown"};
    if (!e->button) return Error{"'" + std::string(elementName) + "' is not a control"};
    if (!e->button->interactable)
        return Error{"control '" + std::string(elementName) + "' is disabled"};
    // Copied because the operation may change or remove the element that holds the button.
    const Button b = *e->button;
    return invoke(b.op, b.arg, e);
}

Status Game::invoke(std::string_view op, std::string_view arg, Element* from) {
    // Splits at the first dot: "MainMenu.updatever" gives class "MainMenu" and operation
    // "updatever". A controller that returns false does not end the search, which goes on up the
    // parents and then through the list.
    const auto dot = op.find('.');
    if (dot == std::string_view::npos)
        return Error{"operation '" + std::string(op) + "' has no class"};
    const std::string_view cls = op.substr(0, dot), method = op.substr(dot + 1);
    for (Element* e = from; e; e = e->parent())
        for (const auto& comp : e->components())
            if (auto* c = dynamic_cast<Controller*>(comp.get()); c && c->className() == cls)
                if (c->invoke(method, arg)) return Ok{};
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        Entry entry = controllers_[i];
        if (entry.alive.expired() || entry.c->className() != cls) continue;
        if (entry.c->invoke(method, arg)) return Ok{};
    }
    return Error{"unknown operation '" + std::string(op) + "'"};
}

// Needs the game pointer, which adopt sets before it calls declare.
void Controller::startRoutine(std::string_view name) {
    game().startRoutine(*this, name);
}
void Controller::stopRoutines(std::string_view name) {
    game().stopRoutines(*this, name);
}

}  // namespace caseroll
