#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "shop/shop_fixture.hpp"

namespace caseroll {
namespace {

using test::Shop;

std::vector<int> ids(std::initializer_list<std::pair<int, int>> ranges,
                     std::vector<int> except = {}) {
    std::vector<int> out;
    for (auto [lo, hi] : ranges)
        for (int i = lo; i <= hi; ++i)
            if (std::find(except.begin(), except.end(), i) == except.end()) out.push_back(i);
    return out;
}

const std::vector<int> kPage1 = ids({{0, 0}, {3, 10}, {12, 15}, {17, 18}});
const std::vector<int> kPage2 = ids({{19, 30}}, {21});

std::vector<int> ofType(const Shop& f, std::string_view type) {
    std::vector<int> out;
    for (const Knifes& k : f.t.game->data().catalogue)
        if (k.type == type && !k.bought) out.push_back(k.knifeID);
    return out;
}

TEST(ShopCatalogue, OneCardPerEntryWithPriceAndPicture) {
    Shop f;
    const auto& cat = f.t.game->data().catalogue;
    ASSERT_EQ(f.shop->itemHolderList.size(), cat.size());
    for (std::size_t i = 0; i < cat.size(); i += 40) {
        const ItemHolder* h = f.shop->card(i);
        EXPECT_EQ(h->itemID, cat[i].knifeID);
        EXPECT_EQ(h->element().tag(), cat[i].type);
        EXPECT_EQ(h->itemPrice.text(), std::to_string(cat[i].knifePrice));
        EXPECT_EQ(h->itemName.text(), cat[i].weapName);
        EXPECT_EQ(h->buyControl()->temp, cat[i].knifePrice);
        EXPECT_EQ(h->buyControl()->KnifeId, cat[i].knifeID);
        EXPECT_EQ(h->itemImage->image->picture.key, "Sprites/" + cat[i].SpriteName);
    }
    EXPECT_TRUE(f.find("shop")->shownInHierarchy());
    EXPECT_FALSE(f.find("caseslist")->shown());
    // The cases tab shows the case list again.
    ASSERT_TRUE(f.t->press("casetab").ok());
    EXPECT_FALSE(f.find("shop")->shown());
    EXPECT_TRUE(f.find("caseslist")->shownInHierarchy());
}

TEST(ShopCatalogue, PagesFiltersAndShowAll) {
    Shop f;
    struct Step {
        const char* what;
        std::function<void(Shop&)> act;
        std::vector<int> shown;
        bool left, right;
    };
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
        EXPECT_EQ(f.shownIds(), s.shown);
        EXPECT_EQ(f.arrowShown("shopleft"), s.left);
        EXPECT_EQ(f.arrowShown("shopright"), s.right);
    }
    // An id above 30 only through a filter or the search.
    ASSERT_EQ(f.knife(35).type, "red");
    for (const auto* page : {&kPage1, &kPage2})
        EXPECT_EQ(std::count(page->begin(), page->end(), 35), 0);
    ASSERT_TRUE(f.choose(6).ok());
    EXPECT_TRUE(f.card(35)->element().shown());
}

TEST(ShopCatalogue, FilterLabelTextAndColour) {
    Shop f;
    struct Case {
        int option;
        const char* text;
        Color colour;
    };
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
        EXPECT_EQ(std::tie(got.r, got.g, got.b, got.a),
                  std::tie(c.colour.r, c.colour.g, c.colour.b, c.colour.a));
    }
}

TEST(ShopCatalogue, SearchIsACaseInsensitiveSubstringWithoutTwoIdRanges) {
    Shop f;
    f.search("aR");
    std::vector<int> expected;
    for (const Knifes& k : f.t.game->data().catalogue) {
        std::string name = k.weapName;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool excluded =
            (k.knifeID >= 117 && k.knifeID <= 121) || (k.knifeID >= 162 && k.knifeID <= 166);
        if (name.find("ar") != std::string::npos && !excluded) expected.push_back(k.knifeID);
    }
    EXPECT_EQ(f.shownIds(), expected);
    // The excluded ranges hold matching names, and the matches go beyond the pages.
    for (int hidden : {121, 163}) {
        EXPECT_NE(f.knife(hidden).weapName.find("ar"), std::string::npos);
        EXPECT_FALSE(f.card(hidden)->element().shown());
    }
    EXPECT_GT(expected.back(), 30);
    EXPECT_FALSE(f.arrowShown("shopleft"));
    EXPECT_FALSE(f.arrowShown("shopright"));
    f.search("no such item");
    EXPECT_TRUE(f.shownIds().empty());
}

TEST(ShopCatalogue, ClearingTheSearchReturnsToTheViewInForce) {
    struct Case {
        const char* view;
        int option;  // -1: the initial page view
        bool page1;
    };
    for (const Case& c :
         {Case{"page view", -1, true}, Case{"Epic", 4, false}, Case{"Show All", 0, true}}) {
        SCOPED_TRACE(c.view);
        Shop f;
        if (c.option >= 0) {
            ASSERT_TRUE(f.choose(c.option).ok());
        } else {
            ASSERT_TRUE(f.t->press("shopright").ok());
        }
        f.search("a");
        f.search("");
        EXPECT_EQ(f.shownIds(), c.page1 ? kPage1 : ofType(f, "purple"));
        EXPECT_EQ(f.arrowShown("shopright"), c.page1);
        EXPECT_FALSE(f.arrowShown("shopleft"));
    }
}

TEST(ShopCatalogue, BoughtEntriesHiddenByBuildFiltersAndSearch) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(f);
        EXPECT_FALSE(f.card(c.id)->element().shown());
    }
}

TEST(ShopCatalogue, BoughtEntryHiddenRightAfterTheBuild) {
    auto data = std::make_shared<GameData>(*test::realData());
    data->catalogue[40].bought = true;
    test::TestGame t = test::makeGame(1, data);
    const Knifeshop* shop = t->slot<Knifeshop>().get();
    ASSERT_TRUE(shop);
    ASSERT_EQ(shop->itemHolderList.size(), data->catalogue.size()) << "built at creation";
    EXPECT_FALSE(shop->itemHolderList[40]->shown());
    EXPECT_TRUE(shop->itemHolderList[41]->shown());
    t.frames(1);
    EXPECT_EQ(shop->itemHolderList.size(), data->catalogue.size()) << "the first frame keeps it";
}

}  // namespace
}  // namespace caseroll
