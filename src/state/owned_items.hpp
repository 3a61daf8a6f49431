#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/signal.hpp"
#include "state/record.hpp"

namespace caseroll {

// What changed in the owned items: `count` entries from `first` were added at the end, or the
// entries at `removed` (ascending places, as they were before the change) left the list, or
// the whole list was replaced.
struct ItemsChange {
    enum class Kind { Reset, Added, Removed };
    Kind kind = Kind::Reset;
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<std::size_t> removed;
};

// The items the player owns, in list order, and those of the loaded record this build cannot
// show (a newer catalogue's), which are saved back after the shown ones exactly as they came.
// An entry's number (knifeID) is its place once `renumber` ran; the record keeps whatever
// numbers were there when it was saved.
class OwnedItems {
public:
    const std::vector<InvWeapon>& all() const { return items_; }
    const std::vector<InvWeapon>& unshown() const { return unshown_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const InvWeapon& operator[](std::size_t i) const { return items_[i]; }

    // The items of a loaded record: those shown and those kept aside.
    void load(std::vector<InvWeapon> shown, std::vector<InvWeapon> unshown);
    // Nothing owned, nothing kept aside.
    void clear();
    // Forgets the items kept aside (the account reset); the shown ones stay.
    void forgetUnshown() { unshown_.clear(); }
    void add(InvWeapon item);
    void add(std::vector<InvWeapon> items);
    // Removes the entries at these places (any order, repeats ignored).
    void remove(std::vector<std::size_t> places);
    // Marks entry i as given away: a save leaves it out until it is removed.
    void giveAway(std::size_t i, bool away = true);
    // Entry i gets the number i.
    void renumber();
    // How many items the record counts: those not given away and those kept aside.
    std::size_t recordCount() const;

    // The record text of `record` (its item list ignored) with these items: the kept ones in
    // order, then those kept aside.
    std::string recordText(SaveData record);

    Signal<const ItemsChange&> changed;

private:
    std::vector<InvWeapon> items_;
    std::vector<InvWeapon> unshown_;
};

}  // namespace caseroll
