#pragma once

#include <string_view>

#include "platform/scene/element.hpp"
#include "rules/rarity.hpp"

namespace caseroll {

class Game;

// The colour a rarity's name and filter are drawn in.
inline Color rarityColor(const RarityClass& r) {
    return {r.filterColor.r, r.filterColor.g, r.filterColor.b, r.filterColor.a};
}

// A caption's rarity colour, lightened with white as little as needed to read on the game's
// dark cards and panels: the hue stays the rarity's, pure blue becomes a light blue.
inline constexpr float kCaptionLuminance = 0.4f;
Color captionColor(const RarityClass& r);

// A rarity filter's caption in its colour (black for all items), on its backing in whichever
// shade that colour reads best on: light behind blue and black, dark behind the light colours.
// The colours keep their meaning whatever face the control has.
void showFilterCaption(const ElementRef& label, Color colour);

// Shows a rarity's name, in the player's language, in its caption colour on a label; an
// unknown type leaves the label empty.
void showRarity(Game& game, const ElementRef& label, std::string_view type);

}  // namespace caseroll
