#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/fair_draw.hpp"
#include "rules/items.hpp"
#include "rules/roll_motion.hpp"

namespace caseroll {

// What a rolled cell's draw stands for: a picture of its class's pool, the class's rarity and
// whether the class's items are StatTrack.
struct DrawnItem {
    std::string sprite, rarity;
    bool stattrack = false;
    bool operator==(const DrawnItem&) const = default;
};

// The item a cell draw of case `pools` stands for; nothing when the picture draw falls outside
// the class's pool (a data error: the loader checks the pools' sizes).
std::optional<DrawnItem> drawnItem(const WScript& pools, CellDraw draw);

// The opening of case `caseNumber` that drops `item`: its catalogue name and what selling it
// pays. What it stands on (counter, experience, payment, history id) is the opening's to add.
PendingOpening openingOf(const std::vector<Knifes>& catalogue, int caseNumber,
                         const DrawnItem& item);

}  // namespace caseroll
