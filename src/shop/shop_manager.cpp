#include "shop/shop_manager.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"

namespace caseroll {

void ShopManager::declare(Binder& b) {
    b.ref("leftb", leftb);
    b.ref("rightb", rightb);
}

void ShopManager::start() {
    game().slots.shopManager.set(this);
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

bool ShopManager::onPage(int page, int id) {
    if (page == 1)
        return id == 0 || (id >= 3 && id <= 10) || (id >= 12 && id <= 15) || id == 17 || id == 18;
    if (page == 2) return id >= 19 && id <= 30 && id != 21;
    return false;
}

void ShopManager::ChangePage() {
    if (s != 1 && s != 2) return;
    leftb.setShown(s == 2);
    rightb.setShown(s == 1);
    const Knifeshop* shop = game().slots.knifeshop.get();
    if (!shop) return;
    for (const ElementRef& ref : shop->itemHolderList)
        if (Element* c = ref.get())
            if (const ItemHolder* h = c->component<ItemHolder>()) c->setShown(onPage(s, h->itemID));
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
