#pragma once

#include <algorithm>

#include "platform/scene/geometry.hpp"

namespace caseroll::sdl {

// A uniform scale and an offset: p' = p * scale + offset. Maps reference units to output
// pixels, and composes with the shrink of a pressed button.
struct Mapping {
    float scale = 1;
    Vec2 offset{};

    Vec2 apply(Vec2 p) const { return {p.x * scale + offset.x, p.y * scale + offset.y}; }
    Rect apply(const Rect& r) const {
        const Vec2 tl = apply(Vec2{r.x, r.y});
        return {tl.x, tl.y, r.w * scale, r.h * scale};
    }
    Vec2 invert(Vec2 p) const {
        return scale == 0 ? Vec2{} : Vec2{(p.x - offset.x) / scale, (p.y - offset.y) / scale};
    }
    // This mapping after shrinking (or growing) by s about the reference point c.
    Mapping scaledAbout(Vec2 c, float s) const {
        return {scale * s, {offset.x + scale * c.x * (1 - s), offset.y + scale * c.y * (1 - s)}};
    }
};

// The reference screen fitted whole into the output with bars on the long sides.
inline Mapping letterbox(Vec2 reference, Vec2 output) {
    if (reference.x <= 0 || reference.y <= 0) return {};
    const float s = std::min(output.x / reference.x, output.y / reference.y);
    return {s, {(output.x - reference.x * s) / 2, (output.y - reference.y * s) / 2}};
}

inline Rect intersect(const Rect& a, const Rect& b) {
    const float l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
    const float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, btm - t)};
}

inline bool overlaps(const Rect& a, const Rect& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

}  // namespace caseroll::sdl
