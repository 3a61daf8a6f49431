/*
 * Applies what a store order contains to the player's state and preferences. Coins, an item and
 * the advertising switch share one save, and the pass is set last.
 */
#include "actions/grant.hpp"

#include "actions/ban.hpp"
#include "actions/keep.hpp"
#include "platform/runtime/game.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"

namespace caseroll {

namespace {

// Coins given by purchases beyond this are not believed: the player is banned.
constexpr int kBanLimit = 9'999'999;

}  // namespace

void grant(Game& game, const Granted& what) {
    PlayerState& state = playerState(game);
    PreferenceStore& prefs = game.prefs();
    const bool paid = what.coins > 0 || !what.item.empty();
    if (paid) {
        state.addCoins(what.coins);
        prefs.setInt(keys::donate, prefs.getInt(keys::donate) + what.coins);
        // addKept does not save, which leaves the item to the shared save below.
        if (!what.item.empty()) addKept(game, {KeptItem{what.item, false}});
        prefs.setString(keys::donatechas, game.clock().now().toText());
        // The test is on the running total of purchased coins, not this order alone; exactly
        // 9,999,999 still passes.
        if (prefs.getInt(keys::donate) > kBanLimit) markBanned(game);
    }
    if (what.noAds) {
        prefs.setInt(keys::noads, 1);
        shell(game).adsStateChanged.emit();
    }
    // An order with only the pass skips this save.
    if (paid || what.noAds) {
        state.save();
        state.items().renumber();
    }
    if (what.pass) {
        prefs.setInt(keys::Free, 1);
        shell(game).passBought.emit();
    }
}

}  // namespace caseroll
