/*
 * Redraws the sheet from the purchasing service's checkout state on each update and keeps no
 * checkout data of its own. Pay and Cancel only pass the player's answer to that service; the
 * sheet changes when a later update reads the new state.
 */
#include "monetization/checkout_sheet_view.hpp"

#include <string_view>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

namespace {

// Where the purchase panel names each product; the sheet repeats that caption.
constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
    {"100000", "Buy100title"},   {"500000", "Buy500title"}, {"1000000", "Buy1000title"},
    {"2000000", "Buy2000title"}, {"ads", "noadtitle"},      {"twvh", "twelvetitle"},
    {"bundle", "bundletitle"}};

}  // namespace

void CheckoutSheetView::declare(Binder& b) {
    b.ref("checkoutproduct", checkoutproduct);
    b.ref("checkoutprice", checkoutprice);
    b.ref("checkoutpay", checkoutpay);
    b.ref("checkoutcancel", checkoutcancel);
    b.ref("checkoutwait", checkoutwait);
}

void CheckoutSheetView::update() {
    Game& g = game();
    const auto sheet = g.purchasing().checkout();
    self().setShown(sheet.has_value());
    if (!sheet) return;
    // The product id is the fallback caption, kept when the id is not in kCaptions or its element
    // has no label. For "500000" the text comes from "Buy500title", so it follows whatever that
    // label currently says.
    std::string caption = sheet->productId;
    for (const auto& [id, element] : kCaptions)
        if (id == sheet->productId)
            if (const Element* e = g.scene().findByName(element); e && e->label)
                caption = e->label->text;
    checkoutproduct.setText(caption);
    checkoutprice.setText(sheet->price);
    checkoutpay.setShown(!sheet->paying);
    checkoutcancel.setShown(!sheet->paying);
    checkoutwait.setShown(sheet->paying);
}

bool CheckoutSheetView::invoke(std::string_view op, std::string_view) {
    if (op == "Pay")
        game().purchasing().answerCheckout(true);
    else if (op == "Cancel")
        game().purchasing().answerCheckout(false);
    else
        return false;
    return true;
}

}  // namespace caseroll
