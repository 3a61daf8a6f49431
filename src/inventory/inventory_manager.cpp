/*
 * Holds the current page of the inventory list as a number and two bounds, and hands the bounds to
 * the list. A step moves s, k1 and k2 together, so on page 2 they are 2, 40 and 19. Going back to
 * page one only sets the numbers; ChangePage then sets the arrows from the size of the list's
 * current view and has the page drawn.
 */
#include "inventory/inventory_manager.hpp"

#include "inventory/save_weapon.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"

namespace caseroll {

void InventoryManager::declare(Binder& b) {
    b.ref("leftb", leftb);
    b.ref("rightb", rightb);
}

void InventoryManager::start() {
    firstPage();
    game().slot<InventoryManager>().set(this);
}

bool InventoryManager::invoke(std::string_view op, std::string_view) {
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

void InventoryManager::firstPage() {
    s = 1;
    k1 = kPerPage;
    k2 = -1;
}

void InventoryManager::GoRight() {
    ++s;
    k1 += kPerPage;
    k2 += kPerPage;
    ChangePage();
}

void InventoryManager::GoLeft() {
    --s;
    k1 -= kPerPage;
    k2 -= kPerPage;
    ChangePage();
}

void InventoryManager::ChangePage() {
    SaveWeapon* list = game().slot<SaveWeapon>().get();
    if (!list) return;
    const int n = static_cast<int>(list->viewSize());
    if (k1 == kPerPage && n > kPerPage) {
        leftb.hide();
        rightb.show();
    } else if (n <= kPerPage) {
        leftb.hide();
        rightb.hide();
    } else {
        // With 45 items, page 2 gives 45 / 2 = 22.5, which is over 20, so the right arrow shows;
        // page 3 gives 15 and hides it.
        leftb.show();
        // More than a page's worth per page so far means another page follows.
        rightb.setShown(static_cast<double>(n) / s > kPerPage);
    }
    list->showPage(k2, k1);
}

}  // namespace caseroll
