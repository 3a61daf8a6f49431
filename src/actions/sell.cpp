/*
 * Sells items either from the owned list or straight from an opening. An owned item also earns
 * experience and is taken off the list, while drops never reach the list and bring only coins and
 * history entries. Each completed sale call ends in a single state save.
 */
#include "actions/sell.hpp"

#include "net/history.hpp"
#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "rules/item_value.hpp"
#include "state/player_state.hpp"

namespace caseroll {

std::optional<Sale> sell(Game& game, std::size_t place) {
    PlayerState& state = playerState(game);
    OwnedItems& owned = state.items();
    if (place >= owned.size()) return std::nullopt;
    // The sale holds its own copy of the item, so the reference below and the returned value stay
    // valid after the item is removed from the list.
    Sale sale{owned[place], saleValue(owned[place].knifePrice)};
    const InvWeapon& it = sale.item;
    state.addExp(experienceFor(ExpAction::InventorySale, it.type));
    state.addCoins(sale.coins);
    history(game).record({"sale", -1, it.SpriteName.str(), it.weapName.str(), it.type, it.stattrack,
                          0, sale.coins, std::nullopt});
    state.weighRank();
    owned.remove({place});
    // The record keeps the numbers the list had; they close up after the save.
    state.save();
    owned.renumber();
    state.setWeapCount(static_cast<int>(owned.size()));
    return sale;
}

void sellDrops(Game& game, const std::vector<SoldDrop>& drops) {
    if (drops.empty()) return;
    PlayerState& state = playerState(game);
    int coins = 0;
    for (const SoldDrop& d : drops) {
        // Every drop's coins are counted, including those of drops that get no history entry.
        coins += d.coins;
        if (d.recorded)
            history(game).record(
                {"sale", -1, d.sprite, d.name, d.rarity, d.stattrack, 0, d.coins, std::nullopt});
    }
    state.addCoins(coins);
    state.save();
}

}  // namespace caseroll
