#pragma once

namespace caseroll {

struct Vec2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 1;
    float y = 1;
    float z = 1;
    bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Screen rectangles use reference units with y growing downward.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float left() const { return x; }
    float right() const { return x + w; }
    float top() const { return y; }
    float bottom() const { return y + h; }
    Vec2 centre() const { return {x + w / 2, y + h / 2}; }
    bool contains(Vec2 p) const {
        return w > 0 && h > 0 && p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
};

// An anchored rectangle: anchors are fractions of the parent's rectangle, pos is the pivot's
// offset from the anchor reference point, size is added to the anchored extent.
struct RectSpec {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 pos{};
    Vec2 size{100, 100};
};

}  // namespace caseroll
