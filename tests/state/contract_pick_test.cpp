/*
 * Checks that the two lists of a ContractPick, the selectable and the chosen places, stay in step
 * with the OwnedItems they point into. The tests load a list, bind a pick to it and call showAll
 * before picking, since picks are made from the selection. One test then changes the owned items
 * under the pick and compares names; the other compares the places themselves and the limits on
 * picking.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "state/contract_pick.hpp"
#include "state/owned_items.hpp"

namespace caseroll {
namespace {

InvWeapon item(const std::string& type, const std::string& name, bool stat = false) {
    return InvWeapon("s_" + name, 0, type, name, 10, stat);
}

// Reads the names at the given places now, so the same expectation holds after a removal has
// shifted the places.
std::vector<std::string> names(const OwnedItems& items, const std::vector<std::size_t>& places) {
    std::vector<std::string> out;
    for (std::size_t p : places) out.push_back(items[p].weapName.str());
    return out;
}

// The choice names items by place; whatever the owned items go through, both lists go on
// naming the same items, and those that left leave the lists.
TEST(ContractPick, FollowsTheItemsItNamesThroughEveryChange) {
    struct Case {
        const char* what;
        std::function<void(OwnedItems&)> change;
        std::vector<std::string> selection, chosen;
    };
    const std::vector<Case> cases{
        {"an item before both lists removed",
         [](OwnedItems& o) { o.remove({0}); },
         {"b3", "b4"},
         {"b1", "b2"}},
        {"a chosen and a selectable item removed",
         [](OwnedItems& o) {
             // Places 4 and 2 are b4 and b2 in r, b1, b2, b3, b4, p: one selectable and one
             // chosen, so each list loses one name and keeps one.
             o.remove({4, 2});
         },
         {"b3"},
         {"b1"}},
        {"an item added",
         [](OwnedItems& o) { o.add(item("blue", "b5")); },
         {"b3", "b4"},
         {"b1", "b2"}},
        {"the list replaced", [](OwnedItems& o) { o.load({item("blue", "x")}, {}); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedItems owned;
        owned.load({item("red", "r"), item("blue", "b1"), item("blue", "b2"), item("blue", "b3"),
                    item("blue", "b4"), item("pink", "p")},
                   {});
        ContractPick pick(owned);
        int signals = 0;
        auto token = std::make_shared<int>(0);
        pick.changed.connect(token, [&] { ++signals; });
        pick.showAll();
        EXPECT_EQ(names(owned, pick.selection()),
                  (std::vector<std::string>{"b1", "b2", "b3", "b4", "p"}))
            << "every item but the Arcane ones";
        // The arguments are places in the owned items, not positions in the selection: r holds
        // place 0, so 1 and 2 are b1 and b2. The pink item leaves the selection too, as it is of
        // another type.
        pick.pick(1);
        pick.pick(2);
        ASSERT_EQ(names(owned, pick.selection()), (std::vector<std::string>{"b3", "b4"}));
        // The picks may have signalled already; from here only the change itself counts, and it
        // may signal once at most although both lists move.
        signals = 0;
        c.change(owned);
        EXPECT_EQ(names(owned, pick.selection()), c.selection);
        EXPECT_EQ(names(owned, pick.chosen()), c.chosen);
        EXPECT_LE(signals, 1);
    }
}

TEST(ContractPick, TakesTenOfOneKindAndGivesThemBackInListOrder) {
    OwnedItems owned;
    std::vector<InvWeapon> list;
    // The plain items take places 0 to 11 and the StatTrack one place 12.
    for (int i = 0; i < 12; ++i) list.push_back(item("blue", "b" + std::to_string(i)));
    list.push_back(item("blue", "stat", true));
    owned.load(list, {});
    ContractPick pick(owned);
    pick.showAll();
    // Tries places 0 to 10, one more than a contract holds.
    for (std::size_t p = 0; p < 11; ++p) pick.pick(p);
    EXPECT_EQ(pick.chosen().size(), ContractPick::kSize) << "the eleventh stays";
    EXPECT_EQ(pick.selection(), (std::vector<std::size_t>{10, 11})) << "StatTrack left";
    // Given back with the higher place first, so the sorted selection below cannot come from the
    // order of return.
    pick.takeBack(3);
    pick.takeBack(0);
    EXPECT_EQ(pick.selection(), (std::vector<std::size_t>{0, 3, 10, 11}));
    // Place 12 exists in the owned items but left the selection, so the pick changes nothing: 10 -
    // 2 = 8 stay chosen.
    pick.pick(12);
    EXPECT_EQ(pick.chosen().size(), 8u) << "an item that left the selection list is not picked";
    EXPECT_EQ(pick.selection(), (std::vector<std::size_t>{0, 3, 10, 11}));
    // Showing all starts over: the eight chosen go back and the StatTrack item returns, 12 + 1 =
    // 13.
    pick.showAll();
    EXPECT_EQ(pick.selection().size(), 13u);
    EXPECT_TRUE(pick.chosen().empty());
}

}  // namespace
}  // namespace caseroll
