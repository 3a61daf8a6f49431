/*
 * Turns picture names into owned items by looking them up in the catalogue. Both keep forms end in
 * addKept, then save and renumber, in that order.
 */
#include "actions/keep.hpp"

#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "state/game_data.hpp"
#include "state/player_state.hpp"

namespace caseroll {

void addKept(Game& game, const std::vector<KeptItem>& items) {
    OwnedItems& owned = playerState(game).items();
    std::vector<InvWeapon> added;
    for (const KeptItem& kept : items)
        for (const Knifes& k : game.data().catalogue)
            if (k.SpriteName == kept.sprite)
                added.emplace_back(
                    k.SpriteName, static_cast<std::int32_t>(owned.size() + added.size()), k.type,
                    k.weapName, itemValue(k.knifePrice, kept.stattrack), kept.stattrack);
    // The items are added together after the loops; until then owned.size() is fixed and
    // added.size() supplies the next number.
    owned.add(std::move(added));
}

void keep(Game& game, const std::vector<KeptItem>& items) {
    PlayerState& state = playerState(game);
    addKept(game, items);
    state.save();
    state.items().renumber();
}

void keep(Game& game, const KeptItem& item) {
    keep(game, std::vector<KeptItem>{item});
}

}  // namespace caseroll
