/*
 * Keeps granted order ids in a set and those still to be saved in a list.
 */
#include "net/orders.hpp"

#include <algorithm>

#include "platform/runtime/game.hpp"

namespace caseroll {

void Orders::grant(const std::string& order) {
    granted_.insert(order);
    unsaved_.push_back(order);
}

void Orders::saved(const std::vector<std::string>& orders) {
    std::erase_if(unsaved_, [&](const std::string& id) {
        return std::find(orders.begin(), orders.end(), id) != orders.end();
    });
}

void Orders::adopt(const std::vector<std::string>& orders) {
    // insert() tells whether the id was new, so an order already granted is not listed again.
    for (const auto& id : orders)
        if (granted_.insert(id).second) unsaved_.push_back(id);
}

void Orders::dropped(const std::vector<std::string>& orders) {
    saved(orders);
    // Unlike after saved(), the order can be granted again.
    for (const auto& id : orders) granted_.erase(id);
}

Orders& orders(Game& game) {
    return *game.part<Orders>();
}

}  // namespace caseroll
