/*
 * Shows what a case can drop, as text rows and item cards, with odds worked out at the moment they
 * are asked for. Both the panel and the one-line summary go through odds(), which joins the game
 * data with the StatTrack marks CaseScript reads from its cell templates, so the two give the same
 * chances. Controls reach Show and Close through invoke. Before that, start has hidden the panel
 * and written the captions of controls that stand elsewhere in the scene.
 */
#include "cases/odds_panel.hpp"

#include <cstdlib>

#include "cases/case_script.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "rules/rarity.hpp"
#include "state/messages.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// A rarity key with no class of its own is shown as it stands, so its line is never left without a
// name.
std::string rarityLabel(Game& game, std::string_view type) {
    const RarityClass* r = rarityOf(type);
    return r ? caption(game, r->filterLabel) : std::string(type);
}

// A missing child, or one without a label, is skipped, so a card template may leave out any of
// these texts.
void setChildText(Element& parent, std::string_view name, const std::string& value) {
    if (Element* e = parent.findChild(name); e && e->label) e->label->text = value;
}

}  // namespace

void OddsPanel::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"oddspan", &oddspan},
                              {"oddsblock", &oddsblock},
                              {"oddstitle", &oddstitle},
                              {"oddsgrid", &oddsgrid},
                              {"oddsitem", &oddsitem}})
        b.ref(field, *ref);
    b.refs("oddsrows", oddsrows);
}

void OddsPanel::start() {
    oddspan.hide();
    oddsblock.hide();
    // The odds controls live on the case cards, the opening views and the confirmation.
    Game& g = game();
    const std::string caption = text(g, msg::OddsButton);
    // The names run from oddscard0text and oddsopen0text to oddscard3text and oddsopen3text; one
    // absent from the scene is passed over.
    for (int k = 0; k < 4; ++k)
        for (const std::string name : {"oddscard", "oddsopen"})
            if (Element* e = g.scene().findByName(name + std::to_string(k) + "text"); e && e->label)
                e->label->text = caption;
    if (Element* e = g.scene().findByName("podtvoddsbtntext"); e && e->label)
        e->label->text = caption;
    if (Element* e = g.scene().findByName("oddsclosetext"); e && e->label)
        e->label->text = text(g, msg::BtnClose);
}

std::vector<RarityOdds> OddsPanel::odds(int caseNumber) {
    // With no CaseScript in its slot the StatTrack classes take their default value and the odds
    // are still computed.
    const CaseScript* cs = game().slot<CaseScript>().get();
    const StatTrackClasses stat = cs ? cs->statTrackClasses() : StatTrackClasses{};
    return oddsOfCase(game().data(), caseNumber, stat);
}

std::string OddsPanel::summaryLine(int caseNumber) {
    std::string line;
    for (const RarityOdds& r : odds(caseNumber)) {
        // The gap goes before each entry but the first, so the line has no trailing spaces; a case
        // without odds gives an empty string.
        if (!line.empty()) line += "   ";
        line += rarityLabel(game(), r.rarity) + " " + percentText(r.chance);
    }
    return line;
}

void OddsPanel::Show(int caseNumber) {
    Game& g = game();
    const auto all = odds(caseNumber);
    // A case without odds leaves shownCase, the texts and the panel's visibility as they were.
    if (all.empty()) return;
    shownCase = caseNumber;
    std::string name;
    for (const auto& c : g.data().cases)
        if (c.number == caseNumber) name = c.name;
    oddstitle.setText(text(g, msg::OddsTitle) + name);
    // The rows are fixed elements, reused for each case, so the surplus ones are blanked or they
    // would keep the previous case's text: with five rarities and six rows, the sixth is emptied.
    for (std::size_t i = 0; i < oddsrows.size(); ++i) {
        if (i >= all.size()) {
            oddsrows[i].setText("");
            continue;
        }
        const RarityOdds& r = all[i];
        oddsrows[i].setText(rarityLabel(game(), r.rarity) + ": " + percentText(r.chance) +
                            text(g, msg::OddsPerCell) +
                            (r.statTrack ? text(g, msg::OddsStattrack) : std::string()));
    }
    Element* grid = oddsgrid.get();
    const Element* tmpl = oddsitem.get();
    if (grid && tmpl) {
        // The cards are built anew on each Show; without this the previous case's items would stay
        // in the grid.
        g.scene().removeChildren(*grid);
        for (const RarityOdds& r : all)
            for (const ItemOdds& item : r.items) {
                Element& card = g.scene().instantiate(*tmpl, *grid);
                card.setName("oddsitem_" + item.sprite);
                card.setTag(r.rarity);
                if (card.image) card.image->picture = Picture::fromKey("UI/cell_" + r.rarity);
                if (Element* pic = card.findChild("oddsitempic"); pic && pic->image)
                    pic->image->picture = Picture{item.sprite, "Sprites/" + item.sprite};
                setChildText(card, "oddsitemname", item.name);
                setChildText(card, "oddsitemchance", percentText(item.chance));
                setChildText(card, "oddsitemvalue",
                             text(g, msg::OddsValue) + std::to_string(item.value));
                setChildText(card, "oddsitemsale",
                             text(g, msg::SellsFor) + std::to_string(saleValue(item.value)));
            }
    }
    oddsblock.show();
    oddspan.show();
}

void OddsPanel::Close() {
    shownCase = -1;
    oddspan.hide();
    oddsblock.hide();
}

bool OddsPanel::invoke(std::string_view op, std::string_view arg) {
    // The case number arrives as text, and atoi gives 0 for text that is not a number. An op not
    // known here returns false.
    if (op == "Show")
        Show(std::atoi(std::string(arg).c_str()));
    else if (op == "Close")
        Close();
    else
        return false;
    return true;
}

}  // namespace caseroll
