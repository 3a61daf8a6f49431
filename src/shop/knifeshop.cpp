#include "shop/knifeshop.hpp"

#include <cctype>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/item_value.hpp"
#include "rules/rarity.hpp"
#include "shop/buybutton.hpp"
#include "shop/item_holder.hpp"
#include "shop/shop_manager.hpp"
#include "state/art.hpp"
#include "state/game_data.hpp"
#include "state/picture_lookup.hpp"
#include "state/rarity_label.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

ItemHolder* holderOf(const ElementRef& ref) {
    Element* e = ref.get();
    return e ? e->component<ItemHolder>() : nullptr;
}

// Ids the search never shows.
bool hiddenFromSearch(int id) {
    return (id >= 117 && id <= 121) || (id >= 162 && id <= 166);
}

}  // namespace

void Knifeshop::declare(Binder& b) {
    b.ref("cardTemplate", cardTemplate);
    b.ref("IF", IF);
    b.ref("labeltxt", labeltxt);
    b.ref("inventorypan", inventorypan);
    b.optionalRef("showall1", showall1);
}

void Knifeshop::awake() {
    Content = self();
    knifelist = game().data().catalogue;
    // Without pictures to show, the first frame builds the list.
    if (!art(game()).sprites.empty())
        setUp();
    else
        game().slot<Knifeshop>().set(this);
}

void Knifeshop::start() {
    setUp();
}

void Knifeshop::setUp() {
    sprites = art(game()).sprites;
    game().slot<Knifeshop>().set(this);
    // Both calls come here; only the first builds.
    if (Content && Content->childCount() < 2) FillList();
    v = 0;
}

bool Knifeshop::invoke(std::string_view op, std::string_view) {
    using Op = void (Knifeshop::*)();
    static constexpr std::pair<std::string_view, Op> ops[] = {
        {"SearchWeap", &Knifeshop::SearchWeap}, {"ViewSimple", &Knifeshop::ViewSimple},
        {"ViewAqua", &Knifeshop::ViewAqua},     {"ViewBlue", &Knifeshop::ViewBlue},
        {"ViewPurple", &Knifeshop::ViewPurple}, {"ViewPink", &Knifeshop::ViewPink},
        {"ViewRed", &Knifeshop::ViewRed},       {"ViewAll", &Knifeshop::ViewAll},
        {"FillList", &Knifeshop::FillList}};
    for (const auto& [name, fn] : ops)
        if (name == op) {
            (this->*fn)();
            return true;
        }
    return false;
}

ItemHolder* Knifeshop::card(std::size_t i) const {
    return i < itemHolderList.size() ? holderOf(itemHolderList[i]) : nullptr;
}

ItemHolder* Knifeshop::cardById(int id) const {
    ItemHolder* found = nullptr;
    for (const ElementRef& ref : itemHolderList)
        if (ItemHolder* h = holderOf(ref); h && h->itemID == id) found = h;
    return found;
}

void Knifeshop::FillList() {
    inventorypan.hide();
    const Element* tmpl = cardTemplate.get();
    if (!tmpl || !Content) return;
    for (Knifes& entry : knifelist) {
        Element& card = game().scene().instantiate(*tmpl, *Content);
        holder = ElementRef(&card);
        ItemHolder* h = card.component<ItemHolder>();
        if (!h) continue;
        h->itemPrice.setText(std::to_string(entry.knifePrice));
        h->showSale(saleValue(entry.knifePrice));
        h->itemID = entry.knifeID;
        h->weapName = entry.weapName;
        h->bought = entry.bought;
        h->SpriteName = entry.SpriteName;
        h->itemName.setText(entry.weapName);
        h->dialogName.setText(entry.weapName);
        showRarity(game(), h->dialogRarity, entry.type);
        if (entry.bought) card.hide();
        h->type = entry.type;
        card.setTag(entry.type);
        Buybutton* buy = h->buyControl();
        if (buy) {
            buy->KnifeId = entry.knifeID;
            buy->cost.setText(std::to_string(entry.knifePrice));
            buy->temp = entry.knifePrice;
        }
        itemHolderList.push_back(holder);
        buyButtonList.push_back(h->buybutton);
        // The last picture of that name wins; unnamed pictures never match.
        if (!entry.SpriteName.empty())
            if (auto picture = pictureByName(sprites, entry.SpriteName))
                h->itemImage.setPicture(*picture);
        entry.statrack = false;
        h->itemStat.setText("");
        h->itemStat2.setText("");
    }
}

void Knifeshop::SearchWeap() {
    ShopManager* pages = game().slot<ShopManager>().get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    const std::string wanted = lowerCase(IF.text());
    if (!wanted.empty()) {
        for (std::size_t i = 0; i < itemHolderList.size(); ++i) {
            ItemHolder* h = card(i);
            if (!h) continue;
            const bool bought = i < knifelist.size() && knifelist[i].bought;
            itemHolderList[i].setShown(lowerCase(h->weapName).find(wanted) != std::string::npos &&
                                       !bought && !hiddenFromSearch(h->itemID));
        }
        return;
    }
    // An empty search returns to the view in force.
    if (v == 0) {
        if (pages) {
            pages->rightb.show();
            pages->leftb.hide();
            pages->s = 1;
            pages->ChangePage();
        }
    } else if (v >= 1 && v <= 6) {
        viewRarity(kRarities[static_cast<std::size_t>(v - 1)]);
    } else if (v == 7) {
        ViewAll();
    }
}

void Knifeshop::viewRarity(const RarityClass& r) {
    v = r.filterNumber;
    labeltxt.setText(caption(game(), r.filterLabel));
    showFilterCaption(labeltxt, rarityColor(r));
    if (ShopManager* pages = game().slot<ShopManager>().get()) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    for (const ElementRef& ref : itemHolderList)
        if (Element* c = ref.get()) {
            const ItemHolder* h = c->component<ItemHolder>();
            c->setShown(c->tag() == r.type && h && !h->bought);
        }
    closeDropdown();
}

void Knifeshop::ViewSimple() {
    viewRarity(kRarities[0]);
}
void Knifeshop::ViewAqua() {
    viewRarity(kRarities[1]);
}
void Knifeshop::ViewBlue() {
    viewRarity(kRarities[2]);
}
void Knifeshop::ViewPurple() {
    viewRarity(kRarities[3]);
}
void Knifeshop::ViewPink() {
    viewRarity(kRarities[4]);
}
void Knifeshop::ViewRed() {
    viewRarity(kRarities[5]);
}

void Knifeshop::ViewAll() {
    v = 7;
    if (showall1) labeltxt.setText(showall1.text());
    showFilterCaption(labeltxt, Color{0, 0, 0, 1});
    ShopManager* pages = game().slot<ShopManager>().get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.show();
    }
    for (const ElementRef& ref : itemHolderList)
        if (const ItemHolder* h = holderOf(ref); h && !h->bought) ref.show();
    if (pages) {
        pages->s = 1;
        pages->ChangePage();
    }
    closeDropdown();
}

void Knifeshop::closeDropdown() {
    // The open list and its blocker are top-level children of the canvas.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (!canvas) return;
    for (const auto& c : canvas->children())
        if (c->name() == "Dropdown List" || c->name() == "Blocker") game().scene().remove(*c);
}

}  // namespace caseroll
