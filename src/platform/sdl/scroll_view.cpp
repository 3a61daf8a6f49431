#include "platform/sdl/scroll_view.hpp"

#include <algorithm>

#include "platform/scene/scene.hpp"

namespace caseroll::sdl {

namespace {

void grow(Rect& acc, const Rect& r) {
    if (r.w <= 0 && r.h <= 0) return;
    const float l = std::min(acc.left(), r.left()), t = std::min(acc.top(), r.top());
    const float rr = std::max(acc.right(), r.right()), b = std::max(acc.bottom(), r.bottom());
    acc = {l, t, rr - l, b - t};
}

void collect(const Element& e, Rect& acc) {
    for (const auto& c : e.children()) {
        if (!c->visible() || c->isTemplate()) continue;
        grow(acc, c->worldRect());
        collect(*c, acc);
    }
}

// The shift along one axis that keeps [lo, hi] covering the view's [viewLo, viewHi]; content
// shorter than the view stays at the view's start.
float clampShift(float shift, float lo, float hi, float viewLo, float viewHi) {
    if (hi - lo <= viewHi - viewLo) return viewLo - lo;
    return std::clamp(shift, viewHi - hi, viewLo - lo);
}

}  // namespace

Rect contentExtent(const Element& content) {
    Rect acc = content.worldRect();
    collect(content, acc);
    return acc;
}

Vec2 scrollBy(Element& view, Vec2 delta) {
    if (!view.scroll || view.childCount() == 0) return {};
    view.scene().updateLayout();
    Element& content = *view.child(0);
    const Rect v = view.worldRect();
    const Rect c = contentExtent(content);
    Vec2 moved{};
    if (view.scroll->horizontal)
        moved.x = clampShift(delta.x, c.left(), c.right(), v.left(), v.right());
    if (view.scroll->vertical)
        moved.y = clampShift(delta.y, c.top(), c.bottom(), v.top(), v.bottom());
    if (moved.x == 0 && moved.y == 0) return {};
    // Positions are in the parent's unscaled units.
    const Vec2 s = view.worldScale();
    content.moveBy({s.x != 0 ? moved.x / s.x : 0, s.y != 0 ? moved.y / s.y : 0});
    return moved;
}

}  // namespace caseroll::sdl
