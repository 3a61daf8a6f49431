#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace caseroll {

// The strip's motion, shared by the per-step updates and the plan made at a roll's start, so
// both compute the same floats in the same order.
namespace roll {

inline constexpr float kStartSpeed = -25;

inline float moveTowards(float from, float to, float maxStep) {
    if (std::abs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}
// The speed after one step of slowing down.
inline float slowDown(float speed, float velocity, float dt) {
    return moveTowards(speed, 0, velocity * dt);
}
// The nudge that moves a strip resting on a gap toward the next cell.
inline float creep(float velocity, float dt) {
    return moveTowards(0, kStartSpeed, velocity * dt);
}
// How far the strip moves in one step at that speed, in its own coordinates.
inline float stepDistance(float speed, float dt) {
    return speed * 100.0f * dt;
}

}  // namespace roll

// Where a roll comes to rest, known when it starts: at the fixed logic step the motion
// depends only on the deceleration drawn for it and the cell under the centre only on the
// strip's cells.
struct RollPlan {
    int cell = -1;     // the winning cell's position in the strip; -1 when it rests on none
    long steps = 0;    // logic steps from the roll's first update to its first stopped one
    float stripX = 0;  // the strip's position on that step
};

// The cells of a rolling strip's row: all of one size, placed one after another from the
// row's padding, as the row layout places them.
struct StripRow {
    float padding = 0, spacing = 0;
    float cellWidth = 0, cellPivotX = 0, cellPosX = 0;
};

// The cell of the first `cells` whose span holds screen x `at` while the strip's left edge is
// at screen x `left` with world scale `scale`; -1 when none does. The arithmetic is the row
// layout's and the centre test's, step for step, so it finds the cell they would.
inline int cellUnder(const StripRow& row, int cells, float left, float scale, float at) {
    float cursor = row.padding;
    for (int i = 0; i < cells; ++i) {
        const float l = cursor + row.cellPosX;
        const float pivot = l + row.cellPivotX * row.cellWidth;
        const float sl = pivot - row.cellPivotX * row.cellWidth;
        const float x = left + sl * scale, w = row.cellWidth * scale;
        if (w > 0 && at >= x && at < x + w) return i;
        if (scale > 0 && x >= at) return -1;
        cursor += row.cellWidth + row.spacing;
    }
    return -1;
}

// The drop of an opening and what it changes, as the outbox keeps it from the first frame of
// the roll until keep or sell is saved.
struct PendingOpening {
    int caseNumber = 0;
    std::string sprite, rarity, name;
    bool stattrack = false;
    int sellcost = 0;
    int cases = 0;  // "CaseCount" with this opening counted
    int exp = 0;    // "Exp" before the drop's experience
    // The roll seed's nonce, client seed and commitment when the roll was seeded, so an
    // opening offered again after a quit stays checkable.
    std::optional<std::uint64_t> nonce;
    std::string clientSeed, seedHash;
    // What the roll cost, for the history of an opening offered again; 0 in outboxes of
    // earlier builds.
    long long paid = 0;
    // The opening's history id, the same however often it is offered again: the history
    // holds it once. Empty in outboxes of earlier builds.
    std::string historyId;
    bool operator==(const PendingOpening&) const = default;
};

}  // namespace caseroll
