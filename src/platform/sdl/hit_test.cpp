#include "platform/sdl/hit_test.hpp"

#include "platform/sdl/view_mapping.hpp"

namespace caseroll::sdl {

namespace {

bool clipsChildren(const Element& e) {
    return e.clip || e.scroll.has_value();
}

// Walks in drawing order; whatever matches later is drawn on top of earlier matches.
template <typename Match>
void walk(Element& e, const Rect& clip, Vec2 p, Match& match, Element*& found) {
    if (!e.visible() || e.isTemplate()) return;
    const Rect& r = e.worldRect();
    if (clip.contains(p) && r.contains(p) && match(e)) found = &e;
    if (e.childCount() == 0) return;
    const Rect inner = clipsChildren(e) ? intersect(clip, r) : clip;
    if (!inner.contains(p)) return;
    for (const auto& c : e.children()) walk(*c, inner, p, match, found);
}

template <typename Match>
Element* topmost(Scene& scene, Vec2 p, Match match) {
    scene.updateLayout();
    const Rect screen{0, 0, scene.screenSize().x, scene.screenSize().y};
    Element* found = nullptr;
    for (const auto& c : scene.root().children()) walk(*c, screen, p, match, found);
    return found;
}

}  // namespace

bool takesPointer(const Element& e) {
    return e.button.has_value() || e.input.has_value() || e.dropdown.has_value();
}

Element* pointerTarget(Scene& scene, Vec2 p) {
    return topmost(scene, p, [](const Element& e) { return takesPointer(e); });
}

Element* scrollViewAt(Scene& scene, Vec2 p) {
    // The last scroll view or pointer taker met on top; a scroll view counts only when nothing
    // outside it lies above.
    Element* top = topmost(scene, p, [](const Element& e) { return e.scroll || takesPointer(e); });
    for (Element* e = top; e; e = e->parent())
        if (e->scroll) return e;
    return nullptr;
}

}  // namespace caseroll::sdl
