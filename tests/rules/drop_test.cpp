// A cell's draw decides its item: the class from the class draw, the picture from the pool.
#include <gtest/gtest.h>

#include "rules/drop.hpp"

namespace caseroll {
namespace {

TEST(Drop, TheDrawNamesTheClassPictureAndWhetherItIsStatTrack) {
    WScript pools;
    pools.fioletW = {"p0", "p1"};
    pools.pinkW = {"k0"};
    pools.redW = {"r0", "r1", "r2"};
    struct Case {
        CellDraw draw;
        std::optional<DrawnItem> item;
    };
    // The first number of a draw picks the class, with edges tested at 900/901 and 998/999: up to
    // 900 is purple, 901 to 998 pink, 999 red. The second is an index into that class's pool, so
    // {999, 2} is the third red picture. An index outside the pool, negative ones included, gives
    // no item.
    const Case cases[] = {
        {{0, 0}, DrawnItem{"p0", "purple", false}},
        {{900, 1}, DrawnItem{"p1", "purple", false}},
        {{901, 0}, DrawnItem{"k0", "pink", false}},
        {{998, 0}, DrawnItem{"k0", "pink", false}},
        {{999, 2}, DrawnItem{"r2", "red", true}},
        {{901, 1}, std::nullopt},  // past the end of the pink pool
        {{0, -1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.draw.a) + "/" + std::to_string(c.draw.k));
        EXPECT_EQ(drawnItem(pools, c.draw), c.item);
    }
}

TEST(Drop, TheOpeningIsPricedFromTheLastCatalogueEntryOfItsPicture) {
    std::vector<Knifes> catalogue(3);
    catalogue[0].SpriteName = "p0";
    catalogue[0].knifePrice = 100;
    catalogue[0].weapName = "Earlier";
    catalogue[1].SpriteName = "p0";
    catalogue[1].knifePrice = 101;
    catalogue[1].weapName = "Later";
    catalogue[2].SpriteName = "k0";
    catalogue[2].knifePrice = 40;
    catalogue[2].weapName = "Pink";
    struct Case {
        DrawnItem item;
        std::string name;
        int sellcost;
    };
    // Both p0 entries would sell for 50, since 101 / 2 rounds down, so it is the name "Later" that
    // proves the last entry was taken. Pink with StatTrack is 40 doubled and halved again. A
    // picture the catalogue lacks gives an empty name and a price of 0, not a failure.
    const Case cases[] = {
        {{"p0", "purple", false}, "Later", 50},
        {{"k0", "pink", true}, "Pink", 40},
        {{"none", "red", true}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.sprite);
        const PendingOpening o = openingOf(catalogue, 2, c.item);
        EXPECT_EQ(o.caseNumber, 2);
        // The picture is carried over even when no catalogue entry matches it.
        EXPECT_EQ(o.sprite, c.item.sprite);
        EXPECT_EQ(o.rarity, c.item.rarity);
        EXPECT_EQ(o.stattrack, c.item.stattrack);
        EXPECT_EQ(o.name, c.name);
        EXPECT_EQ(o.sellcost, c.sellcost);
    }
}

}  // namespace
}  // namespace caseroll
