#pragma once

#include "platform/runtime/controller.hpp"

namespace caseroll {

// Draws the store's checkout sheet while the store has one open: the product as the purchase
// panel names it, its price, Pay and Cancel; a spinner while the store takes the payment.
class CheckoutSheetView final : public ControllerOf<CheckoutSheetView> {
public:
    std::string_view className() const override { return "CheckoutSheetView"; }
    void declare(Binder& b) override;
    void update() override;
    bool invoke(std::string_view op, std::string_view arg) override;

    ElementRef checkoutproduct, checkoutprice, checkoutpay, checkoutcancel, checkoutwait;
};

}  // namespace caseroll
