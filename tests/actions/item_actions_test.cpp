// The actions on owned items: each makes one state change, one save and its history entry,
// and the inventory's cards in view follow the change without the record being read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "actions/ban.hpp"
#include "actions/buy.hpp"
#include "actions/grant.hpp"
#include "actions/keep.hpp"
#include "actions/rename.hpp"
#include "actions/sell.hpp"
#include "actions/trade.hpp"
#include "inventory/inventory_fixture.hpp"
#include "net/history.hpp"
#include "rules/item_value.hpp"

namespace caseroll {
namespace {

using test::Inventory;

// To be read before the sale: afterwards index i names the item that followed, or none.
int saleValueOf(const Inventory& f, std::size_t i) {
    return saleValue(f.items()[i].knifePrice);
}

// Puts each action through the same checks: a fresh fixture with 12 items and 10,000 coins, the
// action, one frame, and then the saves, history, coins, cards and stored record compared with the
// row.
TEST(ItemActions, EachSavesOnceRecordsItsHistoryAndTheCardsFollow) {
    struct Case {
        const char* what;
        std::function<void(Inventory&)> act;
        std::size_t items;  // owned afterwards, from 12
        int coins;          // from 10,000
        std::vector<std::string> history;
        std::size_t fresh;  // cards made: only for rows that were not in view
    };
    const Case cases[] = {
        {"keep",
         [](Inventory& f) {
             keep(*f.t.game, KeptItem{f.entry("pink").SpriteName, true});
         },
         13,
         10000,
         {},
         1},
        {"keep all",
         [](Inventory& f) {
             // Three items kept in one call still make a single save, and one new card for each
             // item.
             keep(*f.t.game, {{f.entry("red").SpriteName, false},
                              {f.entry("blue").SpriteName, true},
                              {f.entry("aqua").SpriteName, false}});
         },
         15,
         10000,
         {},
         3},
        {"sell",
         [](Inventory& f) {
             const int pays = saleValueOf(f, 4);
             // A failed ASSERT leaves only this lambda; the common checks after the action still
             // run.
             ASSERT_TRUE(sell(*f.t.game, 4).has_value());
             EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 10000 + pays);
         },
         11,
         -1,
         {"sale"},
         0},
        {"buy",
         [](Inventory& f) {
             const Knifes& k = f.entry("purple");
             // Three at 300 each cost 900 and bring the list from 12 to 15, yet the purchase is
             // one history entry and one save.
             EXPECT_EQ(buy(*f.t.game, {k.SpriteName, k.type, k.weapName, 300, false}, 3),
                       Bought::Done);
         },
         15,
         10000 - 900,
         {"buy"},
         3},
        {"grant of coins and an item",
         [](Inventory& f) {
             grant(*f.t.game, {500, f.entry("red").SpriteName, false, false});
             // A granted item goes to the end of the list, behind the 12 loaded ones.
             EXPECT_EQ(f.items().back().SpriteName, f.entry("red").SpriteName);
             EXPECT_EQ(f.t.prefs->getInt(keys::donate), 500) << "counted as given by purchases";
         },
         13,
         10500,
         {},
         1},
        {"sale of two drops",
         [](Inventory& f) {
             // Drops sold this way never enter the inventory: the count stays at 12 while 40 + 60
             // = 100 coins come in. Each drop has its own history entry, but both share one save.
             sellDrops(*f.t.game, {{f.entry("red").SpriteName, "a", "red", false, 40},
                                   {f.entry("blue").SpriteName, "b", "blue", true, 60}});
         },
         12,
         10100,
         {"sale", "sale"},
         0},
        {"trade",
         [](Inventory& f) {
             // Ten items go and one comes: 12 - 10 + 1 = 3. The two left over move up to places 0
             // and 1 and the new item follows them, so only one of the three cards may be new.
             const auto item = trade(*f.t.game, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                     f.entry("pink").knifeID, false, std::nullopt);
             ASSERT_TRUE(item.has_value());
             EXPECT_EQ(f.items().back().SpriteName, f.entry("pink").SpriteName);
         },
         3,
         10000,
         {"contract"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory f;
        ASSERT_TRUE(f.load(f.items(12)));
        f.t.prefs->setInt(keys::Coins, 10000);
        std::vector<std::string> recorded;
        auto owner = std::make_shared<int>(0);
        // Connected after the load, so that only the entries the action itself causes are
        // gathered, in the order they are made.
        history(*f.t.game).recorded.connect(
            owner, [&](const HistoryAction& a, const std::string&) { recorded.push_back(a.kind); });
        // The cards and both counts are taken between the load and the action, so that any
        // difference later is the action's own work.
        const std::vector<ElementRef> before = f.inv->itemHolderList;
        const int saves = f.saves();
        const int loads = f.count("LOADED");
        c.act(f);
        f.t.frames(1);
        EXPECT_EQ(f.saves(), saves + 1);
        EXPECT_EQ(f.count("LOADED"), loads) << "the record is not read back";
        EXPECT_EQ(recorded, c.history);
        // A negative amount means that the row has checked its coins itself, as the sale does with
        // a price it looks up.
        if (c.coins >= 0) {
            EXPECT_EQ(f.t.prefs->getInt(keys::Coins), c.coins);
        }
        ASSERT_EQ(f.items().size(), c.items);
        // Fatal on a mismatch, because the loop over the places below indexes both lists up to
        // this count.
        ASSERT_EQ(f.inv->itemHolderList.size(), c.items);
        // The cards in view are reused; only rows that were not there get new ones.
        std::size_t fresh = 0;
        // Adds 1 for each card that was not in the earlier list. A list built anew would count
        // every card: 11 instead of 0 after the sale.
        for (const ElementRef& card : f.inv->itemHolderList)
            fresh += std::find(before.begin(), before.end(), card) == before.end();
        EXPECT_EQ(fresh, c.fresh) << "the list is not built anew";
        for (std::size_t i = 0; i < c.items; ++i) {
            SCOPED_TRACE(i);
            // An item's ID is its place in the list, so a removal has to renumber everything
            // behind it, on the cards as well: once item 4 is sold, the one from place 5 must
            // carry 4 in both.
            EXPECT_EQ(f.items()[i].knifeID, static_cast<int>(i));
            EXPECT_EQ(f.holder(i)->itemID, static_cast<int>(i));
            EXPECT_EQ(f.holder(i)->weapName, f.items()[i].weapName);
            EXPECT_EQ(f.card(i)->tag(), f.items()[i].type);
        }
        // Looks into the stored text itself: a save made before the list changed would still hold
        // the old count.
        auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved->shopList.size(), c.items);
    }
}

// What a store order gives besides coins and items: the advertising switched off is saved, the
// pass starts after the save, and purchases beyond the limit ban the player.
TEST(ItemActions, AGrantSavesWhatItChangesOnce) {
    struct Case {
        const char* what;
        Granted granted;
        int donatedBefore;
        int saves;
        int noads, free, ban;
    };
    // The two coin rows stand on either side of the limit: 9,998,999 + 1000 = 9,999,999 passes,
    // and one coin more, 10,000,000, bans. A ban adds no second save. The pass alone changes its
    // key without any save by the grant.
    const Case cases[] = {
        {"no advertising", {0, {}, true, false}, 0, 1, 1, 0, 0},
        {"the pass alone", {0, {}, false, true}, 0, 0, 0, 1, 0},
        {"coins within the limit", {1000, {}, false, false}, 9'998'999, 1, 0, 0, 0},
        {"coins beyond the limit", {1001, {}, false, false}, 9'998'999, 1, 0, 0, 1},
        {"nothing", {}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory f;
        ASSERT_TRUE(f.load(f.items(2)));
        // Set after the load, so that the sum the grant is weighed against starts from exactly the
        // row's amount.
        f.t.prefs->setInt(keys::donate, c.donatedBefore);
        const int saves = f.saves();
        grant(*f.t.game, c.granted);
        EXPECT_EQ(f.saves(), saves + c.saves);
        EXPECT_EQ(f.t.prefs->getInt(keys::noads), c.noads);
        EXPECT_EQ(f.t.prefs->getInt(keys::Free), c.free);
        EXPECT_EQ(f.t.prefs->getInt(keys::Ban), c.ban);
        // No row grants an item, so the two loaded ones must be all there is.
        EXPECT_EQ(f.items().size(), 2u);
    }
}

// The repeat guard's ban: the ban screen shows, the ban is stored and in the record, one save.
TEST(ItemActions, ABanIsShownStoredAndSavedOnce) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(2)));
    const int saves = f.saves();
    ban(*f.t.game);
    EXPECT_EQ(f.saves(), saves + 1);
    EXPECT_EQ(f.t.prefs->getInt(keys::Ban), 1);
    EXPECT_TRUE(f.find("pisec")->shown());
    auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(saved.ok());
    // makeRecord takes the ban from the key's existence, not from its value, so the key must be
    // stored before the record is made.
    EXPECT_EQ(saved->ban, 1);
    EXPECT_EQ(saved->shopList.size(), 2u);
}

// A chosen name, and a cleared one, is in the record at once.
TEST(ItemActions, ARenameIsSavedAtOnce) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(1)));
    const int saves = f.saves();
    // The empty name comes second, so it has to replace "Chosen" in the record; on a new record it
    // would match without any work done.
    for (const char* name : {"Chosen", ""}) {
        SCOPED_TRACE(name);
        rename(playerState(*f.t.game), name);
        auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved->name2, name);
        EXPECT_EQ(f.items().size(), 1u);
    }
    EXPECT_EQ(f.saves(), saves + 2);
    EXPECT_EQ(playerState(*f.t.game).name(), "");
}

// Without the coins a purchase changes nothing and saves nothing.
TEST(ItemActions, APurchaseBeyondTheCoinsChangesNothing) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(2)));
    // One coin short of the price, 3 x 300 = 900.
    f.t.prefs->setInt(keys::Coins, 899);
    const Knifes& k = f.entry("purple");
    EXPECT_EQ(buy(*f.t.game, {k.SpriteName, k.type, k.weapName, 300, false}, 3), Bought::NoCoins);
    // A total, not a difference, so it also shows that loading the fixture saves nothing.
    EXPECT_EQ(f.saves(), 0);
    EXPECT_EQ(f.items().size(), 2u);
    EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 899);
    // Two items fill places 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(sell(*f.t.game, 2).has_value()) << "no item at that place";
    EXPECT_EQ(f.saves(), 0);
}

}  // namespace
}  // namespace caseroll
