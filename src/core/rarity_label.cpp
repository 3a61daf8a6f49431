/*
 * Writes a rarity's name and colour on a label; an unknown type empties the text but keeps the
 * colour.
 */
#include "core/rarity_label.hpp"

#include "core/rarity.hpp"

namespace caseroll {

void showRarity(const ElementRef& label, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    label.setText(r ? r->filterLabel : std::string_view());
    if (Element* e = label.get(); e && e->label && r) e->label->color = r->filterColor;
}

}  // namespace caseroll
