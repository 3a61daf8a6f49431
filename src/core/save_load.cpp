#include "core/save_load.hpp"

#include <algorithm>

#include "net/record_sync.hpp"
#include "net/server_clock.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/record_load.hpp"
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
    shell(g).recordLoaded.connect(lifetime(), [this](Loaded how) { loaded(how); });
    shell(g).banned.connect(lifetime(), [this] { pisec.show(); });
    shell(g).bundleBought.connect(lifetime(), [this] {
        bundle.hide();
        blockimage.hide();
        shell(game()).setOfferShown(false);
    });
    // The bundle is offered once the account's record is applied, when the deployment offers it.
    shell(g).accountLoaded.connect(lifetime(), [this] {
        for (const auto& e : {bundle, bundlebut, blockimage}) e.setShown(vkl == 1);
        shell(game()).setOfferShown(vkl == 1 && bundle);
    });
    pisec.hide();
    // The bundle's coins and item are deployment data.
    money = g.data().settings.bundleCoins;
    const std::string& item = g.data().settings.bundleItem;
    if (!item.empty()) bundleim = Picture{item, "Sprites/" + item};
}

void SaveLoad::start() {
    game().log().write(game().prefs().getString(keys::SaveDataKey));
    // The purchase panel shows the item the bundle grants, whatever the deployment made it.
    if (!bundleim.empty()) ElementRef(game().scene().findByName("bundleitem")).setPicture(bundleim);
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
    recordSync(g).send();
    g.log().write("Saved");
}

bool SaveLoad::Loading() {
    return static_cast<bool>(loadStoredRecord(game(), false));
}

void SaveLoad::loaded(Loaded how) {
    if (how == Loaded::NewAccount) {
        autpan.hide();
        shell(game()).profileDue.emit();
        return;
    }
    if (how == Loaded::Applied) autpan.hide();
    finishLoading();
}

void SaveLoad::loadUnlessOwned() {
    if (playerState(game()).items().empty()) {
        Loading();
        return;
    }
    game().log().write("COUNT NOT NULL");
    finishLoading();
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
        shell(game()).setOfferShown(static_cast<bool>(bundle));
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
