#pragma once

#include <string>

namespace caseroll {

class Game;

// A shop card's item as the purchase dialog offers it.
struct ShopOffer {
    std::string sprite;
    std::string type;
    std::string name;
    int unitPrice = 0;
    bool stattrack = false;
};

enum class Bought { Done, NoCoins };

// Buys `count` units of the offer: the coins taken, its history entry, the items added at the
// unit price with the shop's experience, then one save. Without the coins nothing changes.
Bought buy(Game& game, const ShopOffer& offer, int count);

}  // namespace caseroll
