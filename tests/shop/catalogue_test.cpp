/*
 * Drives the shop's list through its page arrows, rarity filters, search and scrolling, and
 * compares the cards with lists worked out from the catalogue or with two fixed pages of ids. The
 * cards cover only the rows in view, so shownIds gives the cards present now, while seenIds gives
 * the entries of the entire view. A filter, a search or a page change replaces the view, and tests
 * that reuse one shop rely on the state left by the step before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "shop/shop_fixture.hpp"

namespace caseroll {
namespace {

using test::Shop;

// Both ends of a range are included and the order is kept. For example, the range 19 to 30 without
// 21 gives 19, 20 and then 22 to 30, eleven ids.
std::vector<int> ids(std::initializer_list<std::pair<int, int>> ranges,
                     std::vector<int> except = {}) {
    std::vector<int> out;
    for (auto [lo, hi] : ranges)
        for (int i = lo; i <= hi; ++i)
            if (std::find(except.begin(), except.end(), i) == except.end()) out.push_back(i);
    return out;
}

// The fixed first page has fifteen ids and leaves out 1, 2, 11 and 16. The lists are spelled out
// here, so a change in the page's make-up shows as a failure.
const std::vector<int> kPage1 = ids({{0, 0}, {3, 10}, {12, 15}, {17, 18}});
const std::vector<int> kPage2 = ids({{19, 30}}, {21});

// Keeps catalogue order and skips bought entries, which is what a rarity filter is expected to
// show.
std::vector<int> ofType(const Shop& f, std::string_view type) {
    std::vector<int> out;
    for (const Knifes& k : f.t.game->data().catalogue)
        if (k.type == type && !k.bought) out.push_back(k.knifeID);
    return out;
}

// Scrolled through, the six rarity filters show every entry not bought once, each card with
// its entry's price, name, rarity, picture and Buy control.
TEST(ShopCatalogue, EveryEntryShowsWithItsPriceAndPicture) {
    Shop f;
    const auto& cat = f.t.game->data().catalogue;
    std::vector<int> seen;
    // Options 1 to 6 are the rarities; 0 is Show All, which returns to the first page and so would
    // not reach the whole catalogue.
    for (int option = 1; option <= 6; ++option) {
        ASSERT_TRUE(f.choose(option).ok());
        f.scrollThrough([&](const ItemHolder& h) {
            // The card's id serves as an index into the catalogue, so an entry's id has to equal
            // its position. An id out of range throws here.
            const Knifes& k = cat.at(static_cast<std::size_t>(h.itemID));
            SCOPED_TRACE(k.weapName);
            EXPECT_EQ(h.element().tag(), k.type);
            EXPECT_EQ(h.itemPrice.text(), std::to_string(k.knifePrice));
            EXPECT_EQ(h.itemName.text(), k.weapName);
            EXPECT_EQ(h.buyControl()->temp, k.knifePrice);
            EXPECT_EQ(h.buyControl()->KnifeId, k.knifeID);
            EXPECT_EQ(h.itemImage->image->picture.key, "Sprites/" + k.SpriteName);
            seen.push_back(h.itemID);
        });
    }
    // The filters visit the entries by rarity, so the ids are sorted before comparing. Duplicates
    // are kept, which makes an entry shown under two filters fail. The expected list is left
    // unsorted, as the catalogue is in ascending id order.
    std::sort(seen.begin(), seen.end());
    std::vector<int> all;
    for (const Knifes& k : cat)
        if (!k.bought) all.push_back(k.knifeID);
    EXPECT_EQ(seen, all);
    EXPECT_TRUE(f.find("shop")->shownInHierarchy());
    EXPECT_FALSE(f.find("caseslist")->shown());
    // The cases tab shows the case list again.
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_FALSE(f.find("shop")->shown());
    EXPECT_TRUE(f.find("caseslist")->shownInHierarchy());
}

// The list makes cards only for its rows in view: scrolled, it shows the rows that came into
// view where they stand, and their cards open their own entries' dialogs.
TEST(ShopCatalogue, TheListHasCardsOnlyForTheRowsInView) {
    Shop f;
    f.search("a");
    // The view holds catalogue indexes for the whole search result, including rows that have no
    // cards yet; they are turned into ids for comparison.
    const std::vector<int> view = [&] {
        std::vector<int> out;
        for (std::size_t i : f.shop->view()) out.push_back(f.t.game->data().catalogue[i].knifeID);
        return out;
    }();
    Element* list = f.find("cont1");
    const GridLayout grid = *list->grid;
    const auto columns = static_cast<std::size_t>(grid.columns);
    // More than six rows guarantees that the slices below start inside the result and that the
    // list can still move after the first scroll.
    ASSERT_GT(view.size(), 6 * columns) << "enough matches to scroll";
    // Gives the ids of a run of rows. Only the end is clamped, for a last row that is not full;
    // the starting row must exist.
    auto slice = [&](std::size_t row, std::size_t rows) {
        const auto from = static_cast<std::ptrdiff_t>(row * columns);
        const auto to = std::min(view.size(), (row + rows) * columns);
        return std::vector<int>(view.begin() + from,
                                view.begin() + static_cast<std::ptrdiff_t>(to));
    };
    EXPECT_EQ(f.shop->itemHolderList.size(), 3 * columns) << "three whole rows";
    EXPECT_EQ(f.shownIds(), slice(0, 3));
    EXPECT_EQ(f.seenIds(), view);

    // Half a row and a row down: the second to the fifth rows are in view.
    const float row = grid.cell.y + grid.spacing.y;
    // With a window three rows high, a shift of 1.5 rows shows the stretch from 1.5 to 4.5. That
    // touches the rows with indexes 1 to 4, so four rows of cards are needed where three were
    // enough before.
    list->moveBy({0, -1.5f * row * list->scale().y});
    f.t.frames(1);
    EXPECT_EQ(f.shownIds(), slice(1, 4));
    const Element& first = f.shop->card(0)->element();
    // World rectangles depend on the layout, so it is brought up to date before positions are
    // compared. The first card now stands for row 1, one row's distance below the list's padding.
    f.t.game->scene().updateLayout();
    EXPECT_FLOAT_EQ(first.worldRect().y,
                    list->worldRect().y + (grid.padding + row) * list->worldScale().y)
        << "the card stands where its row is";
    // The first entry of row 2. After the next shift of one row the window runs from 2.5 to 5.5,
    // so this row is still partly in view and its card must survive with the dialog open.
    const int id = view[2 * columns];
    ASSERT_TRUE(f.open(id).ok());
    EXPECT_EQ(ElementRef(f.dialog()->findPath("dialogName")).text(), f.knife(id).weapName);
    EXPECT_EQ(f.total(), std::to_string(f.knife(id).knifePrice));
    // The list moving behind the open dialog leaves the dialog with its card.
    list->moveBy({0, -row * list->scale().y});
    f.t.frames(1);
    ASSERT_TRUE(f.dialog());
    // The card still refers to the same dialog element, even though scrolling has changed which
    // rows have cards.
    EXPECT_EQ(f.card(id)->buyt.get(), f.dialog());
    // A new view closes the dialog and puts it back on its card.
    ASSERT_TRUE(f.choose(6).ok());
    f.t.frames(1);
    EXPECT_EQ(f.dialog(), nullptr);
    EXPECT_EQ(f.find("shop")->findChild("blockimage(Clone)"), nullptr);
    const std::vector<int> red = ofType(f, "red");
    // The end is clamped because a filter may match fewer entries than three rows hold.
    EXPECT_EQ(f.shownIds(),
              std::vector<int>(red.begin(), red.begin() + static_cast<std::ptrdiff_t>(
                                                              std::min(red.size(), 3 * columns))));
    EXPECT_FLOAT_EQ(list->rect().pos.y, 0) << "a new view starts at its top";
}

TEST(ShopCatalogue, PagesFiltersAndShowAll) {
    Shop f;
    struct Step {
        const char* what;
        std::function<void(Shop&)> act;
        std::vector<int> shown;
        bool left, right;
    };
    // The steps run in order on one shop, so each starts from the view the last one left. The left
    // arrow is hidden on the first page and the right one on the second; a filter shows neither,
    // and Show All brings back the first page with its arrow.
    const std::vector<Step> steps = {
        {"initial page", [](Shop&) {}, kPage1, false, true},
        {"page right", [](Shop& s) { ASSERT_TRUE(s.t->press("shopright").ok()); }, kPage2, true,
         false},
        {"page left", [](Shop& s) { ASSERT_TRUE(s.t->press("shopleft").ok()); }, kPage1, false,
         true},
        {"Arcane", [](Shop& s) { ASSERT_TRUE(s.choose(6).ok()); }, ofType(f, "red"), false, false},
        {"Show All", [](Shop& s) { ASSERT_TRUE(s.choose(0).ok()); }, kPage1, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(f);
        EXPECT_EQ(f.seenIds(), s.shown);
        EXPECT_EQ(f.arrowShown("shopleft"), s.left);
        EXPECT_EQ(f.arrowShown("shopright"), s.right);
    }
    // An id above 30 only through a filter or the search.
    ASSERT_EQ(f.knife(35).type, "red");
    // Entry 35 is on neither page, so its appearance under the filter below comes from the filter
    // alone.
    for (const auto* page : {&kPage1, &kPage2})
        EXPECT_EQ(std::count(page->begin(), page->end(), 35), 0);
    ASSERT_TRUE(f.choose(6).ok());
    const std::vector<int> red = f.seenIds();
    EXPECT_EQ(std::count(red.begin(), red.end(), 35), 1);
}

TEST(ShopCatalogue, FilterLabelTextAndColour) {
    Shop f;
    struct Case {
        int option;
        const char* text;
        Color colour;
    };
    // Show All comes last, so its black label has to replace a filter's colour. Options 4 and 5
    // share a colour and are told apart by text alone.
    const Case cases[] = {{1, "Common", {0.5f, 0.5f, 0.5f, 1}},
                          {2, "Uncommon", {0, 1, 1, 1}},
                          {3, "Rare", {0, 0, 1, 1}},
                          {4, "Epic", {1, 0, 1, 1}},
                          {5, "Legendary", {1, 0, 1, 1}},
                          {6, "Arcane", {1, 0, 0, 1}},
                          {0, "Show All", {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(f.choose(c.option).ok());
        EXPECT_EQ(f.text("labeltxt"), c.text);
        const Color got = f.find("labeltxt")->label->color;
        // The four components are compared as tuples and must match exactly, with no tolerance.
        EXPECT_EQ(std::tie(got.r, got.g, got.b, got.a),
                  std::tie(c.colour.r, c.colour.g, c.colour.b, c.colour.a));
    }
}

TEST(ShopCatalogue, SearchIsACaseInsensitiveSubstringWithoutTwoIdRanges) {
    Shop f;
    // Mixed case in the query itself, while the expected names are lowered below: both sides of
    // the comparison must ignore case.
    f.search("aR");
    std::vector<int> expected;
    for (const Knifes& k : f.t.game->data().catalogue) {
        std::string name = k.weapName;
        // The cast to unsigned char is required because tolower is undefined for negative values,
        // which a plain char can hold.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Both ends of each range are excluded. This applies to the search only, as the rarity
        // filters still list these entries.
        const bool excluded =
            (k.knifeID >= 117 && k.knifeID <= 121) || (k.knifeID >= 162 && k.knifeID <= 166);
        if (name.find("ar") != std::string::npos && !excluded) expected.push_back(k.knifeID);
    }
    const std::vector<int> seen = f.seenIds();
    EXPECT_EQ(seen, expected);
    // The excluded ranges hold matching names, and the matches go beyond the pages.
    for (int hidden : {121, 163}) {
        EXPECT_NE(f.knife(hidden).weapName.find("ar"), std::string::npos);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), hidden), 0);
    }
    EXPECT_GT(expected.back(), 30);
    EXPECT_FALSE(f.arrowShown("shopleft"));
    EXPECT_FALSE(f.arrowShown("shopright"));
    // A search without a match must remove the old cards too, not just empty the list of results.
    f.search("no such item");
    EXPECT_TRUE(f.seenIds().empty());
    EXPECT_TRUE(f.shop->itemHolderList.empty());
}

TEST(ShopCatalogue, ClearingTheSearchReturnsToTheViewInForce) {
    struct Case {
        const char* view;
        int option;  // -1: the initial page view
        bool page1;
    };
    // Each case gets its own shop, so the view in force comes only from the choice made below.
    for (const Case& c :
         {Case{"page view", -1, true}, Case{"Epic", 4, false}, Case{"Show All", 0, true}}) {
        SCOPED_TRACE(c.view);
        Shop f;
        if (c.option >= 0) {
            ASSERT_TRUE(f.choose(c.option).ok());
        } else {
            // Moves to the second page before searching, yet the first page is expected
            // afterwards: clearing the search restores the page view from its start, not the page
            // that was open.
            ASSERT_TRUE(f.t->press("shopright").ok());
        }
        f.search("a");
        f.search("");
        EXPECT_EQ(f.seenIds(), c.page1 ? kPage1 : ofType(f, "purple"));
        EXPECT_EQ(f.arrowShown("shopright"), c.page1);
        EXPECT_FALSE(f.arrowShown("shopleft"));
    }
}

TEST(ShopCatalogue, BoughtEntriesHiddenByBuildFiltersAndSearch) {
    // The flags are set on a copy, so the shared catalogue of the other tests keeps its entries
    // unbought.
    auto data = std::make_shared<GameData>(*test::realData());
    // A page-1 purple entry and a red one above 30.
    for (int id : {3, 35}) data->catalogue[id].bought = true;
    Shop f(data);
    EXPECT_EQ(f.shownIds(), kPage1) << "the page view does not look at the flag";
    struct Case {
        const char* what;
        std::function<void(Shop&)> act;
        int id;
    };
    const Case cases[] = {
        {"Epic", [](Shop& s) { ASSERT_TRUE(s.choose(4).ok()); }, 3},
        {"Arcane", [](Shop& s) { ASSERT_TRUE(s.choose(6).ok()); }, 35},
        {"search", [&](Shop& s) { s.search(f.knife(3).weapName); }, 3},
        {"search", [&](Shop& s) { s.search(f.knife(35).weapName); }, 35},
    };
    // The searches use each bought entry's full name, which would surely match it were it not
    // bought. Only that id's absence is checked, since other entries may match as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(f);
        const std::vector<int> seen = f.seenIds();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.id), 0);
    }
}

// The first page's cards are made at the main screen's creation; the first frame keeps them.
TEST(ShopCatalogue, TheFirstPageIsMadeAtCreation) {
    // The game is made directly and no frame is run before the first check, so the cards found can
    // come only from creation.
    test::TestGame t = test::makeGame(1);
    const Knifeshop* shop = t->slot<Knifeshop>().get();
    ASSERT_TRUE(shop);
    std::vector<int> ids;
    for (const ElementRef& ref : shop->itemHolderList)
        ids.push_back(ref->component<ItemHolder>()->itemID);
    EXPECT_EQ(ids, kPage1) << "made at creation";
    // The references themselves are kept, so the comparison after the frame is about the cards and
    // not just their ids.
    const std::vector<ElementRef> before = shop->itemHolderList;
    t.frames(1);
    EXPECT_EQ(shop->itemHolderList, before) << "the first frame keeps them";
}

}  // namespace
}  // namespace caseroll
