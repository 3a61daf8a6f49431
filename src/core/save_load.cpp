#include "core/save_load.hpp"

#include <algorithm>

#include "net/server_clock.hpp"
#include "online/db_manager.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "state/shell.hpp"

namespace caseroll {

void SaveLoad::declare(Binder& b) {
    b.ref("content", content);
    b.ref("pisec", pisec);
    b.optionalRef("autpan", autpan);
    b.optionalRef("bundle", bundle);
    b.optionalRef("bundlebut", bundlebut);
    b.optionalRef("blockimage", blockimage);
    b.value("vkl", vkl);
}

void SaveLoad::awake() {
    Game& g = game();
    g.slot<SaveLoad>().set(this);
    playerState(g).saveRequested.connect(lifetime(), [this] { Saving(); });
    // A sign-in stamps the last-seen moment from the server's clock.
    shell(g).signedIn.connect(lifetime(), [this] { startRoutine("CheckOnline"); });
    // Connected at awake, before the lists' start: the tab loads first, then shows all items.
    shell(g).inventoryTabShown.connect(lifetime(), [this] { loadUnlessOwned(); });
    shell(g).recordLoadAsked.connect(lifetime(), [this] { Loading(); });
    pisec.hide();
    // The bundle's coins and item are deployment data.
    money = g.data().settings.bundleCoins;
    const std::string& item = g.data().settings.bundleItem;
    if (!item.empty()) bundleim = Picture{item, "Sprites/" + item};
}

void SaveLoad::start() {
    game().log().write(game().prefs().getString(keys::SaveDataKey));
}

bool SaveLoad::invoke(std::string_view op, std::string_view) {
    if (op == "delete")
        deleteAccount();
    else if (op == "Saving")
        Saving();
    else if (op == "Loading")
        Loading();
    else
        return false;
    return true;
}

void SaveLoad::Saving(int) {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    // The pass test comes with the clocks; the shell runs it.
    shell(g).saving.emit();
    OwnedItems& items = playerState(g).items();
    // Written at 0 too: otherwise selling the last item would leave the old count standing.
    playerState(g).setWeapCount(static_cast<int>(items.recordCount()));
    std::string text = items.recordText(makeRecord(prefs, {}, playerState(g).promoCodes()));
    prefs.setString(keys::SaveDataKey, std::move(text));
    if (DBManager* db = g.slot<DBManager>().get()) db->BUTTONFOR();
    g.log().write("Saved");
}

bool SaveLoad::Loading() {
    return load(false);
}

bool SaveLoad::reload() {
    return load(true);
}

bool SaveLoad::load(bool replaceOwned) {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    const std::string text = prefs.getString(keys::SaveDataKey);
    if (!prefs.exists(keys::SaveDataKey) || text.empty()) {
        // A new account: nothing to apply, but the clock may run.
        autpan.hide();
        shell(g).profileDue.emit();
        prefs.setInt(keys::GoToTimer, 1);
        return true;
    }
    auto read = reader_->read(text);
    if (!read) {
        g.log().write("SaveData is not a readable record: " + read.error());
        return false;
    }
    // Loading alone leaves owned items as they are, so they are not doubled.
    if (replaceOwned) playerState(g).items().clear();
    return apply(*read);
}

void SaveLoad::loadUnlessOwned() {
    if (playerState(game()).items().empty()) {
        Loading();
        return;
    }
    game().log().write("COUNT NOT NULL");
    finishLoading();
}

bool SaveLoad::apply(SaveData& r) {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    OwnedItems& owned = playerState(g).items();
    if (!owned.empty()) {
        // The items are there already; loading them again would double them.
        g.log().write("COUNT NOT NULL");
        finishLoading();
        return true;
    }
    if (r.ban == 1) pisec.show();
    playerState(g).setPromoCodes(r.promo);
    playerState(game()).setRank(r.rank);
    playerState(game()).setExp(r.exp);
    playerState(game()).setCoins(r.money);
    playerState(game()).setCaseCount(r.cases);
    playerState(game()).setWeapCount(r.weaps);
    // The profile's name and the advertising controls follow these signals.
    playerState(g).setChosenName(r.name2);
    prefs.setInt(keys::noads, r.ads);
    prefs.setInt(keys::donate, r.donate);
    shell(g).adsStateChanged.emit();
    // The rank's mark follows the state; the rank is weighed against the experience loaded.
    playerState(g).weighRank();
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
    owned.load(std::move(shown), std::move(unshown));
    owned.renumber();
    if (any) playerState(game()).setWeapCount(static_cast<int>(r.shopList.size()));
    g.log().write("LOADED");
    prefs.setInt(keys::GoToTimer, 1);
    autpan.hide();
    finishLoading();
    return true;
}

std::optional<Routine> SaveLoad::makeRoutine(std::string_view name) {
    if (name == "CheckOnline") return CheckOnline();
    return std::nullopt;
}

Routine SaveLoad::CheckOnline() {
    Game& g = game();
    auto req = requestServerTime(g);
    co_await waitDone(req);
    if (req->ok()) g.prefs().setString(keys::LastSeen, req->body);
}

void SaveLoad::finishLoading() {
    shell(game()).profileDue.emit();
    // The offer needs its panel; without one the shared cover would show over nothing.
    if (bundlebut && !bundlebut.shown() && vkl == 1) {
        bundle.show();
        blockimage.show();
        bundlebut.show();
    }
}

void SaveLoad::deleteAccount() {
    Game& g = game();
    PreferenceStore& prefs = g.prefs();
    // Nothing writes the file any more; the reset removes it when an old install left one.
    g.device().deleteDataFile("shop.wok");
    playerState(game()).setRank(0);
    playerState(game()).setExp(0);
    prefs.deleteAll();
    playerState(g).items().forgetUnshown();
}

}  // namespace caseroll
