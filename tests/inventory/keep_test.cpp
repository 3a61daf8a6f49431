/*
 * Checks that keeping a drop, or rebuilding the inventory list, leaves the player's items, the
 * cards on screen, the stored record and the item count in agreement. Each test loads a list
 * through the fixture, acts on it through the keep action or the list's own rebuild, and runs one
 * frame so that old cards go and new ones start. The shared matcher then walks the list page by
 * page, or looks at one filtered type, and compares items and cards with the expected entries. A
 * fresh game is built for each test and for each case inside a loop, so no result leans on an
 * earlier one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/keep.hpp"
#include "inventory/inventory_fixture.hpp"

namespace caseroll {
namespace {

using test::Inventory;

// The live cards of the list content, in drawing order, once the frame's removals are done.
std::vector<Element*> liveCards(Inventory& f) {
    std::vector<Element*> out;
    // A removed card stays among the children until its removal is carried out, so counting it
    // would make a rebuilt list look too long.
    for (const auto& c : f.find("Content2")->children())
        if (!c->removalPending()) out.push_back(c.get());
    return out;
}

// The items are the expected entries, each numbered by its place, and the cards in view show
// them in order: every page in turn of the full list, or with `shownType` every item of that
// type at once. The content holds exactly the cards in view.
void expectListMatchesEntries(Inventory& f, const std::vector<InvWeapon>& expected,
                              const std::string& shownType = "") {
    ASSERT_EQ(f.items().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        InvWeapon want = expected[i];
        // The expected entries may carry any number, since only their place counts; it is
        // overwritten before the comparison.
        want.knifeID = static_cast<int>(i);
        EXPECT_EQ(f.items()[i], want) << i;
    }
    auto expectCardsShow = [&](const std::vector<std::size_t>& rows) {
        ASSERT_EQ(f.inv->rows(), rows);
        ASSERT_EQ(f.inv->itemHolderList.size(), rows.size());
        f.t.frames(1);
        const auto live = liveCards(f);
        ASSERT_EQ(live.size(), rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(rows[k]);
            const InvWeapon& want = f.items()[rows[k]];
            // The fixture finds a card through the list's own bookkeeping, while the live cards
            // come from the scene, so this ties the two orders together.
            EXPECT_EQ(live[k], f.card(rows[k])) << "drawn in list order";
            HolderItem* h = f.holder(rows[k]);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->itemID, static_cast<int>(rows[k]));
            EXPECT_EQ(f.card(rows[k])->tag(), want.type);
            EXPECT_EQ(h->weapName, want.weapName);
            EXPECT_EQ(h->itemPrice.text(), std::to_string(want.knifePrice));
            EXPECT_EQ(h->itemImage->image->picture.name, want.SpriteName);
            EXPECT_EQ(h->itemStat.text(), want.stattrack ? "StatTrack*" : "");
            EXPECT_TRUE(f.card(rows[k])->shown());
        }
    };
    // The filter must already be in force when this is called; nothing here switches it on, and
    // paging is not tried.
    if (!shownType.empty()) {
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i].type == shownType) rows.push_back(i);
        expectCardsShow(rows);
        return;
    }
    const int per = InventoryManager::kPerPage;
    // Page 0 runs even for an empty list, which proves that no card is left over.
    for (int page = 0; page == 0 || page * per < static_cast<int>(expected.size()); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        std::vector<std::size_t> rows;
        for (int i = page * per; i < (page + 1) * per && i < static_cast<int>(expected.size()); ++i)
            rows.push_back(static_cast<std::size_t>(i));
        // Both bounds are exclusive: the first page passes -1 and the page size, which shows
        // places 0 up to the page size less one.
        f.inv->showPage(page * per - 1, (page + 1) * per);
        expectCardsShow(rows);
    }
    // Back to the first page, so that callers can look up its cards afterwards.
    f.inv->showPage(-1, per);
}

std::shared_ptr<const GameData> dataWithPrice(const std::string& sprite, int price) {
    // The real data is shared and const, so the price is changed on a copy.
    auto copy = std::make_shared<GameData>(*test::realData());
    for (auto& k : copy->catalogue)
        if (k.SpriteName == sprite) k.knifePrice = price;
    return copy;
}

TEST(Keep, AStatTrackItemIsStoredAtTwiceItsPrice) {
    const std::string sprite = test::realData()->catalogue[5].SpriteName;
    for (bool stat : {true, false}) {
        Inventory f(dataWithPrice(sprite, 40));
        ASSERT_TRUE(f.load(f.items(2)));
        // Counted after the load, so only the save made by the keep is measured.
        const int saves = f.saves();
        keep(*f.t.game, KeptItem{sprite, stat});
        f.t.frames(1);
        EXPECT_EQ(f.saves(), saves + 1);
        ASSERT_EQ(f.items().size(), 3u);
        const InvWeapon& kept = f.items().back();
        // With the price set to 40, the StatTrack item is stored at 80 and sells for 40; the plain
        // one is stored at 40 and sells for 20.
        EXPECT_EQ(kept.knifePrice, stat ? 80 : 40);
        EXPECT_EQ(kept.stattrack, stat);
        EXPECT_EQ(kept.knifeID, 2);
        EXPECT_EQ(f.holder(2)->itemPrice.text(), stat ? "80" : "40");
        EXPECT_EQ(f.holder(2)->itemSale.text(), stat ? "sells for 40" : "sells for 20")
            << "the card says what selling pays beside its value";
        auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(saved->shopList.back().knifePrice, stat ? 80 : 40);
        EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 3);
        EXPECT_EQ(f.t->slot<HolderItem>().get(), f.holder(2));
    }
}

// Nothing changes in the list, so the filter in force stays.
TEST(Keep, APictureOutsideTheCatalogueAddsNothingButStillSaves) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(3)));
    const auto before = f.items();
    f.inv->ViewRed();
    keep(*f.t.game, KeptItem{"nothing_here", false});
    f.t.frames(1);
    EXPECT_EQ(f.saves(), 1);
    expectListMatchesEntries(f, before, "red");
}

// A keep rebuilds from the record it has just written; the lists must be what reading that
// record gives, also for an item too long to compare quickly.
TEST(Keep, TheRebuiltListIsWhatTheStoredRecordSays) {
    Inventory f;
    auto list = f.items(25);
    // The quotes and the non-ASCII letter must also survive being written to the record and read
    // back.
    list[4].weapName = std::string(200, 'x') + " \"quoted\" \u00e9";
    list[9].stattrack = true;
    ASSERT_TRUE(f.load(list));
    const Knifes& k = f.entry("pink", 1);
    keep(*f.t.game, KeptItem{k.SpriteName, true});
    f.t.frames(1);
    auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->shopList.size(), 26u);
    expectListMatchesEntries(f, saved->shopList);
    ASSERT_NE(f.holder(4), nullptr);
    EXPECT_EQ(f.holder(4)->weapName, list[4].weapName);
}

// Whatever record the rebuild meets, the list ends up as a fresh build of it would be.
TEST(Keep, RebuildsMatchTheRecordWhateverChanged) {
    struct Case {
        const char* what;
        std::function<std::vector<InvWeapon>(std::vector<InvWeapon>, const Inventory&)> change;
    };
    const Case cases[] = {
        {"append",
         [](auto l, const Inventory& f) {
             // Repeats the item already at place 6, so the list holds two equal entries that
             // differ only by place.
             l.push_back(f.items(7).back());
             return l;
         }},
        {"remove one in the middle",
         [](auto l, const Inventory&) {
             l.erase(l.begin() + 12);
             return l;
         }},
        {"remove ten apart",
         [](auto l, const Inventory&) {
             // The list shrinks with each erase, so index 2 * i hits original places 0, 3, 6 and
             // so on up to 27.
             for (int i = 0; i < 10; ++i) l.erase(l.begin() + 2 * i);
             return l;
         }},
        {"insert in the middle",
         [](auto l, const Inventory& f) {
             l.insert(l.begin() + 5, Inventory::item(f.entry("red", 3), 777, true));
             return l;
         }},
        {"same item, new value",
         [](auto l, const Inventory&) {
             l[3].knifePrice += 1;
             return l;
         }},
        {"reversed",
         [](auto l, const Inventory&) {
             std::reverse(l.begin(), l.end());
             return l;
         }},
        {"emptied", [](auto, const Inventory&) { return std::vector<InvWeapon>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory f;
        ASSERT_TRUE(f.load(f.items(30)));
        // Worked out from a copy of the items, before they are cleared below.
        const auto next = c.change(f.items(), f);
        SaveData r;
        r.shopList = next;
        f.store(r);
        // The items must be emptied first: on a filled list the next call only removes the cards
        // and builds none.
        f.owned().clear();
        f.inv->Destroychild();
        f.t.frames(1);
        expectListMatchesEntries(f, next);
        EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), static_cast<int>(next.size()));
    }
}

TEST(Keep, DestroychildOnAFilledListLeavesItEmpty) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(4)));
    f.inv->Destroychild();
    f.t.frames(1);
    EXPECT_EQ(f.count("COUNT NOT NULL"), 1);
    EXPECT_TRUE(liveCards(f).empty()) << "every card is removed, none rebuilt";
    // The count keeps the value from the load, because no rebuild ran to write it again.
    EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 4);
}

}  // namespace
}  // namespace caseroll
