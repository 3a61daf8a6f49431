#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/media/picture.hpp"
#include "platform/scene/element.hpp"
#include "platform/util/text_map.hpp"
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

// The small pictures by name: with duplicate names the last one wins, and a name with no
// picture is still drawn from the "Sprites/" folder.
class CardPictures {
public:
    explicit CardPictures(const PictureSet& sprites);
    Picture of(std::string_view spriteName) const;
    // Every picture of that name, in set order; null when none.
    const std::vector<Picture>* named(std::string_view name) const;

private:
    TextMap<std::vector<Picture>> byName_;
};

}  // namespace caseroll
