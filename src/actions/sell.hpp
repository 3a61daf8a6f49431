#pragma once

#include <cstddef>
#include <optional>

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

}  // namespace caseroll
