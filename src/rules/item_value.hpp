#pragma once

#include <concepts>

namespace caseroll {

// What an item is worth, from its catalogue price: a StatTrack item counts double.
constexpr int itemValue(int price, bool stattrack) {
    return stattrack ? price * 2 : price;
}

// What selling an item pays: half of what it is worth, rounded down. The server sums it over
// whole histories, so it keeps the width it is given.
template <std::integral T>
constexpr T saleValue(T value) {
    return value / 2;
}

}  // namespace caseroll
