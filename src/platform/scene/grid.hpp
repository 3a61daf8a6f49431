#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/scene/element.hpp"

namespace caseroll {

// A list element's grid, or the default grid when it has none: lists that make cards only for
// the rows in view find those rows from it.
inline GridLayout gridOf(const Element& list) {
    return list.grid ? *list.grid : GridLayout{};
}

inline std::size_t columnsOf(const Element& list) {
    return static_cast<std::size_t>(std::max(1, gridOf(list).columns));
}

// The distance from one row's top to the next one's.
inline float rowHeightOf(const Element& list) {
    const GridLayout g = gridOf(list);
    return g.cell.y + g.spacing.y;
}

}  // namespace caseroll
