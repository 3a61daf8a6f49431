/*
 * Turns a cell's two draws into an item, and that item into the opening that drops it. The class
 * draw selects the pool, the picture draw indexes it, and the resulting sprite leads to the
 * catalogue entry.
 */
#include "rules/drop.hpp"

#include "rules/item_value.hpp"

namespace caseroll {

std::optional<DrawnItem> drawnItem(const WScript& pools, CellDraw draw) {
    const int cls = cellodds::classOfDraw(draw.a);
    const std::vector<std::string>& pool = rolledPool(pools, cls);
    if (draw.k < 0 || static_cast<std::size_t>(draw.k) >= pool.size()) return std::nullopt;
    const cellodds::CellClass& kind = cellodds::kClasses[static_cast<std::size_t>(cls)];
    return DrawnItem{pool[static_cast<std::size_t>(draw.k)], std::string(kind.rarity),
                     kind.statTrack};
}

PendingOpening openingOf(const std::vector<Knifes>& catalogue, int caseNumber,
                         const DrawnItem& item) {
    PendingOpening o;
    o.caseNumber = caseNumber;
    o.sprite = item.sprite;
    o.rarity = item.rarity;
    o.stattrack = item.stattrack;
    // A sprite the catalogue lacks leaves the name empty and sellcost at 0.
    if (const Knifes* entry = catalogueBySprite(catalogue, o.sprite)) {
        o.sellcost = saleValue(itemValue(entry->knifePrice, o.stattrack));
        o.name = entry->weapName;
    }
    return o;
}

}  // namespace caseroll
