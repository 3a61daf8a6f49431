#pragma once

namespace caseroll {

// What an item is worth, from its catalogue price: a StatTrack item counts double.
constexpr int itemValue(int price, bool stattrack) {
    return stattrack ? price * 2 : price;
}

// What selling an item pays: half of what it is worth, rounded down.
constexpr int saleValue(int value) {
    return value / 2;
}

}  // namespace caseroll
