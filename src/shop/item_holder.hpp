#pragma once

#include <string>

#include "platform/runtime/controller.hpp"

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
