/*
 * Exchanges a set of owned items for one catalogue item. The result is looked up first, then the
 * list, experience, rank and history are updated, and one save closes the trade.
 */
#include "actions/trade.hpp"

#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "rules/item_value.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"

namespace caseroll {

std::optional<InvWeapon> trade(Game& game, const std::vector<std::size_t>& given, int catalogueId,
                               bool stattrack, std::optional<FairTag> tag) {
    const Knifes* entry = catalogueById(game.data().catalogue, catalogueId);
    // Leaving here, before the removal, means the player keeps the given items when the result is
    // unknown.
    if (!entry) {
        // The data check at start-up keeps this from happening.
        game.log().write("contract result " + std::to_string(catalogueId) +
                         " is not in the catalogue");
        return std::nullopt;
    }
    PlayerState& state = playerState(game);
    OwnedItems& owned = state.items();
    // Removal comes first so that the new item's number follows the shortened list: 12 owned less
    // 10 given makes it 2.
    owned.remove(given);
    InvWeapon item(entry->SpriteName, static_cast<std::int32_t>(owned.size()), entry->type,
                   entry->weapName, itemValue(entry->knifePrice, stattrack), stattrack);
    owned.add(item);
    state.addExp(experienceFor(ExpAction::Contract, entry->type));
    state.weighRank();
    // Here the list is renumbered before the save, so the record holds the closed-up numbers.
    owned.renumber();
    history(game).record({"contract", -1, item.SpriteName.str(), item.weapName.str(), item.type,
                          item.stattrack, 0, item.knifePrice, std::move(tag)});
    state.save();
    return item;
}

}  // namespace caseroll
