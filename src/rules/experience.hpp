#pragma once

#include <optional>
#include <string_view>

#include "rules/rarity.hpp"

namespace caseroll {

// Experience per action by rarity, in the order of the rarity classes.
enum class ExpAction { Roll, InventorySale, ShopUnit, Contract };

inline int experienceFor(ExpAction action, std::string_view type) {
    static constexpr int table[4][6] = {
        {25, 35, 50, 70, 100, 250},   // a case roll settles on the item
        {5, 10, 15, 20, 25, 30},      // sold from the inventory
        {25, 50, 75, 100, 175, 200},  // bought in the shop, per unit
        {0, 50, 75, 100, 175, 200},   // contract result
    };
    const RarityClass* r = rarityOf(type);
    return r ? table[static_cast<int>(action)][r->index] : 0;
}

// The rank ladder: names and the experience each rank needs for the next one.
struct RankStep {
    std::string_view name;
    int needed;  // 0 for the top rank
};

inline constexpr RankStep kRanks[18] = {
    {"Bronze 1", 1000},     {"Bronze 2", 2000},  {"Bronze 3", 3000},  {"Bronze 4", 4000},
    {"Silver 1", 5000},     {"Silver 2", 6000},  {"Silver 3", 7000},  {"Silver 4", 8000},
    {"Gold 1", 9000},       {"Gold 2", 10000},   {"Gold 3", 11000},   {"Gold 4", 12000},
    {"Master 1", 13000},    {"Master 2", 14000}, {"Master 3", 15000}, {"Platinum 1", 16000},
    {"Platinum 2", 100000}, {"Diamond", 0},
};

inline std::optional<RankStep> rankStep(int rank) {
    if (rank < 1 || rank > 18) return std::nullopt;
    return kRanks[rank - 1];
}

}  // namespace caseroll
