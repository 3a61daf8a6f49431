#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "state/record.hpp"

namespace caseroll {

class Game;

struct Sale {
    InvWeapon item;
    int coins = 0;
};

// Sells the owned item at `place` for what selling pays, with the sale's experience and its
// history entry, then one save. Nothing happens for a place outside the list.
std::optional<Sale> sell(Game& game, std::size_t place);

// A drop sold from its opening's panel before it is owned, for what selling it pays.
struct SoldDrop {
    std::string sprite, name, rarity;
    bool stattrack = false;
    int coins = 0;
    // False for a drop sold before it was presented: the history has no entry for it.
    bool recorded = true;
};

// Sells drops not kept: their coins, a history entry each, then one save. Nothing happens for
// none.
void sellDrops(Game& game, const std::vector<SoldDrop>& drops);

}  // namespace caseroll
