#pragma once

#include "rules/cell_odds.hpp"
#include "rules/roll_seed.hpp"

namespace caseroll {

// One strip cell's draws: the class draw a in [0, kDraws) and the picture draw k in the
// class's part of the case's pool.
struct CellDraw {
    int a = 0, k = 0;
};

inline CellDraw drawCell(fair::Stream& stream, int caseNumber) {
    CellDraw d;
    d.a = stream.below(cellodds::kDraws);
    d.k = stream.below(cellodds::kPoolDraw[caseNumber][cellodds::classOfDraw(d.a)]);
    return d;
}

// A seeded opening's drop is its first-drawn cell (case 0 to 3).
inline CellDraw dropDraw(const fair::Bytes32& rollSeed, int caseNumber) {
    fair::Stream stream(rollSeed);
    return drawCell(stream, caseNumber);
}

}  // namespace caseroll
