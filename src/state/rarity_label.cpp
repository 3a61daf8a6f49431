#include "state/rarity_label.hpp"

#include "rules/rarity.hpp"
#include "state/text.hpp"

namespace caseroll {

void showRarity(Game& game, const ElementRef& label, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    label.setText(r ? caption(game, r->filterLabel) : std::string());
    if (Element* e = label.get(); e && e->label && r) e->label->color = rarityColor(*r);
}

}  // namespace caseroll
