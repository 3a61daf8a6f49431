/*
 * Keeps the places of owned items that are chosen for a contract and of those that can still be
 * picked. pick() and takeBack() move a place between the two lists, and follow() renumbers both
 * when items are removed. selection_ must stay sorted, because it is searched by bisection;
 * chosen_ keeps the order of picking.
 */
#include "state/contract_pick.hpp"

#include <algorithm>

#include "platform/runtime/game.hpp"
#include "state/owned_items.hpp"

namespace caseroll {

namespace {

bool selectable(const InvWeapon& item) {
    return item.type != "red";
}

bool sameKind(const InvWeapon& a, const InvWeapon& b) {
    return a.type == b.type && a.stattrack == b.stattrack;
}

}  // namespace

ContractPick::ContractPick(OwnedItems& items) : items_(items) {
    items_.changed.connect(alive_, [this](const ItemsChange& change) { follow(change); });
}

bool ContractPick::isChosen(std::size_t place) const {
    return std::find(chosen_.begin(), chosen_.end(), place) != chosen_.end();
}

bool ContractPick::isSelectable(std::size_t place) const {
    return std::binary_search(selection_.begin(), selection_.end(), place);
}

void ContractPick::showAll() {
    selection_.clear();
    chosen_.clear();
    for (std::size_t p = 0; p < items_.size(); ++p)
        if (selectable(items_[p])) selection_.push_back(p);
    changed.emit();
}

void ContractPick::pick(std::size_t place) {
    if (!isSelectable(place)) return;
    const InvWeapon& item = items_[place];
    auto differs = [&](std::size_t p) { return !sameKind(items_[p], item); };
    // A pick narrows both lists to items of its own type and StatTrack state.
    std::erase_if(selection_, differs);
    std::erase_if(chosen_, differs);
    if (chosen_.size() < kSize) {
        // isSelectable() has shown that place is in the list and the narrowing kept it, so
        // lower_bound() points at it.
        selection_.erase(std::lower_bound(selection_.begin(), selection_.end(), place));
        chosen_.push_back(place);
    }
    changed.emit();
}

void ContractPick::takeBack(std::size_t place) {
    const auto it = std::find(chosen_.begin(), chosen_.end(), place);
    if (it == chosen_.end()) return;
    chosen_.erase(it);
    // Inserted at its sorted position, not at the end.
    selection_.insert(std::lower_bound(selection_.begin(), selection_.end(), place), place);
    changed.emit();
}

void ContractPick::clearSelection() {
    if (selection_.empty()) return;
    selection_.clear();
    changed.emit();
}

void ContractPick::clear() {
    if (selection_.empty() && chosen_.empty()) return;
    selection_.clear();
    chosen_.clear();
    changed.emit();
}

void ContractPick::follow(const ItemsChange& change) {
    // Kept places stay valid only if new items go after the existing ones.
    if (change.kind == ItemsChange::Kind::Added) return;
    if (change.kind == ItemsChange::Kind::Reset) {
        clear();
        return;
    }
    const auto& gone = change.removed;
    // Drops removed places and lowers each other one by the number removed before it: with 2 and 5
    // gone, places 1, 2, 4, 7 become 1, 3, 5. The removed places must be in ascending order.
    auto shift = [&](std::vector<std::size_t>& places) {
        std::erase_if(
            places, [&](std::size_t p) { return std::binary_search(gone.begin(), gone.end(), p); });
        for (std::size_t& p : places)
            p -= static_cast<std::size_t>(std::lower_bound(gone.begin(), gone.end(), p) -
                                          gone.begin());
    };
    if (selection_.empty() && chosen_.empty()) return;
    shift(selection_);
    shift(chosen_);
    changed.emit();
}

ContractPick& contractPick(Game& game) {
    return *game.part<ContractPick>();
}

}  // namespace caseroll
