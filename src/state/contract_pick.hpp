#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/runtime/signal.hpp"

namespace caseroll {

class Game;
class OwnedItems;
struct ItemsChange;

// The contract's choice among the owned items, by place: the selection list the player picks
// from, in list order, and the contract list, in the order picked, at most ten items of one
// rarity and one StatTrack state. An item in neither is at home in the inventory. It follows
// the owned items: an item that leaves leaves the lists, and a replaced list empties them.
class ContractPick {
public:
    static constexpr std::size_t kSize = 10;

    explicit ContractPick(OwnedItems& items);

    const std::vector<std::size_t>& selection() const { return selection_; }
    const std::vector<std::size_t>& chosen() const { return chosen_; }
    bool isChosen(std::size_t place) const;
    bool isSelectable(std::size_t place) const;

    // Every item but the Arcane ones to the selection list, the chosen ones too.
    void showAll();
    // A press on an item of the selection list: items of another rarity or StatTrack state go
    // home from both lists, and the item joins the contract list while it holds fewer than ten.
    void pick(std::size_t place);
    // A press on an item of the contract list: back to its place in the selection list.
    void takeBack(std::size_t place);
    // The selection list goes home; the contract list stays.
    void clearSelection();
    // Every item goes home.
    void clear();

    Signal<> changed;

private:
    void follow(const ItemsChange& change);

    OwnedItems& items_;
    std::vector<std::size_t> selection_;
    std::vector<std::size_t> chosen_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The contract's choice of the game; every built game has one.
ContractPick& contractPick(Game& game);

}  // namespace caseroll
