#include "state/record_load.hpp"

#include "platform/runtime/game.hpp"
#include "state/art.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "state/shell.hpp"

namespace caseroll {

namespace {

void apply(Game& g, SaveData& r) {
    PreferenceStore& prefs = g.prefs();
    PlayerState& state = playerState(g);
    if (r.ban == 1) shell(g).banned.emit();
    state.setPromoCodes(r.promo);
    state.setRank(r.rank);
    state.setExp(r.exp);
    state.setCoins(r.money);
    state.setCaseCount(r.cases);
    state.setWeapCount(r.weaps);
    // The profile's name and the advertising controls follow these signals.
    state.setChosenName(r.name2);
    prefs.setInt(keys::noads, r.ads);
    prefs.setInt(keys::donate, r.donate);
    shell(g).adsStateChanged.emit();
    // The rank's mark follows the state; the rank is weighed against the experience loaded.
    state.weighRank();
    std::vector<InvWeapon> shown, unshown;
    shown.reserve(r.shopList.size());
    for (InvWeapon& item : r.shopList) {
        // Normally one picture; an item without one is kept aside for the next save.
        const auto* pictures = art(g).spritesNamed(item.SpriteName);
        if (!pictures) {
            unshown.push_back(std::move(item));
            continue;
        }
        for (std::size_t i = 0; i + 1 < pictures->size(); ++i) shown.push_back(item);
        shown.push_back(std::move(item));
    }
    const bool any = !shown.empty() || !unshown.empty();
    // Loaded entries are owned, none given away.
    for (InvWeapon& item : shown) item.bought = false;
    OwnedItems& owned = state.items();
    owned.load(std::move(shown), std::move(unshown));
    owned.renumber();
    if (any) state.setWeapCount(static_cast<int>(r.shopList.size()));
    g.log().write("LOADED");
    prefs.setInt(keys::GoToTimer, 1);
}

}  // namespace

Status loadStoredRecord(Game& g, bool replaceOwned) {
    PreferenceStore& prefs = g.prefs();
    const std::string text = prefs.getString(keys::SaveDataKey);
    if (!prefs.exists(keys::SaveDataKey) || text.empty()) {
        // A new account: nothing to apply, but the clock may run.
        shell(g).recordLoaded.emit(Loaded::NewAccount);
        prefs.setInt(keys::GoToTimer, 1);
        return Ok{};
    }
    auto read = fromJson(text);
    if (!read) {
        g.log().write("SaveData is not a readable record: " + read.error());
        return Error{read.error()};
    }
    loadRecord(g, std::move(read.value()), replaceOwned);
    return Ok{};
}

void loadRecord(Game& g, SaveData record, bool replaceOwned) {
    OwnedItems& owned = playerState(g).items();
    if (replaceOwned) owned.clear();
    if (!owned.empty()) {
        // The items are there already; loading them again would double them.
        g.log().write("COUNT NOT NULL");
        shell(g).recordLoaded.emit(Loaded::AlreadyOwned);
        return;
    }
    apply(g, record);
    shell(g).recordLoaded.emit(Loaded::Applied);
}

}  // namespace caseroll
