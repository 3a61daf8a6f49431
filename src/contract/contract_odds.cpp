/*
 * Works out what a full contract can give and draws one card per result. The chances come from
 * walking the whole draw range of the contract table, not from sampling, so the list follows the
 * table as it stands. A refresh reads the current choice, recomputes the list and rebuilds the
 * cards from a template.
 */
#include "contract/contract_odds.hpp"

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/case_odds.hpp"
#include "rules/contract_table.hpp"
#include "rules/item_value.hpp"
#include "state/contract_pick.hpp"
#include "state/game_data.hpp"
#include "state/messages.hpp"
#include "state/owned_items.hpp"
#include "state/player_state.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

constexpr std::size_t kContractSize = 10;

// Does nothing when the child or its label is absent, so a template may leave out a line.
void setChildText(Element& parent, std::string_view name, const std::string& value) {
    if (Element* e = parent.findChild(name); e && e->label) e->label->text = value;
}

}  // namespace

void ContractOdds::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"contractodds", &contractodds},
                              {"contractoddsgrid", &contractoddsgrid},
                              {"contractoddsitem", &contractoddsitem},
                              {"contractoddstitle", &contractoddstitle}})
        b.ref(field, *ref);
}

void ContractOdds::start() {
    contractodds.hide();
    contractoddstitle.setText(text(game(), msg::ContractResults));
}

// Each of the n draw numbers weighs 1/n, and numbers that lead to the same item and StatTrack
// state are added up. With n = 4 and rows A, A, B, C the result is A 0.5, B 0.25, C 0.25, in order
// of first appearance. A range of 0 gives an empty list and never divides.
std::vector<ContractChance> ContractOdds::chances(const std::string& rarity, bool stattrack) const {
    std::vector<ContractChance> out;
    const int n = contractDrawRange(game().data().contract, rarity, stattrack);
    for (int b = 0; b < n; ++b) {
        const auto row = contractRow(game().data().contract, rarity, stattrack, b);
        // A number without a row is passed over but still counts in n, so the chances then add up
        // to less than 1.
        if (!row) continue;
        bool merged = false;
        for (auto& c : out)
            if (c.catalogueId == row->catalogueId && c.stattrack == row->stattrack) {
                c.chance += 1.0 / n;
                merged = true;
            }
        if (merged) continue;
        ContractChance c;
        c.catalogueId = row->catalogueId;
        c.stattrack = row->stattrack;
        c.chance = 1.0 / n;
        if (const Knifes* k = catalogueById(game().data().catalogue, row->catalogueId)) {
            c.sprite = k->SpriteName;
            c.name = k->weapName;
        }
        out.push_back(std::move(c));
    }
    return out;
}

void ContractOdds::refresh() {
    Game& g = game();
    const std::vector<std::size_t>& chosen = contractPick(g).chosen();
    const OwnedItems& items = playerState(g).items();
    // The size test comes first because front() on an empty choice is undefined.
    if (chosen.size() != kContractSize || chosen.front() >= items.size()) {
        shownChances.clear();
        contractodds.hide();
        return;
    }
    // All ten share one rarity and StatTrack state, so the first stands for the rest.
    const InvWeapon& first = items[chosen.front()];
    shownChances = chances(first.type, first.stattrack);
    Element* grid = contractoddsgrid.get();
    const Element* tmpl = contractoddsitem.get();
    if (!grid || !tmpl) return;
    // The old cards go first, otherwise each refresh would add to them.
    g.scene().removeChildren(*grid);
    for (const ContractChance& c : shownChances) {
        Element& card = g.scene().instantiate(*tmpl, *grid);
        card.setName("contractodds_" + c.sprite);
        if (Element* pic = card.findChild("contractoddspic"); pic && pic->image)
            pic->image->picture = Picture{c.sprite, "Sprites/" + c.sprite};
        setChildText(card, "contractoddsname", c.name + (c.stattrack ? " StatTrack*" : ""));
        setChildText(card, "contractoddschance", percentText(c.chance));
        if (const Knifes* k = catalogueBySprite(g.data().catalogue, c.sprite))
            setChildText(card, "contractoddsvalue",
                         text(g, msg::SellsFor) +
                             std::to_string(saleValue(itemValue(k->knifePrice, c.stattrack))));
    }
    contractodds.show();
}

}  // namespace caseroll
