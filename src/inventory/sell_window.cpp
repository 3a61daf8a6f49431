/*
 * Shows one owned item in a window shared by the cards, and sells it on request. Opening copies
 * the item and remembers its place; that place doubles as the sign that the window is open. Each
 * change of the owned items then shifts the place or closes the window, so a sale acts on the item
 * that was shown. The window moves under the inventory screen while open and back to its first
 * parent on closing.
 */
#include "inventory/sell_window.hpp"

#include <algorithm>

#include "actions/sell.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/owned_items.hpp"
#include "state/picture_lookup.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::string_view kStatTrack = "StatTrack*";
// Children of the window that sell: the sell control, the sale value and its coin.
constexpr std::size_t kSaleControls[] = {3, 4, 6};

// Compares what the items hold, not which copy they are, so two identical items count as the same.
bool sameItem(const InvWeapon& a, const InvWeapon& b) {
    return a.type == b.type && a.weapName == b.weapName && a.SpriteName == b.SpriteName &&
           a.knifePrice == b.knifePrice && a.stattrack == b.stattrack;
}

}  // namespace

void SellWindow::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"TempText1", &TempText1},
                              {"TempText2", &TempText2},
                              {"cost", &cost},
                              {"itemim2", &itemim2},
                              {"upsmoke", &upsmoke},
                              {"downsmoke", &downsmoke},
                              {"itemStat2", &itemStat2},
                              {"itemName2", &itemName2},
                              {"itemRarity2", &itemRarity2}})
        b.ref(field, *ref);
}

// The parent is remembered here, before open moves the window elsewhere.
void SellWindow::awake() {
    home_ = ElementRef(element().parent());
    playerState(game()).items().changed.connect(
        lifetime(), [this](const ItemsChange& change) { onItems(change); });
}

// The place drops by the number of removed places below it: with 2 and 5 removed, place 7 becomes
// 5. Both searches need the removed places in ascending order. Added items leave the place as it
// is, which holds as long as they come after the existing ones. After a reset the place is kept
// and only the comparison at the end decides whether the window stays.
void SellWindow::onItems(const ItemsChange& change) {
    if (!place_) return;
    const OwnedItems& items = playerState(game()).items();
    switch (change.kind) {
        case ItemsChange::Kind::Added:
            return;
        case ItemsChange::Kind::Removed: {
            const auto& gone = change.removed;
            if (std::binary_search(gone.begin(), gone.end(), *place_)) {
                close();
                return;
            }
            *place_ -= static_cast<std::size_t>(
                std::lower_bound(gone.begin(), gone.end(), *place_) - gone.begin());
            break;
        }
        case ItemsChange::Kind::Reset:
            break;
    }
    if (*place_ >= items.size() || !sameItem(items[*place_], shown_)) close();
}

// A card whose number is out of range leaves the window as it was. Otherwise any open window is
// closed first, while places_ still holds the blockers it showed; replacing places_ earlier would
// leave those up.
void SellWindow::open(HolderItem& card, const CardPlaces& places) {
    Game& g = game();
    const OwnedItems& items = playerState(g).items();
    if (card.itemID < 0 || static_cast<std::size_t>(card.itemID) >= items.size()) return;
    close();
    places_ = places;
    const auto at = static_cast<std::size_t>(card.itemID);
    shown_ = items[at];
    const int coins = saleValue(shown_.knifePrice);
    cost.setText(std::to_string(coins));
    // An item that pays nothing cannot be sold.
    for (std::size_t i : kSaleControls)
        if (Element* c = element().child(i)) c->setShown(coins != 0);
    places_.leftblock.show();
    places_.upblock.show();
    TempText1.setText(text(g, "btn_sell"));
    TempText2.setText(text(g, "btn_close"));
    itemName2.setText(shown_.weapName);
    showRarity(g, itemRarity2, card.element().tag());
    itemStat2.setText(shown_.stattrack ? kStatTrack : std::string_view());
    Element* pan = places_.inventorypan.get();
    if (const Element* block = places_.blockImage.get(); block && pan)
        blocker_ = ElementRef(&g.scene().instantiate(*block, *pan));
    element().show();
    // Takes over the anchors, pivot and position, but keeps the rest of the window's own
    // rectangle, such as its size.
    if (const Element* to = places_.Example1.get()) {
        RectSpec r = element().rect();
        r.anchorMin = to->rect().anchorMin;
        r.anchorMax = to->rect().anchorMax;
        r.pivot = to->rect().pivot;
        r.pos = to->rect().pos;
        element().setRect(r);
    }
    if (auto glow = glowFor(art(g).smokes, card.element().tag())) {
        downsmoke.setPicture(glow->down);
        upsmoke.setPicture(glow->up);
    }
    const Element* small = card.itemImage.get();
    const std::string name = small && small->image ? small->image->picture.name : "";
    // Never an empty window: without a large picture the card's own picture is shown.
    // Found afresh: a card that came to show another item keeps the number of its first one.
    const Knifes* entry = catalogueBySprite(g.data().catalogue, name);
    if (auto large = largeById(art(g).large, entry ? entry->knifeID : card.OldID, name))
        itemim2.setPicture(*large);
    else if (small && small->image)
        itemim2.setPicture(small->image->picture);
    if (pan) g.scene().setParent(element(), *pan);
    blocker_.show();
    card_ = ElementRef(&card.element());
    // Set last, since a filled place marks the window as open to close, onItems and sellAndClose.
    place_ = at;
}

// Clearing the place first makes a repeated call return at once. The blocker is a copy made for
// this opening, so it is removed, while the window itself is only hidden and kept for the next
// card.
void SellWindow::close() {
    if (!place_) return;
    place_.reset();
    card_ = ElementRef();
    places_.leftblock.hide();
    places_.upblock.hide();
    if (Element* block = blocker_.get()) game().scene().remove(*block);
    blocker_ = ElementRef();
    element().hide();
    if (Element* home = home_.get()) game().scene().setParent(element(), *home);
}

// The place is copied because close clears it. Closing before the sale also means the removal that
// follows finds no open window to adjust.
bool SellWindow::sellAndClose() {
    if (!place_) return false;
    const std::size_t at = *place_;
    close();
    return sellFromInventory(game(), at);
}

}  // namespace caseroll
