#pragma once

#include <string_view>

#include "platform/scene/element.hpp"

namespace caseroll {

class Game;

// Shows a rarity's name, in the player's language, in its colour on a label; an unknown type
// leaves the label empty.
void showRarity(Game& game, const ElementRef& label, std::string_view type);

}  // namespace caseroll
