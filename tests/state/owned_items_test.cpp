// The owned items: changes keep list order and say exactly what changed; the record text is
// the codec's for the kept items followed by those kept aside.
#include <gtest/gtest.h>

#include "state/owned_items.hpp"
#include "state/save_data.hpp"

namespace caseroll {
namespace {

InvWeapon item(const std::string& name, bool stat = false) {
    return InvWeapon("sprite_" + name, 0, "blue", name, 10, stat);
}

std::vector<std::string> names(const OwnedItems& items) {
    std::vector<std::string> out;
    for (const InvWeapon& w : items.all()) out.push_back(w.weapName.str());
    return out;
}

TEST(OwnedItems, RemovalKeepsOrderAndSaysWhichPlacesLeft) {
    struct Case {
        const char* what;
        std::vector<std::size_t> places;
        std::vector<std::string> left;
        std::vector<std::size_t> removed;
    };
    const Case cases[] = {
        {"one in the middle", {2}, {"a", "b", "d", "e"}, {2}},
        {"out of order and twice", {4, 0, 4}, {"b", "c", "d"}, {0, 4}},
        {"past the end is ignored", {1, 9}, {"a", "c", "d", "e"}, {1}},
        {"every one", {0, 1, 2, 3, 4}, {}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedItems items;
        items.load({item("a"), item("b"), item("c"), item("d"), item("e")}, {});
        std::vector<ItemsChange> heard;
        auto owner = std::make_shared<int>(0);
        items.changed.connect(owner, [&](const ItemsChange& ch) { heard.push_back(ch); });
        items.remove(c.places);
        EXPECT_EQ(names(items), c.left);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].kind, ItemsChange::Kind::Removed);
        EXPECT_EQ(heard[0].removed, c.removed);
    }
    OwnedItems items;
    items.load({item("a")}, {});
    int heard = 0;
    auto owner = std::make_shared<int>(0);
    items.changed.connect(owner, [&](const ItemsChange&) { ++heard; });
    items.remove({3});
    items.add(std::vector<InvWeapon>{});
    EXPECT_EQ(heard, 0) << "nothing changed, nothing said";
    items.add({item("b"), item("c")});
    EXPECT_EQ(heard, 1) << "one change for several items";
    items.renumber();
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].knifeID, int(i));
}

// The record text is what the codec writes for the record holding the items not given away,
// then those kept aside, whether or not the list can be lent whole.
TEST(OwnedItems, TheRecordTextIsTheCodecsForKeptThenUnshownItems) {
    SaveData base;
    base.money = 77;
    base.promo = {{1, "CODE"}};
    struct Case {
        const char* what;
        std::vector<InvWeapon> shown, unshown;
        std::size_t givenAway;  // a place, or more than the list for none
        std::vector<InvWeapon> written;
    };
    const InvWeapon a = item("a"), b = item("b \"quoted\"", true), ghost = item("ghost");
    const Case cases[] = {
        {"every item", {a, b}, {}, 9, {a, b}},
        {"one given away", {a, b}, {}, 0, {b}},
        {"one kept aside", {a}, {ghost}, 9, {a, ghost}},
        {"nothing", {}, {}, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedItems items;
        items.load(c.shown, c.unshown);
        items.giveAway(c.givenAway);
        SaveData expected = base;
        expected.shopList = c.written;
        EXPECT_EQ(items.recordText(base), toJson(expected));
        EXPECT_EQ(items.recordCount(), c.written.size());
        EXPECT_EQ(items.size(), c.shown.size()) << "the writing leaves the list as it was";
    }
}

}  // namespace
}  // namespace caseroll
