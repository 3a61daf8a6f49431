#pragma once

#include <string>

#include <optional>

#include "platform/media/picture.hpp"
#include "platform/runtime/controller.hpp"
#include "state/record.hpp"

namespace caseroll {

class Buybutton;

// One shop card. Pressing it opens its purchase dialog ("Buy"), which is the card's child
// while closed and lives in the shop panel, above the list and a blocker, while open.
class ItemHolder final : public ControllerOf<ItemHolder> {
public:
    std::string_view className() const override { return "ItemHolder"; }
    void declare(Binder& b) override;
    void awake() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void ViewBuy();
    // Sets the dialog's two labels in the current language; the count is not used.
    void Translate(int count = 0);
    void CancelBuy();
    // Shows what selling one such item pays beside its price, in the current language.
    void showSale(int coins);
    Buybutton* buyControl() const;
    // Shows this catalogue entry: its price, sale value, name, rarity and picture (none when
    // it has none), and sets the dialog's Buy control to its id and price.
    void fill(const Knifes& entry, const std::optional<Picture>& picture);
    // Whether the card shows an entry yet.
    bool filled() const { return salePrice_ >= 0; }
    // Whether the purchase dialog is open, in the shop panel.
    bool dialogOpen() const;

    int itemID = 0;
    std::string type, weapName, SpriteName;
    bool bought = false;
    ElementRef itemPrice, itemImage, itemStat, itemStat2, itemName, dialogName;
    // The purchase dialog's rarity line.
    ElementRef dialogRarity;
    ElementRef itemSale;  // what selling one pays, under the price
    ElementRef buybutton, buyt, TempText, TempText2, itemim2, smokeup, smokedown;
    ElementRef blockImage, temp;
    ElementRef shop, example, leftblock, upblock;
    ElementRef parent, oldparent;

private:
    void writeSale();
    int salePrice_ = -1;  // -1 until the list fills the card
};

}  // namespace caseroll
