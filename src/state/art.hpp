#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/picture.hpp"

namespace caseroll {

class Game;
struct GameData;

// The picture sets many screens draw from, loaded once when the game is built.
struct Art {
    PictureSet smokes;                // the rarity glows ("Smokes/")
    PictureSet sprites;               // every item's small picture ("Sprites/")
    std::array<PictureSet, 4> large;  // each case's large pictures (weaps0 .. weaps3)

    // The small pictures of an item by its sprite name; null for a name without one.
    const std::vector<Picture>* spritesNamed(const std::string& name) const {
        auto it = spritesByName.find(name);
        return it == spritesByName.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::string, std::vector<Picture>> spritesByName;
};

Art loadArt(const PictureLoader& pictures, const GameData& data);

// The art of the game; every built game has it.
const Art& art(Game& game);

}  // namespace caseroll
