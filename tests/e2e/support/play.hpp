#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "support/live_game.hpp"

namespace caseroll::test {

// What a relaunch must bring back: the balance, the rank and every item with its value.
struct Progress {
    int coins = 0, rank = 0, exp = 0, cases = 0;
    std::vector<std::tuple<std::string, int, bool>> items;  // sprite, value, StatTrack
    bool operator==(const Progress&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Progress& p);

Progress progressOf(LiveGame& g);

// Opens case k from the case list, pays (unless the pass is on), rolls to the stop and keeps or
// sells the drop; the saves it makes are left in flight.
void openCase(LiveGame& g, int k, bool keep);
// Sells the inventory item at position i through its card's window.
void sellItem(LiveGame& g, std::size_t i);
// Steps until the history recorder has nothing left to post, then until the network is quiet;
// false when it never empties.
bool historyDrained(LiveGame& g);

}  // namespace caseroll::test
