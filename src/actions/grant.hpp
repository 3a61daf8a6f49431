#pragma once

#include <string>

namespace caseroll {

class Game;

// What a store order gives, as the store's receipt check says.
struct Granted {
    int coins = 0;
    std::string item;  // the picture name of an item given, empty for none
    bool noAds = false;
    bool pass = false;
};

// Gives what a store order pays for, once: the coins (counted as given by purchases), the item
// kept, the advertising switched off, then one save; the pass starts after the save, whose test
// would end a pass whose moment is not stamped yet. Coins or an item stamp the purchase's
// moment, and purchases worth more coins than the limit ban the player.
void grant(Game& game, const Granted& what);

}  // namespace caseroll
