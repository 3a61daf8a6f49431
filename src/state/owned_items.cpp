/*
 * Keeps two lists, the shown items and those kept aside, and builds the record text from both.
 * Loading, clearing, adding and removing change the list first and then emit the change, so
 * listeners read the new list. Marking an entry as given away and renumbering emit nothing.
 */
#include "state/owned_items.hpp"

#include <algorithm>

#include "state/save_data.hpp"

namespace caseroll {

void OwnedItems::load(std::vector<InvWeapon> shown, std::vector<InvWeapon> unshown) {
    items_ = std::move(shown);
    unshown_ = std::move(unshown);
    changed.emit(ItemsChange{});
}

void OwnedItems::clear() {
    load({}, {});
}

void OwnedItems::add(InvWeapon item) {
    items_.push_back(std::move(item));
    changed.emit({ItemsChange::Kind::Added, items_.size() - 1, 1, {}});
}

void OwnedItems::add(std::vector<InvWeapon> items) {
    if (items.empty()) return;
    const std::size_t first = items_.size();
    items_.reserve(first + items.size());
    for (InvWeapon& item : items) items_.push_back(std::move(item));
    changed.emit({ItemsChange::Kind::Added, first, items_.size() - first, {}});
}

void OwnedItems::remove(std::vector<std::size_t> places) {
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    std::erase_if(places, [&](std::size_t p) { return p >= items_.size(); });
    if (places.empty()) return;
    // One pass that keeps every entry not named, in order.
    std::size_t out = places.front();
    std::size_t next = 0;
    // Entries before the first named place stay put. With five items and places {3, 1, 3}, reduced
    // to {1, 3}, entry 2 moves to 1 and entry 4 to 2, and the list shrinks to three.
    for (std::size_t i = places.front(); i < items_.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            ++next;
            continue;
        }
        items_[out++] = std::move(items_[i]);
    }
    items_.resize(out);
    // Braced values are evaluated left to right, so the first place and the count are read before
    // the vector is moved away.
    changed.emit({ItemsChange::Kind::Removed, places.front(), places.size(), std::move(places)});
}

void OwnedItems::giveAway(std::size_t i, bool away) {
    if (i < items_.size()) items_[i].bought = away;
}

void OwnedItems::renumber() {
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i].knifeID = static_cast<std::int32_t>(i);
}

std::size_t OwnedItems::recordCount() const {
    const auto kept =
        std::count_if(items_.begin(), items_.end(), [](const InvWeapon& w) { return !w.bought; });
    return static_cast<std::size_t>(kept) + unshown_.size();
}

std::string OwnedItems::recordText(SaveData record) {
    // Equal counts alone would not do: five items with one given away and one kept aside also
    // count five.
    if (unshown_.empty() && recordCount() == items_.size()) {
        // Every item goes into the record: lend the list for the writing instead of copying
        // thousands of entries.
        record.shopList = std::move(items_);
        std::string text = toJson(record);
        // The list must come back before returning; while the text is written, items_ holds
        // nothing usable.
        items_ = std::move(record.shopList);
        return text;
    }
    record.shopList.clear();
    for (const InvWeapon& w : items_)
        if (!w.bought) record.shopList.push_back(w);
    record.shopList.insert(record.shopList.end(), unshown_.begin(), unshown_.end());
    return toJson(record);
}

}  // namespace caseroll
