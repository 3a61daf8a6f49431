#pragma once

#include <array>
#include <string>
#include <vector>

#include "rules/rulebook.hpp"

namespace caseroll {

// One item a case can drop, with its chance per cell.
struct ItemOdds {
    std::string sprite;
    std::string name;
    int value = 0;  // what the item is worth when kept
    double chance = 0;
};

// One rarity class of a case: its chance per cell and the items its pool draws from.
struct RarityOdds {
    std::string rarity;
    double chance = 0;
    bool statTrack = false;
    std::vector<ItemOdds> items;
};

// Whether each rolled class's cell marks its drop StatTrack (the cell templates decide).
using StatTrackClasses = std::array<bool, 3>;

// The odds of case `caseNumber`, derived from its pools and the roll's own draw constants;
// empty for a case the roll does not draw pictures for.
std::vector<RarityOdds> oddsOfCase(const Rulebook& data, int caseNumber,
                                   const StatTrackClasses& statTrack);

// A chance as a percentage without trailing zeros: 0.901 -> "90.1 %", 0.0005 -> "0.05 %".
std::string percentText(double chance);

}  // namespace caseroll
