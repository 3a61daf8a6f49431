#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/save_load.hpp"
#include "inventory/holder_item.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/save_weapon.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/test_game.hpp"

namespace caseroll::test {

// A started game with handles on the inventory controllers and helpers to fill the list
// through the load flow, as the backend fetch does.
struct Inventory {
    TestGame t;
    SaveLoad* saveload = nullptr;
    SaveWeapon* inv = nullptr;
    InventoryManager* pages = nullptr;

    explicit Inventory(std::shared_ptr<const GameData> data = realData())
        : Inventory(startedGame(1, std::move(data))) {}
    // A game the caller started.
    explicit Inventory(TestGame started) : t(std::move(started)) {
        saveload = t.game->slot<SaveLoad>().get();
        inv = t.game->slot<SaveWeapon>().get();
        pages = t.game->slot<InventoryManager>().get();
    }

    // The n-th catalogue entry of a rarity type.
    const Knifes& entry(std::string_view type, int nth = 0) const {
        for (const Knifes& k : t.game->data().catalogue)
            if (k.type == type && nth-- == 0) return k;
        ADD_FAILURE() << "no " << type << " entry";
        return t.game->data().catalogue.front();
    }
    static InvWeapon item(const Knifes& k, int value = -1, bool stat = false) {
        return InvWeapon(k.SpriteName, 0, k.type, k.weapName, value < 0 ? k.knifePrice : value,
                         stat);
    }
    // n items, cycling through the catalogue.
    std::vector<InvWeapon> items(std::size_t n) const {
        std::vector<InvWeapon> out;
        const auto& cat = t.game->data().catalogue;
        for (std::size_t i = 0; i < n; ++i) out.push_back(item(cat[i % cat.size()]));
        return out;
    }

    void store(const SaveData& r) { t.prefs->setString(keys::SaveDataKey, toJson(r)); }
    // Stores a record of these items, runs the load flow and one frame, so the cards started.
    bool load(const std::vector<InvWeapon>& list, SaveData r = {}) {
        r.shopList = list;
        store(r);
        const bool ok = saveload->Loading();
        t.frames(1);
        return ok;
    }

    // The player's items, which the cards show.
    OwnedItems& owned() const { return playerState(*t.game).items(); }
    const std::vector<InvWeapon>& items() const { return owned().all(); }
    // The card showing the item at place i; null while that item is out of view.
    Element* card(std::size_t i) const {
        const auto& rows = inv->rows();
        for (std::size_t k = 0; k < rows.size() && k < inv->itemHolderList.size(); ++k)
            if (rows[k] == i) return inv->itemHolderList[k].get();
        return nullptr;
    }
    HolderItem* holder(std::size_t i) const {
        Element* c = card(i);
        return c ? c->component<HolderItem>() : nullptr;
    }
    Element* find(const char* name) const { return t.game->scene().findByName(name); }
    std::string text(const char* name) const { return ElementRef(find(name)).text(); }
    // What the player sees of the list: the places of the items whose cards are shown.
    std::vector<std::size_t> shownPositions() const {
        std::vector<std::size_t> out;
        const auto& rows = inv->rows();
        for (std::size_t k = 0; k < rows.size() && k < inv->itemHolderList.size(); ++k)
            if (const Element* c = inv->itemHolderList[k].get(); c && c->shown())
                out.push_back(rows[k]);
        return out;
    }
    bool arrowShown(const char* name) const { return find(name)->shown(); }
    int count(std::string_view line) const {
        int n = 0;
        for (const auto& l : t.game->log().lines()) n += l == line;
        return n;
    }
    int saves() const { return count("Saved"); }

    // Presses the control of that name below `root` as Game::press does, where every card
    // has its own controls of the same names: the first shown one, else the first one.
    Status pressIn(Element& root, std::string_view name) {
        Element* e = nullptr;
        t.game->scene().walk([&](Element& x) {
            if (x.name() != name || !x.isDescendantOf(root)) return;
            if (!e || (!e->shownInHierarchy() && x.shownInHierarchy())) e = &x;
        });
        if (!e) return Error{"no control '" + std::string(name) + "'"};
        if (!e->shownInHierarchy()) return Error{"'" + std::string(name) + "' is not shown"};
        if (!e->button) return Error{"'" + std::string(name) + "' is not a control"};
        const Button b = *e->button;
        return t.game->invoke(b.op, b.arg, e);
    }
    // Presses card i itself.
    Status pressCard(std::size_t i) {
        const Button b = *card(i)->button;
        return t.game->invoke(b.op, b.arg, card(i));
    }
    Element& screen() const { return *find("inventorypan"); }
};

}  // namespace caseroll::test
