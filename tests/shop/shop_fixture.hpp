#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/inventory_fixture.hpp"
#include "rules/rarity.hpp"
#include "shop/buybutton.hpp"
#include "shop/item_holder.hpp"
#include "shop/knifeshop.hpp"
#include "shop/shop_manager.hpp"

namespace caseroll::test {

// A started game on the shop's sub-tab, with helpers to read the cards and use a dialog.
struct Shop : Inventory {
    Knifeshop* shop = nullptr;
    ShopManager* pages = nullptr;

    explicit Shop(std::shared_ptr<const GameData> data = realData())
        : Shop(startedGame(1, std::move(data))) {}
    explicit Shop(TestGame started) : Inventory(std::move(started)) {
        shop = t.game->slot<Knifeshop>().get();
        pages = t.game->slot<ShopManager>().get();
        EXPECT_TRUE(t->press("casetab").ok());
        EXPECT_TRUE(t->press("shopsubtab").ok());
    }

    // The catalogue ids of the shown cards, in list order: what the list shows unscrolled.
    std::vector<int> shownIds() const {
        std::vector<int> out;
        for (const ElementRef& ref : shop->itemHolderList)
            if (ref->shown()) out.push_back(ref->component<ItemHolder>()->itemID);
        return out;
    }
    // Scrolls the list down a view at a time, as a drag does, and calls `each` with every card
    // shown on the way; then back to the top.
    template <typename F>
    void scrollThrough(F each) {
        Element* list = find("cont1");
        const float view = list->parent()->rect().size.y * list->scale().y;
        float moved = 0;
        for (int step = 0; step < 100; ++step) {
            bool any = false;
            for (const ElementRef& ref : shop->itemHolderList)
                if (ref->shown()) {
                    any = true;
                    each(*ref->component<ItemHolder>());
                }
            if (!any) break;
            list->moveBy({0, -view});
            moved += view;
            t.frames(1);
        }
        list->moveBy({0, moved});
        t.frames(1);
    }
    // The catalogue ids of every card the player sees scrolling through the list, in order.
    std::vector<int> seenIds() {
        std::vector<int> out;
        scrollThrough([&](const ItemHolder& h) { out.push_back(h.itemID); });
        return out;
    }
    ItemHolder* card(int id) const { return shop->cardById(id); }
    const Knifes& knife(int id) const { return t.game->data().catalogue.at(id); }
    Status choose(int option) {
        static constexpr const char* ops[] = {"ViewAll",    "ViewSimple", "ViewAqua", "ViewBlue",
                                              "ViewPurple", "ViewPink",   "ViewRed"};
        return t->invoke(std::string("Knifeshop.") + ops[option], "");
    }
    void search(const std::string& text) {
        ElementRef(find("shopsearch")).setText(text);
        ASSERT_TRUE(t->press("shopsearch").ok());
    }
    // The card of that id, brought into view as a player does when it is not: its rarity's
    // filter, scrolled down a row at a time.
    ItemHolder* showCard(int id) {
        if (ItemHolder* h = card(id)) return h;
        for (std::size_t i = 0; i < kRarities.size(); ++i) {
            if (kRarities[i].type == knife(id).type) {
                EXPECT_TRUE(choose(static_cast<int>(i) + 1).ok());
            }
        }
        Element* list = find("cont1");
        const float row = list->grid->cell.y + list->grid->spacing.y;
        for (int step = 0; step < 100 && !card(id); ++step) {
            list->moveBy({0, -row * list->scale().y});
            t.frames(1);
        }
        return card(id);
    }
    // Presses the card of that id, brought into view first, as a player does.
    Status open(int id) {
        ItemHolder* h = showCard(id);
        if (!h) return Error{"no card of id " + std::to_string(id)};
        Element& e = h->element();
        const Button b = *e.button;
        return t->invoke(b.op, b.arg, &e);
    }
    // The open dialog: the shop panel's child "Buy".
    Element* dialog() const { return find("shop")->findChild("Buy"); }
    Status pressInDialog(std::string_view name) {
        Element* d = dialog();
        if (!d) return Error{"no dialog is open"};
        return pressIn(*d, name);
    }
    void typeQuantity(const std::string& text) {
        Element* q = dialog()->findPath("quantity");
        ElementRef(q).setText(text);
        ASSERT_TRUE(pressInDialog("quantity").ok());
    }
    std::string quantity() const { return ElementRef(dialog()->findPath("quantity")).text(); }
    std::string total() const { return ElementRef(dialog()->findPath("total")).text(); }
    int coins() const { return t.prefs->getInt(keys::Coins); }
    SaveData saved() const {
        auto r = fromJson(t.prefs->getString(keys::SaveDataKey));
        EXPECT_TRUE(r.ok());
        return r.ok() ? *r : SaveData{};
    }
};

}  // namespace caseroll::test
