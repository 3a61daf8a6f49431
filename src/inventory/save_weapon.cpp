/*
 * Draws one page of the player's items as cards and reuses the cards it already has. A view
 * operation picks the mode and filter, then normally goes through the page manager, which sets the
 * arrows and calls back into showPage with the bounds. From there refresh turns mode and bounds
 * into rows_, the places of the wanted items, and brings the cards in line. A change of the items
 * enters at refresh directly, so it keeps the mode and the page. Cards and rows_ share one index,
 * and code that changes one must keep the other in step.
 */
#include "inventory/save_weapon.hpp"

#include <algorithm>
#include <cctype>

#include "inventory/inventory_manager.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "rules/rarity.hpp"
#include "state/art.hpp"
#include "state/messages.hpp"
#include "state/owned_items.hpp"
#include "state/player_state.hpp"
#include "state/rarity_label.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which bytes
// outside ASCII can be.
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
    b.optionalRef("showall1", showall1);
    b.optionalRef("invnote", invnote);
    b.ref("leftblock", places.leftblock);
    b.ref("upblock", places.upblock);
    b.ref("inventorypan", places.inventorypan);
    b.ref("Example1", places.Example1);
    b.ref("blockImage", places.blockImage);
    b.optionalRef("contrpan", places.contrpan);
    b.ref("sellWindow", places.sellWindow);
}

void SaveWeapon::awake() {
    game().slot<SaveWeapon>().set(this);
    places.content = self();
    playerState(game()).items().changed.connect(
        lifetime(), [this](const ItemsChange& change) { onItems(change); });
}

// The picture lookup exists only from here on; before that, pictureOf builds a picture from the
// sprite name alone.
void SaveWeapon::start() {
    Content = self();
    pictures_.emplace(art(game()));
    // The inventory tab ends with the load flow and all items shown, which also offers the
    // page arrow when there are more than a page's worth; the contract shows all items.
    Shell& s = shell(game());
    s.inventoryTabShown.connect(lifetime(), [this] { ViewAll(); });
    s.allItemsAsked.connect(lifetime(), [this] { ViewAll(); });
    // 0 means that no filter has been chosen yet, so clearing the search goes back to the plain
    // pages.
    v = 0;
}

void SaveWeapon::update() {
    updateNote();
}

// Runs every frame and again at the end of refresh. The note is hidden whenever the inventory
// screen is not visible or the contract panel is shown, whatever the list holds. Templates and
// cards waiting for removal can still be among the children, so they do not count as cards.
void SaveWeapon::updateNote() {
    if (!invnote) return;
    const Element* pan = places.inventorypan.get();
    const Element* list = Content.get();
    if (!pan || !list || !pan->shownInHierarchy() || places.contrpan.shown()) {
        invnote.hide();
        return;
    }
    // What the player sees: a shown card in the list. The search stops at the first one, which
    // is the first of page one whenever there is one.
    const bool any = std::any_of(
        list->children().begin(), list->children().end(),
        [](const auto& c) { return c->shown() && !c->isTemplate() && !c->removalPending(); });
    invnote.setShown(!any);
    if (!any)
        invnote.setText(
            text(game(), playerState(game()).items().empty() ? msg::InvEmpty : msg::InvNoMatch));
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

HolderItem* SaveWeapon::holderScript() const {
    return cardOf(holder);
}

// Cards and rows are cleared together, before the load is asked for, so that a refresh during the
// load starts from an empty list. The number of items is read after the signal, not before it.
void SaveWeapon::Destroychild() {
    for (const ElementRef& card : itemHolderList)
        if (Element* e = card.get()) game().scene().remove(*e);
    itemHolderList.clear();
    rows_.clear();
    shell(game()).recordLoadAsked.emit();
    playerState(game()).setWeapCount(static_cast<int>(playerState(game()).items().size()));
}

void SaveWeapon::onItems(const ItemsChange&) {
    refresh();
}

// Goes through the owned items in order and returns the places that pass the current mode, so the
// result is ascending. With a filter that matches the items at places 3, 7 and 9 it returns {3, 7,
// 9}. It is computed anew on each call, and search text must already be in lower case, as only the
// item's name is converted here.
std::vector<std::size_t> SaveWeapon::view() const {
    const OwnedItems& items = playerState(game()).items();
    std::vector<std::size_t> out;
    out.reserve(mode_ == Rows::Filter || mode_ == Rows::Search ? 0 : items.size());
    for (std::size_t p = 0; p < items.size(); ++p)
        if ((mode_ != Rows::Filter || items[p].type == filterType_) &&
            (mode_ != Rows::Search ||
             lowerCase(items[p].weapName).find(searchText_) != std::string::npos))
            out.push_back(p);
    return out;
}

std::size_t SaveWeapon::viewSize() const {
    return view().size();
}

// The bounds count positions in the view, not places in the inventory. With 45 items in view and
// bounds 19 and 40 this takes positions 20 to 39; with 39 and 60 it takes 40 to 44, as positions
// past the end are skipped. The clamp to 0 keeps a negative position from becoming a huge index in
// the cast.
std::vector<std::size_t> SaveWeapon::wantedRows() const {
    std::vector<std::size_t> all = view();
    std::vector<std::size_t> out;
    for (int j = std::max(page_.first + 1, 0); j < page_.second; ++j)
        if (static_cast<std::size_t>(j) < all.size())
            out.push_back(all[static_cast<std::size_t>(j)]);
    return out;
}

// The rows are worked out first, then surplus cards are dropped from the back, the remaining ones
// are matched to their rows, and missing ones are added. Going from 20 rows to 5 removes 15 cards
// and copies none.
void SaveWeapon::refresh() {
    rows_ = wantedRows();
    const OwnedItems& items = playerState(game()).items();
    // Cards beyond the rows leave; the others show the rows' items in order.
    while (itemHolderList.size() > rows_.size()) {
        if (HolderItem* h = cardOf(itemHolderList.back())) h->closeSellWindow();
        if (Element* e = itemHolderList.back().get()) game().scene().remove(*e);
        itemHolderList.pop_back();
    }
    CardLook look;
    for (std::size_t k = 0; k < itemHolderList.size(); ++k) {
        Element* card = itemHolderList[k].get();
        HolderItem* h = card ? card->component<HolderItem>() : nullptr;
        if (!h) continue;
        const InvWeapon& item = items[rows_[k]];
        const Picture picture = pictureOf(item);
        HolderItem::describe(look, item, picture);
        if (!h->shows(look)) {
            // An open window would sell the item the card showed before.
            h->closeSellWindow();
            h->fill(item, picture);
        }
        // The number is written even when the look is unchanged. If a filter shows places 3, 7 and
        // 9 and the item at place 0 goes, the same cards now stand for 2, 6 and 8, and an old
        // number would open the wrong item.
        h->itemID = static_cast<int>(rows_[k]);
        card->show();
    }
    addRows(itemHolderList.size());
    markLast();
    // Cards that come after this frame's update would otherwise show under last frame's note.
    updateNote();
}

// The caller passes the number of cards it kept, so each new card lands at the index of its row.
// Without a usable template the loop ends early and the card list stays shorter than rows_.
void SaveWeapon::addRows(std::size_t from) {
    const OwnedItems& items = playerState(game()).items();
    const Element* tmpl = cardTemplate.get();
    // Content is set in start; until then the cards go under this controller's own element, which
    // is the same place.
    Element& content = Content ? *Content : element();
    itemHolderList.reserve(rows_.size());
    for (std::size_t k = from; k < rows_.size(); ++k) {
        const InvWeapon& item = items[rows_[k]];
        Element* card = tmpl ? &game().scene().instantiate(*tmpl, content) : nullptr;
        HolderItem* h = card ? card->component<HolderItem>() : nullptr;
        if (!h) return;
        h->fill(item, pictureOf(item));
        h->itemID = static_cast<int>(rows_[k]);
        itemHolderList.emplace_back(card);
    }
}

Picture SaveWeapon::pictureOf(const InvWeapon& item) const {
    return pictures_ ? pictures_->of(item.SpriteName)
                     : Picture{item.SpriteName.str(), "Sprites/" + item.SpriteName};
}

void SaveWeapon::markLast() {
    holder = itemHolderList.empty() ? ElementRef() : itemHolderList.back();
    // A new last card registers itself on its first frame; one that had its frame does here.
    if (HolderItem* last = cardOf(holder); last && last->started())
        game().slot<HolderItem>().set(last);
}

// The bounds are stored, so a later change of the items redraws this same page.
void SaveWeapon::showPage(int after, int before) {
    page_ = {after, before};
    refresh();
}

// Rewrites the numbers on the cards from rows_ without rebuilding it, then renumbers the items
// themselves. Both sizes are checked because the two lists can differ in length.
void SaveWeapon::SortFunc2() {
    for (std::size_t k = 0; k < itemHolderList.size() && k < rows_.size(); ++k)
        if (HolderItem* card = cardOf(itemHolderList[k])) card->itemID = static_cast<int>(rows_[k]);
    playerState(game()).items().renumber();
}

// A search leaves v alone, so clearing the text returns to the view chosen before it: 0 for the
// plain pages, 1 to 6 for a rarity, 7 for all items. With v at 3 this picks kRarities[2], the same
// entry as ViewBlue. The arrows hidden at the top are set again by ChangePage when a page is
// shown.
void SaveWeapon::SearchWeap() {
    InventoryManager* pages = game().slot<InventoryManager>().get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    const std::string wanted = lowerCase(IF.text());
    if (!wanted.empty()) {
        // The matches, a page at a time.
        mode_ = Rows::Search;
        searchText_ = wanted;
        showFirstPage();
        return;
    }
    if (v == 0) {
        mode_ = Rows::Page;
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

// The mode and type must be set before the first page is shown, because the page manager asks for
// the view's size and that depends on both. Choosing a rarity replaces an active search, though
// the text stays in the input field.
void SaveWeapon::viewRarity(const RarityClass& r) {
    v = r.filterNumber;
    // The rarity names on the filter are the same English words in every language.
    dropLabel.setText(std::string(r.filterLabel));
    showFilterCaption(dropLabel, rarityColor(r));
    // The class, a page at a time.
    mode_ = Rows::Filter;
    filterType_ = std::string(r.type);
    showFirstPage();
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

// Both ways end in showPage with -1 and 20; only the one through the page manager also updates the
// arrows.
void SaveWeapon::showFirstPage() {
    if (InventoryManager* pages = game().slot<InventoryManager>().get()) {
        pages->firstPage();
        pages->ChangePage();
    } else {
        showPage(-1, InventoryManager::kPerPage);
    }
}

// The arrows set here are provisional when the page manager can reach the list: with 20 items or
// fewer, ChangePage hides the right one again.
void SaveWeapon::ViewAll() {
    v = 7;
    mode_ = Rows::Page;
    if (showall1) dropLabel.setText(showall1.text());
    showFilterCaption(dropLabel, Color{0, 0, 0, 1});
    InventoryManager* pages = game().slot<InventoryManager>().get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.show();
    }
    showFirstPage();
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
