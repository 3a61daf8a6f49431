#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/media/picture.hpp"
#include "platform/scene/element.hpp"
#include "state/art.hpp"
#include "state/record.hpp"

namespace caseroll {

class Game;

// What a card of an owned item shows, wherever the list: its picture, value, StatTrack mark,
// sale value, name and rarity. Shared by every list that shows owned items.
struct CardFace {
    ElementRef itemImage, itemPrice, itemStat, itemSale, itemName, itemRarity;

    // The labels of the usual names below a card.
    static CardFace of(Element& card);

    void show(Game& game, const InvWeapon& item, const Picture& picture) const;
    // What selling pays, in the current language.
    void showSale(Game& game, int coins) const;
};

// The small pictures by name, from the game's art: with duplicate names the last one wins, and
// a name with no picture is still drawn from the "Sprites/" folder. The art is the game's and
// outlives every screen that asks.
class CardPictures {
public:
    explicit CardPictures(const Art& art) : art_(&art) {}
    Picture of(std::string_view spriteName) const;
    // Every picture of that name, in set order; null when none.
    const std::vector<Picture>* named(std::string_view name) const {
        return art_->spritesNamed(name);
    }

private:
    const Art* art_;
};

}  // namespace caseroll
