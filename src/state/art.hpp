#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/media/picture.hpp"
#include "platform/util/text_map.hpp"

namespace caseroll {

class Game;
struct GameData;

// The picture sets many screens draw from, loaded once when the game is built.
struct Art {
    PictureSet smokes;                // the rarity glows ("Smokes/")
    PictureSet sprites;               // every item's small picture ("Sprites/")
    std::array<PictureSet, 4> large;  // each case's large pictures (weaps0 .. weaps3)

    // The small pictures of an item by its sprite name; null for a name without one.
    const std::vector<Picture>* spritesNamed(std::string_view name) const {
        auto it = spritesByName.find(name);
        return it == spritesByName.end() ? nullptr : &it->second;
    }
    TextMap<std::vector<Picture>> spritesByName;
};

Art loadArt(const PictureLoader& pictures, const GameData& data);

// The art of the game; every built game has it.
const Art& art(Game& game);

}  // namespace caseroll
