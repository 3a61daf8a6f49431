/*
 * Carries out a shop purchase in one pass: the price is checked and taken, the history entry made,
 * the items and experience added, and the state saved. The refusals come before the first change,
 * so a refused purchase leaves the state as it was.
 */
#include "actions/buy.hpp"

#include "net/history.hpp"
#include "platform/runtime/game.hpp"
#include "rules/experience.hpp"
#include "rules/item_value.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"

namespace caseroll {

Bought buy(Game& game, const ShopOffer& offer, int count) {
    PlayerState& state = playerState(game);
    // Widened before multiplying, so a large count cannot overflow int ahead of the canPay test.
    const long long total = static_cast<long long>(offer.unitPrice) * count;
    if (count < 1 || !state.canPay(total)) return Bought::NoCoins;
    state.addCoins(static_cast<int>(-total));
    const Knifes* entry = catalogueBySprite(game.data().catalogue, offer.sprite);
    const long long each = entry ? itemValue(entry->knifePrice, offer.stattrack) : 0;
    history(game).record({"buy", -1, offer.sprite, offer.name + " x" + std::to_string(count),
                          offer.type, offer.stattrack, total, each * count, std::nullopt});
    OwnedItems& owned = state.items();
    std::vector<InvWeapon> added;
    added.reserve(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        added.emplace_back(offer.sprite, static_cast<std::int32_t>(owned.size() + added.size()),
                           offer.type, offer.name, offer.unitPrice, offer.stattrack);
    owned.add(std::move(added));
    state.addExp(count * experienceFor(ExpAction::ShopUnit, offer.type));
    state.weighRank();
    state.save();
    // Renumbering follows the save, so the saved record keeps the numbers given above.
    owned.renumber();
    state.setWeapCount(static_cast<int>(owned.size()));
    return Bought::Done;
}

}  // namespace caseroll
