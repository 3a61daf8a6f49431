/*
 * Checks how SaveLoad moves the player's progress between the stored record, the preference keys,
 * the inventory list and the cards on screen. Loading reads the text under SaveDataKey and spreads
 * it out when the list is empty; with a filled list it logs and refreshes the profile, and with no
 * record it treats the player as new. Saving goes the other way and gathers keys and items into
 * one text. The Inventory fixture supplies the game, and its load helper brings in a starting
 * record, so tests that change keys or items do so after that call.
 */
#include <gtest/gtest.h>

#include "inventory/inventory_fixture.hpp"
#include "menu/main_menu.hpp"
#include "progression/rank_manager.hpp"
#include "state/player_state.hpp"

namespace caseroll {
namespace {

using test::Inventory;

TEST(Loading, SpreadsTheRecordIntoKeysEntriesAndCardsNumberedInOrder) {
    Inventory f;
    std::vector<InvWeapon> list = {Inventory::item(f.entry("red"), 500),
                                   Inventory::item(f.entry("aqua"), 61, true),
                                   Inventory::item(f.entry("purple", 2))};
    // The record's numbers are whatever the last save wrote; loading renumbers.
    list[0].knifeID = 7;
    list[1].knifeID = 3;
    list[2].knifeID = 7;
    SaveData r;
    r.rank = 4;
    r.exp = 120;
    r.money = 900;
    r.cases = 12;
    // Disagrees with the three items, so the check on WeapCount tells which of the two loading
    // believes.
    r.weaps = 99;
    r.ads = 1;
    r.donate = 300;
    r.name2 = "Mira";
    r.promo = {{1, "WELCOME"}};
    ASSERT_TRUE(f.load(list, r));

    auto& prefs = *f.t.prefs;
    EXPECT_EQ(prefs.getInt(keys::Rank), 4);
    EXPECT_EQ(prefs.getInt(keys::Exp), 120);
    EXPECT_EQ(prefs.getInt(keys::Coins), 900);
    EXPECT_EQ(prefs.getInt(keys::CaseCount), 12);
    EXPECT_EQ(prefs.getInt(keys::WeapCount), 3) << "the record's item count wins over weaps";
    EXPECT_EQ(prefs.getString(keys::AnotherName), "Mira");
    EXPECT_EQ(prefs.getInt(keys::noads), 1);
    EXPECT_EQ(prefs.getInt(keys::donate), 300);
    EXPECT_EQ(prefs.getInt(keys::GoToTimer), 1);
    EXPECT_EQ(playerState(*f.t.game).promoCodes(), r.promo);
    EXPECT_EQ(f.text("WeapCount"), "3");
    EXPECT_EQ(f.text("playername"), "Mira");
    EXPECT_EQ(f.text("MoneyCount"), "900");
    EXPECT_EQ(f.find("rankim")->image->picture.name, "4");
    EXPECT_FALSE(f.find("buyad")->shown());
    EXPECT_TRUE(f.t->log().contains("LOADED"));

    ASSERT_EQ(f.items().size(), 3u);
    ASSERT_EQ(f.inv->itemHolderList.size(), 3u);
    // An item, its holder and its card share one index, and the item's number equals it: the old
    // 7, 3, 7 become 0, 1, 2.
    for (std::size_t i = 0; i < 3; ++i) {
        const InvWeapon& e = f.items()[i];
        HolderItem* h = f.holder(i);
        EXPECT_EQ(e.knifeID, static_cast<int>(i));
        EXPECT_EQ(h->itemID, static_cast<int>(i));
        EXPECT_EQ(e.SpriteName, list[i].SpriteName);
        EXPECT_FALSE(e.bought);
        EXPECT_EQ(f.card(i)->tag(), list[i].type);
        EXPECT_EQ(f.card(i)->parent(), f.find("Content2"));
        EXPECT_EQ(h->weapName, list[i].weapName);
        EXPECT_EQ(h->itemPrice.text(), std::to_string(list[i].knifePrice));
        EXPECT_EQ(h->itemImage->image->picture.key, "Sprites/" + list[i].SpriteName);
        const std::string stat = list[i].stattrack ? "StatTrack*" : "";
        EXPECT_EQ(h->itemStat.text(), stat);
    }
    // Both references end on the card of the last item, so after this load they name item 2.
    EXPECT_EQ(f.inv->holder, f.inv->itemHolderList.back());
    EXPECT_EQ(f.t->slot<HolderItem>().get(), f.holder(2));
}

// An item whose picture this build lacks, as a newer catalogue adds, is not shown and goes
// back to the server with the next saves exactly as it came.
TEST(Loading, ItemsWithoutAPictureAreKeptUnshownAndSavedBackAsTheyCame) {
    Inventory f;
    InvWeapon ghost = Inventory::item(f.entry("blue"));
    ghost.SpriteName = "no_such_picture";
    ghost.weapName = "From a newer \"catalogue\"";
    ghost.stattrack = true;
    ASSERT_TRUE(
        f.load({Inventory::item(f.entry("simple")), ghost, Inventory::item(f.entry("pink"))}));
    // The unshown item takes no number, so the pink one gets 1 and not 2; otherwise list positions
    // and numbers would part.
    ASSERT_EQ(f.items().size(), 2u);
    EXPECT_EQ(f.items()[1].type, "pink");
    EXPECT_EQ(f.holder(1)->itemID, 1);
    EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 3) << "counted as the record had it";
    SaveData alone;
    alone.shopList = {ghost};
    // The opening {"shopList":[ is 13 characters long, so the item's own text starts at 13 and
    // ends before ],"promo". Comparing that text catches a changed field or escape anywhere in the
    // item.
    const std::string ghostText = toJson(alone).substr(13, toJson(alone).find("],\"promo\"") - 13);
    // The second save shows that the first did not use up the hidden item.
    for (int save = 0; save < 2; ++save) {
        f.saveload->Saving();
        const std::string text = f.t.prefs->getString(keys::SaveDataKey);
        auto saved = fromJson(text);
        ASSERT_TRUE(saved.ok());
        ASSERT_EQ(saved->shopList.size(), 3u);
        EXPECT_NE(text.find(ghostText), std::string::npos) << text;
        EXPECT_EQ(saved->weaps, 3);
    }
    EXPECT_EQ(f.items().size(), 2u) << "still not shown";
}

TEST(Loading, AnUnreadableRecordChangesNothing) {
    for (const char* bad : {"{\"rank\":", "[1, 2]", "{\"rank\":\"four\"}",
                            "{\"shopList\":[{\"knifePrice\":true}]}"}) {
        // The list is filled, a state in which a readable record would be left unapplied, and
        // still the bad text makes Loading return false.
        Inventory f;
        ASSERT_TRUE(f.load({Inventory::item(f.entry("red")), Inventory::item(f.entry("aqua"))}));
        f.t.prefs->setString(keys::SaveDataKey, bad);
        // Taken after the bad text is stored, so the comparison also shows that the text stays in
        // place and is not cleared.
        const auto before = f.t.prefs->values();
        const auto items = f.items();
        EXPECT_FALSE(f.saveload->Loading()) << bad;
        EXPECT_EQ(f.t.prefs->values(), before) << bad;
        EXPECT_EQ(f.items(), items) << bad;
        EXPECT_EQ(f.inv->itemHolderList.size(), 2u) << bad;
        EXPECT_TRUE(f.t->log().contains("SaveData is not a readable record")) << bad;
    }
}

TEST(Loading, AFilledListOnlyLogsAndRefreshesTheProfile) {
    Inventory f;
    ASSERT_TRUE(f.load({Inventory::item(f.entry("red"))}));
    // Changed after the load: the 7000 of the record stored next must not replace it, or a second
    // load would undo what the running game has done since.
    f.t.prefs->setInt(keys::Coins, 5);
    SaveData other;
    other.money = 7000;
    other.shopList = f.items(4);
    f.store(other);
    EXPECT_TRUE(f.saveload->Loading());
    f.t.frames(1);
    EXPECT_EQ(f.count("COUNT NOT NULL"), 1);
    EXPECT_EQ(f.count("LOADED"), 1) << "only the first load";
    EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 5);
    EXPECT_EQ(f.text("MoneyCount"), "5");
    EXPECT_EQ(f.items().size(), 1u);
    EXPECT_EQ(f.find("Content2")->childCount(), 1u);
}

TEST(Loading, ANewAccountOnlyHidesTheSignInPanelNamesThePlayerAndStartsTheClock) {
    for (bool absent : {true, false}) {
        Inventory f;
        Element& autpan = f.t->scene().create(*f.find("Canvas"), "autpan");
        f.saveload->autpan = ElementRef(&autpan);
        f.t.prefs->setString(keys::username, "Steam Fox");
        // A missing key and an empty text both mean a new account.
        if (!absent) f.t.prefs->setString(keys::SaveDataKey, "");
        auto before = f.t.prefs->values();
        EXPECT_TRUE(f.saveload->Loading());
        EXPECT_FALSE(autpan.shown());
        EXPECT_EQ(f.text("playername"), "Steam Fox");
        // Just this entry is changed in the copy, so comparing the full map finds a write to any
        // other key.
        before[std::string(keys::GoToTimer)] = 1;
        EXPECT_EQ(f.t.prefs->values(), before) << "GoToTimer is the only key written";
        EXPECT_TRUE(f.items().empty());
        EXPECT_FALSE(f.t->log().contains("LOADED"));
    }
}

TEST(Loading, AFlaggedRecordShowsTheBanPanelAndStillApplies) {
    Inventory f;
    EXPECT_FALSE(f.find("pisec")->shown()) << "hidden at creation";
    SaveData r;
    r.ban = 1;
    r.money = 40;
    ASSERT_TRUE(f.load({Inventory::item(f.entry("blue"))}, r));
    EXPECT_TRUE(f.find("pisec")->shownInHierarchy());
    EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 40);
    EXPECT_EQ(f.items().size(), 1u);
}

TEST(Saving, WritesTheRecordOfTheKeysAndTheItemsNotGivenAway) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(3)));
    // The item is marked and keeps its place in the list, so the third item is still at index 2
    // below, while the saved list closes the gap and has it at 1.
    f.owned().giveAway(1);
    f.t.prefs->setInt(keys::Coins, 1234);
    f.t.prefs->setString(keys::username, "Steam Fox");
    f.t.prefs->setInt(keys::Ban, 1);
    playerState(*f.t.game).setPromoCodes({{1, "SPRING"}});
    // Measured as a difference, so saves made during setup do not matter.
    const int before = f.saves();
    f.saveload->Saving();
    EXPECT_EQ(f.saves(), before + 1);
    auto r = fromJson(f.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->shopList.size(), 2u);
    EXPECT_EQ(r->shopList[0], f.items()[0]);
    EXPECT_EQ(r->shopList[1], f.items()[2]);
    EXPECT_EQ(r->weaps, 2);
    EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 2);
    EXPECT_EQ(f.text("WeapCount"), "2") << "the profile is refreshed";
    EXPECT_EQ(r->money, 1234);
    EXPECT_EQ(r->name, "Steam Fox");
    EXPECT_EQ(r->ban, 1);
    EXPECT_EQ(r->promo, playerState(*f.t.game).promoCodes());
}

TEST(Saving, AnEmptyInventoryWritesACountOfZero) {
    Inventory f;
    // A stale count: the save has to take the number from the list and write it back to the key,
    // not copy 5 into the record.
    f.t.prefs->setInt(keys::WeapCount, 5);
    f.saveload->Saving();
    EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 0);
    auto r = fromJson(f.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->shopList.empty());
    EXPECT_EQ(r->weaps, 0);
    f.saveload->Saving();
    EXPECT_EQ(f.saves(), 2) << "one log line per save";
}

TEST(SaveLoad, FirstFrameLogsTheStoredRecord) {
    auto t = test::makeGame();
    // Set before the first frame runs, as that is when the stored text is logged.
    t.prefs->setString(keys::SaveDataKey, "{\"money\":3}");
    t.frames(1);
    EXPECT_TRUE(t->log().contains("{\"money\":3}"));
}

TEST(SaveLoad, DeleteRemovesTheOldFileAndEmptiesTheStore) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(2)));
    f.t.prefs->setInt(keys::Rank, 5);
    ASSERT_TRUE(f.t->invoke("SaveLoad.delete", "").ok());
    EXPECT_EQ(f.t.device->deletedFiles, std::vector<std::string>{"shop.wok"});
    // The full store is compared, so the record, the rank and the counts from the load must all be
    // gone.
    EXPECT_TRUE(f.t.prefs->values().empty());
}

}  // namespace
}  // namespace caseroll
