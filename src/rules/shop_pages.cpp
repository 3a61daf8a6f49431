/*
 * Answers whether a shop page lists an id; pages outside the list show nothing, without an error.
 */
#include "rules/shop_pages.hpp"

#include <algorithm>

namespace caseroll {

bool ShopPages::shows(int page, int id) const {
    if (page < 1 || static_cast<std::size_t>(page) > pages.size()) return false;
    const auto& ids = pages[static_cast<std::size_t>(page - 1)];
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace caseroll
