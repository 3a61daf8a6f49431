/*
 * Keeps the current shop page in s, counted from 1, and has Knifeshop show it. GoLeft() and
 * GoRight() change s and leave the rest to ChangePage().
 */
#include "shop/shop_manager.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "shop/knifeshop.hpp"
#include "state/game_data.hpp"

namespace caseroll {

void ShopManager::declare(Binder& b) {
    b.ref("leftb", leftb);
    b.ref("rightb", rightb);
}

void ShopManager::start() {
    game().slot<ShopManager>().set(this);
    s = 1;
    ChangePage();
}

bool ShopManager::invoke(std::string_view op, std::string_view) {
    if (op == "GoRight")
        GoRight();
    else if (op == "GoLeft")
        GoLeft();
    else if (op == "ChangePage")
        ChangePage();
    else
        return false;
    return true;
}

void ShopManager::ChangePage() {
    const ShopPages& pages = game().data().shopPages;
    // A page outside the range leaves the arrows and the list as they are.
    if (s < 1 || static_cast<std::size_t>(s) > pages.pages.size()) return;
    leftb.setShown(s > 1);
    // With two pages, page 1 shows just the right arrow and page 2 just the left.
    rightb.setShown(static_cast<std::size_t>(s) < pages.pages.size());
    if (Knifeshop* shop = game().slot<Knifeshop>().get()) shop->showPage(s);
}

void ShopManager::GoRight() {
    ++s;
    ChangePage();
}

void ShopManager::GoLeft() {
    --s;
    ChangePage();
}

}  // namespace caseroll
