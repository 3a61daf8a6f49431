/*
 * Shows the shop's catalogue entries on a small set of reused cards. A page, a search or a rarity
 * filter collects places in knifelist and hands them to showView(), which scrolls to the top and
 * calls refresh(); that works out the rows in view and fills a card for each entry in them.
 * update() repeats the last step when scrolling brings other rows into view. The field v remembers
 * the filter in force, so that an empty search can return to it, and the page arrows of
 * ShopManager are switched along with the view.
 */
#include "shop/knifeshop.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "platform/scene/grid.hpp"
#include "rules/rarity.hpp"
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
    // tolower() is undefined for negative values other than EOF, so each byte is made unsigned
    // first. The conversion goes byte by byte, not by whole UTF-8 letters.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

ItemHolder* holderOf(const ElementRef& ref) {
    Element* e = ref.get();
    return e ? e->component<ItemHolder>() : nullptr;
}

// Ids the search never shows.
bool hiddenFromSearch(int id) {
    // Both ends belong to the ranges: 117 and 121 are hidden, 122 is not. Pages and rarity filters
    // don't apply this test.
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
    // A copy of the catalogue, so clearing statrack below leaves the game's data alone. The places
    // in view_ and rows_ are indexes into this copy, so its order must not change while they are
    // in use.
    knifelist = game().data().catalogue;
    // The shop sells no StatTrack items.
    for (Knifes& entry : knifelist) entry.statrack = false;
    // The scene's own position and height are read before any scrolling or refresh() changes them;
    // later they serve as the scroll origin and the least height.
    listTop_ = Content->rect().pos.y;
    listHeight_ = Content->rect().size.y;
    // Without pictures to show, the first frame makes the cards.
    if (!art(game()).sprites.empty())
        setUp();
    else
        game().slot<Knifeshop>().set(this);
}

void Knifeshop::start() {
    setUp();
}

void Knifeshop::update() {
    // A scrolled list gets the cards of the rows that came into view; an open dialog keeps its
    // card while the list behind it moves.
    if (!made_ || !element().shownInHierarchy() || rowsInView() == shownRows_) return;
    // shownRows_ stays unchanged on this return, so the first update after the dialog closes still
    // sees the difference and catches up.
    for (const ElementRef& ref : itemHolderList)
        if (const ItemHolder* h = holderOf(ref); h && h->dialogOpen()) return;
    refresh();
}

void Knifeshop::setUp() {
    sprites = art(game()).sprites;
    game().slot<Knifeshop>().set(this);
    // Both calls come here; only the first makes the cards.
    if (!made_) FillList();
    // 0 stands for the paged view, where an empty search goes back to ShopManager's first page.
    v = 0;
}

bool Knifeshop::invoke(std::string_view op, std::string_view) {
    using Op = void (Knifeshop::*)();
    // Maps each op name to its method; a name not in the table returns false.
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

ItemHolder* Knifeshop::card(std::size_t k) const {
    return k < itemHolderList.size() ? holderOf(itemHolderList[k]) : nullptr;
}

// Looks through the cards in view only; if two show the same id, the later one is returned.
ItemHolder* Knifeshop::cardById(int id) const {
    ItemHolder* found = nullptr;
    for (const ElementRef& ref : itemHolderList)
        if (ItemHolder* h = holderOf(ref); h && h->itemID == id) found = h;
    return found;
}

void Knifeshop::FillList() {
    inventorypan.hide();
    // Keeps setUp() from filling the list a second time and lets update() start following the
    // scroll.
    made_ = true;
    showPage(1);
}

void Knifeshop::showPage(int p) {
    const ShopPages& pages = game().data().shopPages;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < knifelist.size(); ++i)
        if (pages.shows(p, knifelist[i].knifeID)) places.push_back(i);
    showView(std::move(places));
}

void Knifeshop::showView(std::vector<std::size_t> places) {
    view_ = std::move(places);
    // A new view starts at its top.
    if (Element* list = Content.get(); list && list->rect().pos.y != listTop_) {
        // The position is reset before refresh(), which derives the rows from it; otherwise the
        // new view would get cards for the old scroll position.
        RectSpec r = list->rect();
        r.pos.y = listTop_;
        list->setRect(r);
    }
    refresh();
}

std::pair<std::size_t, std::size_t> Knifeshop::rowsInView() const {
    const Element* list = Content.get();
    const Element* frame = list ? list->parent() : nullptr;
    // Without a parent there is no frame to measure against, so no rows count as in view.
    if (!list || !frame) return {0, 0};
    const GridLayout g = gridOf(*list);
    const float row = rowHeightOf(*list);
    const std::size_t columns = columnsOf(*list);
    // Rounds up so that a part-filled last row counts: 7 entries in 3 columns give (7 + 2) / 3 = 3
    // rows. columns must be at least 1.
    const std::size_t rows = (view_.size() + columns - 1) / columns;
    if (row <= 0 || rows == 0) return {0, 0};
    // Positions and the frame's height are divided by the scale to get list units; a scale of 0 is
    // read as 1 to avoid dividing by zero.
    const float scale = list->scale().y != 0 ? list->scale().y : 1;
    // pos.y falls below listTop_ as the list scrolls on; a list pulled past its top counts as
    // unscrolled.
    const float top = std::max(0.0f, (listTop_ - list->rect().pos.y) / scale);
    const float bottom = top + frame->rect().size.y / scale;
    // Row k covers [padding + k * row, padding + k * row + cell) of the list.
    const float firstEdge = (top - g.padding - g.cell.y) / row;
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(firstEdge) + 1));
    const auto end =
        static_cast<std::size_t>(std::max(0.0f, std::ceil((bottom - g.padding) / row)));
    return {std::min(first, rows), std::min(end, rows)};
}

void Knifeshop::refresh() {
    Game& g = game();
    Element* list = Content.get();
    const Element* tmpl = cardTemplate.get();
    if (!list) return;
    const GridLayout grid = gridOf(*list);
    const std::size_t columns = columnsOf(*list);
    const float rowHeight = rowHeightOf(*list);
    const std::size_t rows = (view_.size() + columns - 1) / columns;
    // The list is as tall as all its rows, so it scrolls as far as they reach.
    RectSpec r = list->rect();
    // The last row needs no spacing below it: 5 rows of 110 with padding 10 and spacing 10 make 10
    // + 550 - 10 = 550. The height does not go below the scene's own.
    r.size.y = std::max(
        listHeight_,
        rows > 0 ? grid.padding + static_cast<float>(rows) * rowHeight - grid.spacing.y : 0.0f);
    if (r.size.y != list->rect().size.y) list->setRect(r);
    shownRows_ = rowsInView();
    // Rows become places in view_, cut at its end: with 3 columns and 7 entries, row 2 alone gives
    // 6 to min(9, 7) = 7, one card.
    const std::size_t from = std::min(shownRows_.first * columns, view_.size());
    const std::size_t to = std::min(shownRows_.second * columns, view_.size());
    rows_.assign(view_.begin() + static_cast<std::ptrdiff_t>(from),
                 view_.begin() + static_cast<std::ptrdiff_t>(to));
    while (itemHolderList.size() > rows_.size()) {
        // An open dialog sits in the shop panel and would stay there without its card, so it is
        // taken back before the card goes.
        if (ItemHolder* h = holderOf(itemHolderList.back())) closeDialogOf(*h);
        // Hidden at once: the removal itself waits for the frame's end.
        if (Element* e = itemHolderList.back().get()) {
            e->hide();
            g.scene().remove(*e);
        }
        itemHolderList.pop_back();
    }
    // Without a template no cards are added, and the loop below runs over the cards there are, so
    // rows_[k] stays in range.
    while (itemHolderList.size() < rows_.size() && tmpl)
        itemHolderList.emplace_back(&g.scene().instantiate(*tmpl, *list));
    // The cards get one common offset, the height of the rows skipped above them: 2 rows of 110
    // give 220.
    const float offset = static_cast<float>(shownRows_.first) * rowHeight;
    for (std::size_t k = 0; k < itemHolderList.size(); ++k) {
        Element* c = itemHolderList[k].get();
        ItemHolder* h = holderOf(itemHolderList[k]);
        if (!c || !h) continue;
        const Knifes& entry = knifelist[rows_[k]];
        // A card already showing its entry is left alone. filled() is needed because a new card's
        // id 0 and empty name could equal an entry's.
        if (h->itemID != entry.knifeID || h->weapName != entry.weapName || !h->filled()) {
            closeDialogOf(*h);
            // The last picture of that name wins; unnamed pictures never match.
            std::optional<Picture> picture;
            if (!entry.SpriteName.empty()) picture = pictureByName(sprites, entry.SpriteName);
            h->fill(entry, picture);
        }
        RectSpec cr = c->rect();
        if (cr.pos.y != offset) {
            cr.pos.y = offset;
            c->setRect(cr);
        }
        c->show();
    }
    holder = itemHolderList.empty() ? ElementRef() : itemHolderList.back();
}

void Knifeshop::closeDialogOf(ItemHolder& card) {
    // CancelBuy() acts on whatever dialogs named "Buy" the panel holds, so it is not called for a
    // card whose own dialog is closed.
    if (card.dialogOpen()) card.CancelBuy();
}

void Knifeshop::SearchWeap() {
    ShopManager* pages = game().slot<ShopManager>().get();
    if (pages) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    // The search covers the whole catalogue, whatever page or filter was in force, and leaves v
    // alone so that clearing the field can restore that view.
    const std::string wanted = lowerCase(IF.text());
    if (!wanted.empty()) {
        std::vector<std::size_t> matches;
        for (std::size_t i = 0; i < knifelist.size(); ++i) {
            const Knifes& k = knifelist[i];
            if (lowerCase(k.weapName).find(wanted) != std::string::npos && !k.bought &&
                !hiddenFromSearch(k.knifeID))
                matches.push_back(i);
        }
        showView(std::move(matches));
        return;
    }
    // An empty search returns to the view in force.
    if (v == 0) {
        if (pages) {
            pages->rightb.show();
            pages->leftb.hide();
            // ChangePage() reads s, so it is set first.
            pages->s = 1;
            pages->ChangePage();
        }
    } else if (v >= 1 && v <= 6) {
        // v was taken from filterNumber, so the class at index i must carry the number i + 1: v =
        // 3 returns to kRarities[2].
        viewRarity(kRarities[static_cast<std::size_t>(v - 1)]);
    } else if (v == 7) {
        ViewAll();
    }
}

// Shows the unbought entries of one rarity as a single list over the catalogue, which is why the
// page arrows are hidden.
void Knifeshop::viewRarity(const RarityClass& r) {
    v = r.filterNumber;
    // The rarity names on the filter are the same English words in every language.
    labeltxt.setText(std::string(r.filterLabel));
    showFilterCaption(labeltxt, rarityColor(r));
    if (ShopManager* pages = game().slot<ShopManager>().get()) {
        pages->leftb.hide();
        pages->rightb.hide();
    }
    std::vector<std::size_t> ofType;
    for (std::size_t i = 0; i < knifelist.size(); ++i)
        if (knifelist[i].type == r.type && !knifelist[i].bought) ofType.push_back(i);
    showView(std::move(ofType));
    closeDropdown();
}

// These filter methods differ only in the index, so they depend on the order of kRarities.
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
    // With a ShopManager this goes back to page 1, which includes bought entries, and ChangePage()
    // sets the arrows again. Without one, the unbought entries form one list.
    if (pages) {
        pages->s = 1;
        pages->ChangePage();
    } else {
        std::vector<std::size_t> unbought;
        for (std::size_t i = 0; i < knifelist.size(); ++i)
            if (!knifelist[i].bought) unbought.push_back(i);
        showView(std::move(unbought));
    }
    closeDropdown();
}

void Knifeshop::closeDropdown() {
    // The open list and its blocker are top-level children of the canvas.
    Element* canvas = game().scene().findTopLevel("Canvas");
    if (!canvas) return;
    // Removing inside the loop relies on the scene putting off the removal until the frame's end.
    for (const auto& c : canvas->children())
        if (c->name() == "Dropdown List" || c->name() == "Blocker") game().scene().remove(*c);
}

}  // namespace caseroll
