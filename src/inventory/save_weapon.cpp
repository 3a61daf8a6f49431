#include "inventory/save_weapon.hpp"

#include <algorithm>
#include <cctype>

#include "core/rarity_label.hpp"
#include "core/save_load.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/rarity.hpp"
#include "state/art.hpp"
#include "state/messages.hpp"
#include "state/owned_items.hpp"
#include "state/player_state.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

HolderItem* cardOf(const ElementRef& ref) {
    Element* e = ref.get();
    return e ? e->component<HolderItem>() : nullptr;
}

}  // namespace

void SaveWeapon::declare(Binder& b) {
    b.ref("cardTemplate", cardTemplate);
    b.ref("IF", IF);
    b.ref("dropLabel", dropLabel);
    b.optionalRef("itemStatTrack", itemStatTrack);
    b.optionalRef("showall1", showall1);
    b.optionalRef("invnote", invnote);
    b.ref("leftblock", places.leftblock);
    b.ref("upblock", places.upblock);
    b.ref("inventorypan", places.inventorypan);
    b.ref("Example1", places.Example1);
    b.ref("blockImage", places.blockImage);
    b.optionalRef("contrpan", places.contrpan);
}

void SaveWeapon::awake() {
    game().slots.saveWeapon.set(this);
    places.content = self();
    playerState(game()).items().changed.connect(
        lifetime(), [this](const ItemsChange& change) { onItems(change); });
}

void SaveWeapon::start() {
    Content = self();
    sprites = art(game()).sprites;
    // The inventory tab ends with the load flow and all items shown, which also offers the
    // page arrow when there are more than a page's worth; the contract shows all items.
    Shell& s = shell(game());
    s.inventoryTabShown.connect(lifetime(), [this] {
        if (SaveLoad* save = game().slots.saveload.get()) save->Loading();
        ViewAll();
    });
    s.allItemsAsked.connect(lifetime(), [this] { ViewAll(); });
    byName_.clear();
    for (const Picture& p : sprites) byName_[p.name].push_back(p);
    v = 0;
}

void SaveWeapon::update() {
    if (!invnote) return;
    const Element* pan = places.inventorypan.get();
    const Element* list = Content.get();
    if (!pan || !list || !pan->shownInHierarchy() || places.contrpan.shown()) {
        invnote.hide();
        return;
    }
    // What the player sees: a shown card in the list. The search stops at the first one, which
    // is the first of page one whenever there is one.
    const bool any = std::any_of(list->children().begin(), list->children().end(),
                                 [](const auto& c) { return c->shown() && !c->isTemplate(); });
    invnote.setShown(!any);
    if (!any)
        invnote.setText(text(game(), itemHolderList.empty() && playerState(game()).items().empty()
                                         ? msg::InvEmpty
                                         : msg::InvNoMatch));
}

bool SaveWeapon::invoke(std::string_view op, std::string_view) {
    using Op = void (SaveWeapon::*)();
    static constexpr std::pair<std::string_view, Op> ops[] = {
        {"SearchWeap", &SaveWeapon::SearchWeap},     {"ViewSimple", &SaveWeapon::ViewSimple},
        {"ViewAqua", &SaveWeapon::ViewAqua},         {"ViewBlue", &SaveWeapon::ViewBlue},
        {"ViewPurple", &SaveWeapon::ViewPurple},     {"ViewPink", &SaveWeapon::ViewPink},
        {"ViewRed", &SaveWeapon::ViewRed},           {"ViewAll", &SaveWeapon::ViewAll},
        {"Destroychild", &SaveWeapon::Destroychild}, {"SortFunc2", &SaveWeapon::SortFunc2}};
    for (const auto& [name, fn] : ops)
        if (name == op) {
            (this->*fn)();
            return true;
        }
    return false;
}

const std::vector<Picture>* SaveWeapon::picturesNamed(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

HolderItem* SaveWeapon::holderScript() const {
    return cardOf(holder);
}

void SaveWeapon::Destroychild() {
    for (const ElementRef& card : itemHolderList)
        if (Element* e = card.get()) game().scene().remove(*e);
    itemHolderList.clear();
    if (SaveLoad* save = game().slots.saveload.get()) save->Loading();
    playerState(game()).setWeapCount(static_cast<int>(playerState(game()).items().size()));
}

void SaveWeapon::onItems(const ItemsChange& change) {
    const std::size_t now = playerState(game()).items().size();
    switch (change.kind) {
        case ItemsChange::Kind::Added:
            if (itemHolderList.size() == change.first) {
                addCards(change.first);
                break;
            }
            rebuildCards();
            break;
        case ItemsChange::Kind::Removed:
            if (itemHolderList.size() == now + change.removed.size()) {
                removeCards(change.removed);
                break;
            }
            rebuildCards();
            break;
        case ItemsChange::Kind::Reset:
            rebuildCards();
            break;
    }
    markLast();
}

void SaveWeapon::rebuildCards() {
    for (const ElementRef& card : itemHolderList)
        if (Element* e = card.get()) game().scene().remove(*e);
    itemHolderList.clear();
    addCards(0);
}

void SaveWeapon::addCards(std::size_t from) {
    const OwnedItems& items = playerState(game()).items();
    const Element* tmpl = cardTemplate.get();
    Element& content = Content ? *Content : element();
    itemHolderList.reserve(items.size());
    for (std::size_t i = from; i < items.size(); ++i) {
        const InvWeapon& item = items[i];
        Element* card = tmpl ? &game().scene().instantiate(*tmpl, content) : nullptr;
        HolderItem* h = card ? card->component<HolderItem>() : nullptr;
        if (!h) return;
        const auto* pictures = picturesNamed(item.SpriteName);
        h->fill(item, pictures ? pictures->back()
                               : Picture{item.SpriteName, "Sprites/" + item.SpriteName});
        h->itemID = static_cast<int>(i);
        itemHolderList.emplace_back(card);
    }
}

void SaveWeapon::removeCards(const std::vector<std::size_t>& places) {
    for (auto p = places.rbegin(); p != places.rend(); ++p) {
        if (*p >= itemHolderList.size()) continue;
        if (Element* e = itemHolderList[*p].get()) game().scene().remove(*e);
        itemHolderList.erase(itemHolderList.begin() + static_cast<std::ptrdiff_t>(*p));
    }
    for (std::size_t i = places.empty() ? 0 : places.front(); i < itemHolderList.size(); ++i)
        if (HolderItem* card = cardOf(itemHolderList[i])) card->itemID = static_cast<int>(i);
}

void SaveWeapon::markLast() {
    holder = itemHolderList.empty() ? ElementRef() : itemHolderList.back();
    // A new last card registers itself on its first frame; one that had its frame does here.
    if (HolderItem* last = cardOf(holder); last && last->started())
        game().slots.holderItem.set(last);
}

void SaveWeapon::SortFunc2() {
    for (std::size_t i = 0; i < itemHolderList.size(); ++i)
        if (HolderItem* card = cardOf(itemHolderList[i])) card->itemID = static_cast<int>(i);
    playerState(game()).items().renumber();
}

void SaveWeapon::SearchWeap() {
    InventoryManager* pages = game().slots.inventoryManager.get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    const std::string wanted = lowerCase(IF.text());
    for (const ElementRef& ref : itemHolderList)
        if (const HolderItem* card = cardOf(ref))
            ref.setShown(card->searchName().find(wanted) != std::string::npos);
    if (!wanted.empty()) return;
    if (v == 0) {
        if (pages) {
            pages->rightb.show();
            pages->firstPage();
            pages->ChangePage();
        }
    } else if (v >= 1 && v <= 6) {
        viewRarity(kRarities[static_cast<std::size_t>(v - 1)]);
    } else if (v == 7) {
        ViewAll();
    }
}

void SaveWeapon::viewRarity(const RarityClass& r) {
    v = r.filterNumber;
    dropLabel.setText(caption(game(), r.filterLabel));
    if (dropLabel && dropLabel->label) dropLabel->label->color = rarityColor(r);
    if (InventoryManager* pages = game().slots.inventoryManager.get()) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    // The whole class at once, without pages.
    for (const ElementRef& ref : itemHolderList)
        if (Element* card = ref.get()) card->setShown(card->tag() == r.type);
    closeDropdown();
}

void SaveWeapon::ViewSimple() {
    viewRarity(kRarities[0]);
}
void SaveWeapon::ViewAqua() {
    viewRarity(kRarities[1]);
}
void SaveWeapon::ViewBlue() {
    viewRarity(kRarities[2]);
}
void SaveWeapon::ViewPurple() {
    viewRarity(kRarities[3]);
}
void SaveWeapon::ViewPink() {
    viewRarity(kRarities[4]);
}
void SaveWeapon::ViewRed() {
    viewRarity(kRarities[5]);
}

void SaveWeapon::ViewAll() {
    v = 7;
    if (showall1) dropLabel.setText(showall1.text());
    if (dropLabel && dropLabel->label) dropLabel->label->color = Color{0, 0, 0, 1};
    InventoryManager* pages = game().slots.inventoryManager.get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.show();
    }
    for (const ElementRef& ref : itemHolderList) ref.show();
    if (pages) {
        pages->firstPage();
        pages->ChangePage();
    }
    closeDropdown();
}

void SaveWeapon::closeDropdown() {
    // The open list and its blocker are top-level children of the canvas.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (!canvas) return;
    for (const auto& c : canvas->children())
        if (c->name() == "Dropdown List" || c->name() == "Blocker") game().scene().remove(*c);
}

}  // namespace caseroll
