/*
 * Loads the shared picture sets into one Art, which screens then read through art().
 */
#include "state/art.hpp"

#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

Art loadArt(const PictureLoader& pictures, const GameData& data) {
    Art a;
    a.smokes = pictures.loadFolder("Smokes/");
    a.sprites = pictures.loadFolder("Sprites/");
    for (const Picture& p : a.sprites) a.spritesByName[p.name].push_back(p);
    // Stops at the shorter of the two, so cases beyond the array get no large pictures.
    for (std::size_t i = 0; i < a.large.size() && i < data.cases.size(); ++i)
        a.large[i] = largePictures(data.cases[i]);
    return a;
}

const Art& art(Game& game) {
    return *game.part<Art>();
}

}  // namespace caseroll
