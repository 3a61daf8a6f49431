/*
 * Runs one shop card and the purchase dialog it lends to the shop panel. fill() writes a catalogue
 * entry to the card and to the dialog's Buy control. ViewBuy() then moves the dialog into the
 * panel over a copied block and puts its Buy control in the game's slot; CancelBuy() resets the
 * control in that slot and brings the dialog home. awake() has to run first: it records the card
 * as that home and writes the card's id into the dialog's buttons, which invoke() uses to tell
 * cards apart.
 */
#include "shop/item_holder.hpp"

#include <vector>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "shop/buybutton.hpp"
#include "state/art.hpp"
#include "state/language_switch.hpp"
#include "state/messages.hpp"
#include "state/notices.hpp"
#include "state/picture_lookup.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

void ItemHolder::declare(Binder& b) {
    for (auto [field, ref] : {std::pair{"itemPrice", &itemPrice},
                              {"itemImage", &itemImage},
                              {"itemStat", &itemStat},
                              {"itemStat2", &itemStat2},
                              {"buybutton", &buybutton},
                              {"buyt", &buyt},
                              {"TempText", &TempText},
                              {"TempText2", &TempText2},
                              {"itemim2", &itemim2},
                              {"smokeup", &smokeup},
                              {"smokedown", &smokedown},
                              {"blockImage", &blockImage},
                              {"shop", &shop},
                              {"example", &example},
                              {"leftblock", &leftblock},
                              {"upblock", &upblock}})
        b.ref(field, *ref);
    b.optionalRef("itemName", itemName);
    b.optionalRef("itemSale", itemSale);
    b.optionalRef("dialogName", dialogName);
    b.optionalRef("dialogRarity", dialogRarity);
}

void ItemHolder::awake() {
    oldparent = self();
    // The dialog's controls stay this card's while the dialog lives in the shop panel: they
    // name the card, and the other cards and dialogs decline them.
    const std::string me = std::to_string(element().id());
    // Depth-first walk with its own stack; an unbound dialog puts a null on it, which is skipped.
    std::vector<Element*> stack{buyt.get()};
    while (!stack.empty()) {
        Element* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        // The id goes before the button's own argument: on card 42 an argument "1" becomes "42 1"
        // and an empty one becomes "42". invoke() relies on the id standing before the first
        // space.
        if (e->button && (e->button->op.rfind("Buybutton.", 0) == 0 ||
                          e->button->op.rfind("ItemHolder.", 0) == 0))
            e->button->arg = e->button->arg.empty() ? me : me + " " + e->button->arg;
        for (const auto& c : e->children()) stack.push_back(c.get());
    }
    if (Buybutton* buy = buyControl()) {
        Element* dialog = buyt.get();
        buy->belongsTo(me, ElementRef(dialog ? dialog->findPath("quantity") : nullptr),
                       ElementRef(dialog ? dialog->findPath("total") : nullptr));
    }
    languageSwitch(game()).changed.connect(lifetime(), [this] { writeSale(); });
}

void ItemHolder::showSale(int coins) {
    salePrice_ = coins;
    writeSale();
}

// A language change can come before the list fills the card; the price is still -1 then and
// nothing is written. A price of 0 is a real one and is shown.
void ItemHolder::writeSale() {
    if (salePrice_ >= 0) itemSale.setText(text(game(), msg::SellsFor) + std::to_string(salePrice_));
}

bool ItemHolder::invoke(std::string_view op, std::string_view arg) {
    // Without a space find() gives npos and the whole argument is taken as the id. An argument
    // with no id is accepted by whichever card gets it.
    const std::string_view card = arg.substr(0, arg.find(' '));
    if (!card.empty() && card != std::to_string(element().id())) return false;
    if (op == "ViewBuy")
        ViewBuy();
    else if (op == "CancelBuy")
        CancelBuy();
    else if (op == "Translate")
        Translate();
    else
        return false;
    return true;
}

void ItemHolder::fill(const Knifes& entry, const std::optional<Picture>& picture) {
    itemPrice.setText(std::to_string(entry.knifePrice));
    // This also makes filled() true, since it replaces the initial -1.
    showSale(saleValue(entry.knifePrice));
    itemID = entry.knifeID;
    weapName = entry.weapName;
    bought = entry.bought;
    SpriteName = entry.SpriteName;
    type = entry.type;
    itemName.setText(entry.weapName);
    dialogName.setText(entry.weapName);
    showRarity(game(), dialogRarity, entry.type);
    // ViewBuy() picks the glow by this tag.
    element().setTag(entry.type);
    if (Buybutton* buy = buyControl()) {
        // The control keeps its own copy of id and price, so it has to be set again whenever the
        // card is reused for another entry.
        buy->KnifeId = entry.knifeID;
        buy->cost.setText(std::to_string(entry.knifePrice));
        buy->temp = entry.knifePrice;
    }
    // An empty picture clears the one a reused card showed before.
    itemImage.setPicture(picture ? *picture : Picture{});
    itemStat.setText("");
    itemStat2.setText("");
}

// There is no separate flag: the dialog counts as open as soon as its parent is something other
// than this card.
bool ItemHolder::dialogOpen() const {
    const Element* dialog = buyt.get();
    return dialog && dialog->parent() != &element();
}

Buybutton* ItemHolder::buyControl() const {
    Element* e = buybutton.get();
    return e ? e->component<Buybutton>() : nullptr;
}

void ItemHolder::Translate(int) {
    TempText.setText(text(game(), msg::BtnBuy));
    TempText2.setText(text(game(), msg::BtnCancel));
}

void ItemHolder::ViewBuy() {
    Game& g = game();
    notices(g).play(Cue::Click);
    leftblock.show();
    upblock.show();
    parent = shop;
    Translate();
    Element* panel = shop.get();
    if (const Element* block = blockImage.get(); block && panel) {
        Element& copy = g.scene().instantiate(*block, *panel);
        // The tabs remove a card's block by this name.
        copy.setName("blockimage(Clone)");
        // Kept so that CancelBuy() can remove the copy; the original block stays with the card.
        temp = ElementRef(&copy);
    }
    Element* dialog = buyt.get();
    buyt.show();
    // Takes over the example's anchors, pivot and position; the remaining fields of the dialog's
    // rectangle stay its own.
    if (const Element* at = example.get(); at && dialog) {
        RectSpec r = dialog->rect();
        r.anchorMin = at->rect().anchorMin;
        r.anchorMax = at->rect().anchorMax;
        r.pivot = at->rect().pivot;
        r.pos = at->rect().pos;
        dialog->setRect(r);
    }
    const std::string small = itemImage && itemImage->image ? itemImage->image->picture.name : "";
    // With no glow for the tag, both smoke pictures stay as they are.
    if (auto glow = glowFor(art(g).smokes, element().tag())) {
        smokedown.setPicture(glow->down);
        smokeup.setPicture(glow->up);
    }
    // An item without large art shows its own small picture, never the last item's.
    if (auto large = largeById(art(g).large, itemID, small))
        itemim2.setPicture(*large);
    else if (itemImage && itemImage->image)
        itemim2.setPicture(itemImage->image->picture);
    // From this move on dialogOpen() is true, which stops the list from reusing the card while it
    // scrolls.
    if (dialog && panel) g.scene().setParent(*dialog, *panel);
    temp.show();
    if (Buybutton* buy = buyControl()) g.slot<Buybutton>().set(buy);
}

void ItemHolder::CancelBuy() {
    Game& g = game();
    // The slot holds the control of the dialog opened last, so its quantity is back at 1 when it
    // is next opened.
    if (Buybutton* inUse = g.slot<Buybutton>().get()) inUse->reset();
    leftblock.hide();
    upblock.hide();
    Element* panel = shop.get();
    Element* home = oldparent.get();
    if (!panel || !home) return;
    // The dialogs are gathered first because setParent() changes the panel's children, which must
    // not happen while they are being iterated.
    std::vector<ElementRef> open;
    for (const auto& c : panel->children())
        if (c->name() == "Buy") open.emplace_back(c.get());
    for (const ElementRef& dialog : open) {
        if (Element* block = temp.get()) g.scene().remove(*block);
        dialog->hide();
        g.scene().setParent(*dialog, *home);
    }
}

}  // namespace caseroll
