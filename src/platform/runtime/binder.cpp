/*
 * Fills a controller's fields from a JSON object keyed by field name. Each method looks its field
 * up with find() and, depending on the kind of field, falls back to a default made from the name,
 * leaves the field as it was, or reports through fail(). Element names pass through resolve(),
 * which searches near the controller before the whole scene. Errors are collected rather than
 * thrown, so one bad binding does not stop the next from being tried.
 */
#include "platform/runtime/binder.hpp"

#include <nlohmann/json.hpp>

#include "platform/runtime/controller.hpp"
#include "platform/runtime/game_event.hpp"
#include "platform/scene/scene.hpp"

namespace caseroll {

namespace {

// Depth first, in document order, and never top itself. An explicit stack replaces recursion;
// children go on in reverse so that the first child comes off first.
Element* findBelow(Element& top, std::string_view name) {
    std::vector<Element*> stack{&top};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (e != &top && e->name() == name) return e;
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

}  // namespace

Binder::Binder(Controller& c, const nlohmann::json* bindings, std::vector<std::string>& errors)
    : c_(c), bindings_(bindings), errors_(errors) {}

// With no bindings, or bindings that are not an object, every field counts as absent and gets its
// fallback.
const nlohmann::json* Binder::find(std::string_view field) const {
    if (!bindings_ || !bindings_->is_object()) return nullptr;
    auto it = bindings_->find(field);
    return it == bindings_->end() ? nullptr : &*it;
}

void Binder::fail(std::string_view field, const std::string& why) {
    errors_.push_back(std::string(c_.className()) + " on '" + c_.element().name() +
                      "': " + std::string(field) + ": " + why);
}

// "./a/b" is a path from the controller's own element and "." is that element. Any other name is
// looked for below it first, so that several copies of a panel each find their own parts, and only
// then in the whole scene.
Element* Binder::resolve(const std::string& target) {
    Element& own = c_.element();
    // Returns even when the path leads nowhere: a "./" target never falls back to a search by
    // name.
    if (target.rfind("./", 0) == 0) return own.findPath(std::string_view(target).substr(2));
    if (target == ".") return &own;
    if (Element* below = findBelow(own, target)) return below;
    return own.scene().findByName(target);
}

void Binder::ref(std::string_view field, ElementRef& out) {
    const auto* j = find(field);
    // Without a text binding the field's own name is the target, so a field named like its element
    // needs no entry.
    const std::string target = j && j->is_string() ? j->get<std::string>() : std::string(field);
    Element* e = resolve(target);
    if (!e) return fail(field, "no element '" + target + "'");
    out = ElementRef(e);
}

// Like ref(), but an element that is not found leaves out unchanged and reports nothing.
void Binder::optionalRef(std::string_view field, ElementRef& out) {
    const auto* j = find(field);
    const std::string target = j && j->is_string() ? j->get<std::string>() : std::string(field);
    if (Element* e = resolve(target)) out = ElementRef(e);
}

void Binder::refs(std::string_view field, std::vector<ElementRef>& out) {
    out.clear();
    const auto* j = find(field);
    if (!j || !j->is_array()) return fail(field, "needs a list of element names");
    for (const auto& item : *j) {
        const std::string target = item.is_string() ? item.get<std::string>() : std::string();
        Element* e = resolve(target);
        // Stops at the first missing element; those found before it stay in the list.
        if (!e) return fail(field, "no element '" + target + "'");
        out.emplace_back(e);
    }
}

void Binder::optionalRefs(std::string_view field, std::vector<ElementRef>& out) {
    out.clear();
    // Only an absent binding is silent. One that is present must be a valid list, or refs()
    // reports it.
    if (find(field)) refs(field, out);
}

void Binder::picture(std::string_view field, Picture& out) {
    const auto* j = find(field);
    // A field "coin" without a text binding gets the key "UI/coin" and so the name "coin". Whether
    // such a picture exists is not checked here.
    const std::string key =
        j && j->is_string() ? j->get<std::string>() : "UI/" + std::string(field);
    out = Picture::fromKey(key);
}

void Binder::clip(std::string_view field, AudioClip& out) {
    const auto* j = find(field);
    out.key = j && j->is_string() ? j->get<std::string>() : "Sounds/" + std::string(field);
}

void Binder::clips(std::string_view field, std::vector<AudioClip>& out) {
    out.clear();
    const auto* j = find(field);
    if (!j || !j->is_array()) return fail(field, "needs a list of sound names");
    // An item that is not a text becomes an empty clip, so the later clips keep their positions.
    for (const auto& item : *j)
        out.push_back(AudioClip{item.is_string() ? item.get<std::string>() : ""});
}

// A missing or mistyped value leaves out as it was, without an error. 2.5 or "3" is not taken for
// an int, while the float version also accepts whole numbers.
void Binder::value(std::string_view field, int& out) {
    if (const auto* j = find(field); j && j->is_number_integer()) out = j->get<int>();
}

void Binder::value(std::string_view field, float& out) {
    if (const auto* j = find(field); j && j->is_number()) out = j->get<float>();
}

void Binder::value(std::string_view field, std::string& out) {
    if (const auto* j = find(field); j && j->is_string()) out = j->get<std::string>();
}

void Binder::value(std::string_view field, Vec2& out) {
    if (const auto* j = find(field); j && j->is_array() && j->size() == 2)
        out = Vec2{(*j)[0].get<float>(), (*j)[1].get<float>()};
}

// Earlier listeners are dropped first, so an absent binding means none. A bad entry ends the
// reading but keeps the listeners before it; an arg that is missing or not a text becomes an empty
// one.
void Binder::event(std::string_view field, GameEvent& out) {
    out.listeners.clear();
    const auto* j = find(field);
    if (!j) return;
    if (!j->is_array()) return fail(field, "needs a list of listeners");
    for (const auto& item : *j) {
        if (!item.is_object() || !item.contains("op") || !item["op"].is_string())
            return fail(field, "a listener needs an \"op\" text");
        const auto arg = item.find("arg");
        out.listeners.push_back(
            {item["op"].get<std::string>(),
             arg != item.end() && arg->is_string() ? arg->get<std::string>() : std::string()});
    }
}

}  // namespace caseroll
