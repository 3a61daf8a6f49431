/*
 * Fills an owned item's card from its record and finds small pictures by name. CardFace::of
 * gathers the labels by path and show writes them, leaving the sale line to showSale.
 */
#include "cards/card_face.hpp"

#include "rules/item_value.hpp"
#include "state/messages.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::string_view kStatTrack = "StatTrack*";

}  // namespace

CardFace CardFace::of(Element& card) {
    auto at = [&](std::string_view name) { return ElementRef(card.findPath(name)); };
    return {at("itemImage"), at("pricerow/itemPrice"), at("itemStat"),
            at("itemSale"),  at("itemName"),           at("itemRarity")};
}

void CardFace::show(Game& game, const InvWeapon& item, const Picture& picture) const {
    itemPrice.setText(std::to_string(item.knifePrice));
    showSale(game, saleValue(item.knifePrice));
    itemName.setText(item.weapName);
    showRarity(game, itemRarity, item.type);
    itemImage.setPicture(picture);
    // The empty text clears the mark of an earlier item when a card is filled again.
    itemStat.setText(item.stattrack ? kStatTrack : std::string_view());
}

void CardFace::showSale(Game& game, int coins) const {
    itemSale.setText(text(game, msg::SellsFor) + std::to_string(coins));
}

Picture CardPictures::of(std::string_view spriteName) const {
    const auto* pictures = named(spriteName);
    // named gives null rather than an empty list when nothing matches, so back() has an element.
    if (pictures) return pictures->back();
    return Picture{std::string(spriteName), "Sprites/" + std::string(spriteName)};
}

}  // namespace caseroll
