/*
 * Drives one inventory card: it is filled from an owned item, answers the card's controls and asks
 * for the sale. The card reaches the shared sell window through the places taken from the
 * inventory list at awake, and keeps the item's position for the moment of selling. The sale
 * itself is a free function that also tells the player and resets the paging.
 */
#include "inventory/holder_item.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "actions/sell.hpp"
#include "cards/card_face.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/save_weapon.hpp"
#include "inventory/sell_window.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

std::string lowerCase(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char. It works byte by byte, so multi-byte letters are not folded as
    // letters.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void HolderItem::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"itemImage", &itemImage},
                              {"itemPrice", &itemPrice},
                              {"itemStat", &itemStat},
                              {"itemName", &itemName},
                              {"itemRarity", &itemRarity}})
        b.ref(field, *ref);
    b.optionalRef("itemSale", itemSale);
}

void HolderItem::awake() {
    if (const SaveWeapon* list = game().slot<SaveWeapon>().get()) places_ = list->places;
    sellbutton = places_.sellWindow;
    // A change of language rewrites the sale line alone, from the price kept by fill.
    languageSwitch(game()).changed.connect(lifetime(), [this] { writeSale(); });
}

CardFace HolderItem::face() const {
    return {itemImage, itemPrice, itemStat, itemSale, itemName, itemRarity};
}

void HolderItem::writeSale() {
    // A negative price writes nothing.
    if (salePrice_ >= 0) face().showSale(game(), salePrice_);
}

void HolderItem::start() {
    Game& g = game();
    g.slot<HolderItem>().set(this);
    const std::string picture = itemImage && itemImage->image ? itemImage->image->picture.name : "";
    if (const Knifes* entry = catalogueBySprite(g.data().catalogue, picture))
        OldID = entry->knifeID;
}

bool HolderItem::invoke(std::string_view op, std::string_view arg) {
    // An argument addresses one card by its element id; a card with another id answers false. An
    // empty argument is accepted by whichever card receives it.
    if (!arg.empty() && arg != std::to_string(element().id())) return false;
    if (op == "ViewBuy")
        ViewBuy();
    else if (op == "CancelBuy")
        CancelBuy();
    else if (op == "SellWeap")
        SellWeap();
    else if (op == "SellAndClose")
        return window() && window()->sellAndClose();
    else if (op == "Destroy")
        Destroy();
    else
        return false;
    return true;
}

// Takes over the item's data and redraws the card. itemID becomes the item's inventory position,
// which SellWeap later uses, so the card must be filled again once positions shift.
void HolderItem::fill(const InvWeapon& item, const Picture& picture) {
    element().setTag(item.type);
    element().show();
    weapName = item.weapName;
    itemID = item.knifeID;
    stattrack = item.stattrack;
    SpriteName = item.SpriteName;
    salePrice_ = saleValue(item.knifePrice);
    face().show(game(), item, picture);
    describe(shown_, item, picture);
    searchName_ = lowerCase(weapName);
}

// Packs everything the card shows into a fixed buffer. Each part ends in a zero byte, so "ab" with
// "c" differs from "a" with "bc". If a part does not fit, fits stays false and the bytes hold only
// the parts before it.
void HolderItem::describe(CardLook& out, const InvWeapon& item, const Picture& picture) {
    out.size = 0;
    out.fits = false;
    auto put = [&](std::string_view part) {
        // The extra 1 is for the closing zero. Size never passes kCapacity, so the subtraction
        // cannot wrap.
        if (part.size() + 1 > CardLook::kCapacity - out.size) return false;
        std::memcpy(out.bytes.data() + out.size, part.data(), part.size());
        out.size += part.size();
        out.bytes[out.size++] = '\0';
        return true;
    };
    // Sixteen characters are enough: the longest 32-bit value, -2147483648, takes 11.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, item.knifePrice).ptr;
    // The picture's name is enough: every card picture comes from the one "Sprites/" set.
    out.fits = put(item.type) && put(item.weapName) && put(item.SpriteName) && put(picture.name) &&
               put(std::string_view(digits, static_cast<std::size_t>(end - digits))) &&
               put(item.stattrack ? "S" : "-");
}

SellWindow* HolderItem::window() const {
    Element* e = places_.sellWindow.get();
    return e ? e->component<SellWindow>() : nullptr;
}

void HolderItem::closeSellWindow() {
    // The window is shared, so a card closes it only if it was the one that opened it.
    if (SellWindow* w = window(); w && w->openedBy(element())) w->close();
}

void HolderItem::ViewBuy() {
    Game& g = game();
    notices(g).play(Cue::Click);
    if (SellWindow* w = window()) w->open(*this, places_);
}

void HolderItem::CancelBuy() {
    if (SellWindow* w = window()) w->close();
    notices(game()).play(Cue::Click);
}

void HolderItem::SellWeap() {
    // The test keeps a negative position from turning into a huge unsigned one.
    if (itemID >= 0) sellFromInventory(game(), static_cast<std::size_t>(itemID));
}

void HolderItem::Destroy() {
    game().scene().remove(element());
}

// Sells the item at this inventory place and returns whether a sale was made. The message needs
// the sale's result, but the paging reset runs either way.
bool sellFromInventory(Game& g, std::size_t place) {
    const auto sale = sell(g, place);
    if (sale) {
        notices(g).tell(sale->item.weapName + text(g, "item_sold") + std::to_string(sale->coins));
        g.log().write(std::to_string(playerState(g).exp()));
    }
    // The sale removed the item's card along with it.
    notices(g).adMoment();
    notices(g).play(Cue::Error);
    // Paging goes back to the first page, where there is nothing to the left. With 21 cards in the
    // list the right button is shown; with 20 this step leaves it as it is.
    if (InventoryManager* pages = g.slot<InventoryManager>().get()) {
        pages->firstPage();
        pages->ChangePage();
        pages->leftb.hide();
        const SaveWeapon* list = g.slot<SaveWeapon>().get();
        if (list && list->itemHolderList.size() > 20) pages->rightb.show();
    }
    return sale.has_value();
}

}  // namespace caseroll
