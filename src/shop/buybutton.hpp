#pragma once

#include <optional>
#include <string>

#include "platform/runtime/controller.hpp"

namespace caseroll {

// The Buy control of one card's purchase dialog: the quantity (1 to 20), the unit price and
// the total. After every step the total shown is the unit price times the quantity shown.
class Buybutton final : public ControllerOf<Buybutton> {
public:
    std::string_view className() const override { return "Buybutton"; }
    void start() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    void PlusWeap();
    // k = 0 clicks, k = 1 is silent.
    void MinusWeap(int k);
    // The typed quantity made whole: below 1 becomes 1, above 20 becomes 20.
    void DelNull();
    void BuyKnife();
    // Quantity 1 and the total of one unit.
    void reset();
    // The quantity field as a whole number; nothing when it holds none.
    std::optional<int> quantity() const;

    // Set by the card that holds this dialog: its id names it in the dialog's controls.
    void belongsTo(std::string cardId, ElementRef quantityField, ElementRef total);

    int KnifeId = 0;
    int temp = 0;
    ElementRef IF, cost;

private:
    void showQuantity(int q);
    std::string owner_;
};

}  // namespace caseroll
