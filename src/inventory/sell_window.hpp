#pragma once

#include <cstddef>
#include <optional>

#include "inventory/holder_item.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

struct ItemsChange;

// The one sell window ("Sell") that every inventory card opens for its item. It lives among
// the inventory's templates while closed and under the inventory screen while open. It sells
// only the item it shows: it follows that item's place through the changes of the owned items
// and closes when the item leaves or the card it was opened from shows another item or goes.
class SellWindow final : public ControllerOf<SellWindow> {
public:
    std::string_view className() const override { return "SellWindow"; }
    void declare(Binder& b) override;
    void awake() override;

    // Shows the card's item over the list; the sale controls only when selling pays.
    void open(HolderItem& card, const CardPlaces& places);
    // Hides the window and its blocker; nothing happens when it is closed.
    void close();
    // Sells the item shown and closes; false when the window shows no item.
    bool sellAndClose();
    bool isOpen() const { return place_.has_value(); }
    // True while the window is open for this card.
    bool openedBy(const Element& card) const { return isOpen() && card_.get() == &card; }
    // The place of the item shown among the owned items; empty while closed.
    std::optional<std::size_t> place() const { return place_; }

    ElementRef TempText1, TempText2, cost, itemim2, upsmoke, downsmoke, itemStat2, itemName2,
        itemRarity2;

private:
    void onItems(const ItemsChange& change);

    ElementRef home_;  // where the window waits while closed
    ElementRef card_;  // the card it was opened from
    ElementRef blocker_;
    CardPlaces places_;
    std::optional<std::size_t> place_;
    InvWeapon shown_;  // the item shown, as it was when the window opened
};

}  // namespace caseroll
