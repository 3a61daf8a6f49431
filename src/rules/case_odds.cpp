/*
 * Works out what a case can drop and how likely each item is, using the same constants as the
 * roll. Each rarity class's chance is split evenly over the first pictures of its pool, then names
 * and values are added from the catalogue. percentText() turns such a chance into display text.
 */
#include "rules/case_odds.hpp"

#include <cstdio>

#include "rules/cell_odds.hpp"
#include "rules/item_value.hpp"

namespace caseroll {

std::vector<RarityOdds> oddsOfCase(const Rulebook& data, int caseNumber,
                                   const StatTrackClasses& statTrack) {
    std::vector<RarityOdds> out;
    // The case needs both draw constants and an entry in the rulebook; otherwise the list is
    // empty.
    if (!cellodds::rolledCase(caseNumber) ||
        static_cast<std::size_t>(caseNumber) >= data.cases.size())
        return out;
    const WScript& pools = data.cases[static_cast<std::size_t>(caseNumber)].pools;
    for (int c = 0; c < 3; ++c) {
        RarityOdds r;
        r.rarity = std::string(cellodds::kClasses[static_cast<std::size_t>(c)].rarity);
        r.chance = cellodds::classChance(c);
        r.statTrack = statTrack[static_cast<std::size_t>(c)];
        const int n = cellodds::kPoolDraw[caseNumber][c];
        const std::vector<std::string>& pool = rolledPool(pools, c);
        for (int k = 0; k < n && k < static_cast<int>(pool.size()); ++k) {
            const std::string& sprite = pool[static_cast<std::size_t>(k)];
            // Case 0 purple has 901 of 1000 draws over 5 pictures, so each gets 0.901 / 5 =
            // 0.1802. The divisor is the draw count, not the pool's size.
            const double share = r.chance / n;
            // A picture listed twice among the drawn ones drops twice as often.
            bool merged = false;
            for (auto& item : r.items)
                if (item.sprite == sprite) {
                    item.chance += share;
                    merged = true;
                }
            if (merged) continue;
            ItemOdds item;
            item.sprite = sprite;
            item.name = sprite;
            item.chance = share;
            // A picture missing from the catalogue is still listed, with its sprite as the name
            // and a value of 0.
            if (const Knifes* entry = catalogueBySprite(data.catalogue, sprite)) {
                item.name = entry->weapName;
                item.value = itemValue(entry->knifePrice, r.statTrack);
            }
            r.items.push_back(std::move(item));
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string percentText(double chance) {
    const double percent = chance * 100;
    char text[32];
    // Below 0.1% a third decimal is kept, so small chances lose less to rounding. A pink picture
    // of case 0 has 0.098 / 3, which prints as "3.27 %".
    std::snprintf(text, sizeof text, percent < 0.1 ? "%.3f" : "%.2f", percent);
    std::string s(text);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s + " %";
}

}  // namespace caseroll
