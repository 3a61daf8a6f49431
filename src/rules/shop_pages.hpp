#pragma once

#include <vector>

namespace caseroll {

// Which catalogue ids each page of the shop shows, as data/shop.json lists them.
struct ShopPages {
    std::vector<std::vector<int>> pages;

    // Whether page `page` (counted from 1) shows catalogue id `id`.
    bool shows(int page, int id) const;
};

}  // namespace caseroll
