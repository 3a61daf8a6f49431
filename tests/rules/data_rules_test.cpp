// The numbers a player pays and sees come from data/: change the data and the game follows.
#include <gtest/gtest.h>

#include "rules/item_value.hpp"
#include "shop/shop_fixture.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {
namespace {

TEST(ItemValue, StatTrackCountsDoubleAndSellingPaysHalf) {
    struct Case {
        int price;
        bool stattrack;
        int value, sale;
    };
    // Doubling comes before halving, and halving rounds down: 19 sells for 9, but with StatTrack
    // 19 becomes 38 and sells for 19, where doubling the halved price would give 18.
    const Case cases[] = {
        {18, false, 18, 9}, {19, false, 19, 9},        {19, true, 38, 19},
        {0, true, 0, 0},    {6400, false, 6400, 3200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + (c.stattrack ? " StatTrack" : ""));
        EXPECT_EQ(itemValue(c.price, c.stattrack), c.value);
        EXPECT_EQ(saleValue(itemValue(c.price, c.stattrack)), c.sale);
    }
}

TEST(DataRules, CasePricesAndShopPagesAreTheData) {
    // A copy of the real data, so the changes below stay within this test.
    auto data = std::make_shared<GameData>(*test::realData());
    data->cases.at(1).price = 321;
    // The first page lists 21 before 0 on purpose, so that page order and catalogue order differ.
    data->shopPages.pages = {{21, 0}, {3}, {4}};
    test::Shop f(data);
    EXPECT_EQ(f.shownIds(), (std::vector<int>{0, 21})) << "the cards keep catalogue order";
    EXPECT_FALSE(f.arrowShown("shopleft"));
    ASSERT_TRUE(f.t->press("shopright").ok());
    EXPECT_EQ(f.shownIds(), std::vector<int>{3});
    EXPECT_TRUE(f.arrowShown("shopleft"));
    EXPECT_TRUE(f.arrowShown("shopright")) << "a third page";
    ASSERT_TRUE(f.t->press("shopright").ok());
    EXPECT_EQ(f.shownIds(), std::vector<int>{4});
    EXPECT_FALSE(f.arrowShown("shopright"));

    // Exactly the changed price: a purchase at 321 leaves 0, and any other price would leave a
    // different balance.
    f.t.prefs->setInt(keys::Coins, 321);
    ASSERT_TRUE(f.t->press("casetab").ok());
    ASSERT_TRUE(f.t->press("casecard1").ok());
    ASSERT_TRUE(f.t->press("open1").ok());
    ASSERT_TRUE(f.t->press("Yea").ok());
    EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 0) << "case 1 costs what the data says";
}

}  // namespace
}  // namespace caseroll
