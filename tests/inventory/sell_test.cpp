/*
 * Opens the sell window from inventory cards and checks what it shows, when it closes and what a
 * sale changes. The usual path is a press on a card, a press on a button inside the window and
 * then one frame before the list and the window are looked at again. There is a single window
 * element: while open it is a child of the inventory screen, and once closed it can still be found
 * elsewhere in the scene. Results are read from the stored preferences, the saved record and the
 * log of played sounds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "actions/sell.hpp"
#include "inventory/inventory_fixture.hpp"

namespace caseroll {
namespace {

using test::Inventory;

// Counts over all sounds logged in this fixture, so a later count includes the earlier presses:
// opening and then closing a window gives 2.
int clicks(const Inventory& f, const char* clip) {
    int n = 0;
    for (const auto& p : f.t.audio->plays()) n += p.clip == clip;
    return n;
}

// The open window: a child of the inventory screen named "Sell".
Element* openWindow(Inventory& f) {
    // Gives null once the window is closed, since it then no longer belongs to the screen. Tests
    // use this both to reach the window and to tell whether it is open.
    return f.screen().findChild("Sell");
}
Element* blocker(Inventory& f) {
    return f.screen().findChild("blockImage(Clone)");
}
// A label or picture of the window, open or closed.
const Element& inWindow(Inventory& f, std::string_view name) {
    // The window is looked up in the whole scene, which is why this works when it is closed. It
    // must exist, as it is dereferenced in the walk.
    Element* window = f.find("Sell");
    Element* found = nullptr;
    f.t.game->scene().walk([&](Element& e) {
        // Keeps the first match and requires it to lie under the window, so an element of the same
        // name elsewhere on the screen is not picked up.
        if (!found && e.name() == name && e.isDescendantOf(*window)) found = &e;
    });
    EXPECT_TRUE(found) << name;
    // A reference cannot be null, so after recording the failure the window itself is returned for
    // a name that was not found.
    return found ? *found : *window;
}
std::string windowText(Inventory& f, std::string_view name) {
    return inWindow(f, name).label->text;
}
std::string windowPicture(Inventory& f, std::string_view name) {
    return inWindow(f, name).image->picture.name;
}

TEST(CardWindow, OpensOverTheListWithTheItemLargeAndItsGlow) {
    Inventory f;
    const Knifes& red = f.entry("red");
    // The item under test is second, so a window that always took the first item would fail. Its
    // price of 500 gives the 250 expected as the cost.
    ASSERT_TRUE(f.load({Inventory::item(f.entry("aqua")), Inventory::item(red, 500, true)}));
    ASSERT_TRUE(f.pressCard(1).ok());
    Element* window = openWindow(f);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->shownInHierarchy());
    EXPECT_EQ(window, f.holder(1)->sellbutton.get());
    EXPECT_EQ(window->position(), f.find("Example1")->position());
    Element* block = blocker(f);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->shown());
    EXPECT_LT(block->siblingIndex(), window->siblingIndex()) << "the blocker lies beneath";
    EXPECT_TRUE(f.find("leftblock")->shown());
    EXPECT_TRUE(f.find("upblock")->shown());
    HolderItem* h = f.holder(1);
    EXPECT_EQ(windowText(f, "cost"), "250");
    EXPECT_EQ(windowText(f, "TempText1"), "Sell");
    EXPECT_EQ(windowText(f, "TempText2"), "Close");
    EXPECT_EQ(windowPicture(f, "upsmoke"), "upRed");
    EXPECT_EQ(windowPicture(f, "downsmoke"), "downRed");
    EXPECT_EQ(h->OldID, red.knifeID);
    // Guards the next check, which expects the large picture by its key. If the catalogue's red
    // item got a higher id, the test would stop here with the reason.
    ASSERT_LE(red.knifeID, 33) << "an id with a large picture";
    EXPECT_EQ(inWindow(f, "itemim2").image->picture.key, "Large/" + red.SpriteName);
    EXPECT_EQ(windowText(f, "itemStat2"), "StatTrack*");
    EXPECT_EQ(clicks(f, "Sounds/Click"), 1);
}

// Ids above 33 lie in no range of the large-picture arrays: the window shows the item's own
// large picture (found by name), and an item without one its small picture, never nothing.
TEST(CardWindow, AnItemOutsideTheIdRangesShowsItsOwnPictureWithNameAndRarity) {
    Inventory f;
    // The loop has no break, so the last matching entry is used. The pointer goes into the game's
    // own catalogue and is valid only as long as the fixture lives.
    const Knifes* cased = nullptr;
    for (const Knifes& k : f.t.game->data().catalogue)
        if (k.knifeID > 33 && k.type == "pink") cased = &k;
    ASSERT_TRUE(cased);
    ASSERT_TRUE(f.load({Inventory::item(*cased)}));
    ASSERT_TRUE(f.pressCard(0).ok());
    ASSERT_TRUE(inWindow(f, "itemim2").image);
    EXPECT_EQ(windowPicture(f, "itemim2"), cased->SpriteName);
    EXPECT_EQ(windowText(f, "itemName2"), cased->weapName);
    EXPECT_EQ(windowText(f, "itemRarity2"), "Legendary");
}

TEST(CardWindow, CloseHidesTheWindowAwayFromTheScreenAndRemovesTheBlocker) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(3)));
    ASSERT_TRUE(f.pressCard(2).ok());
    ASSERT_TRUE(f.pressIn(*openWindow(f), "closebtn").ok());
    f.t.frames(1);
    EXPECT_EQ(openWindow(f), nullptr);
    EXPECT_EQ(blocker(f), nullptr);
    // The card still points at the window after closing, and it is the one found in the scene:
    // closing moves and hides the element and does not destroy it.
    Element* window = f.holder(2)->sellbutton.get();
    EXPECT_EQ(window, f.find("Sell"));
    EXPECT_FALSE(window->shownInHierarchy());
    EXPECT_FALSE(f.find("leftblock")->shown());
    EXPECT_FALSE(f.find("upblock")->shown());
    // One click for opening and one for closing. Looking at an item without selling it must not
    // write a save.
    EXPECT_EQ(clicks(f, "Sounds/Click"), 2);
    EXPECT_EQ(f.saves(), 0);
}

// A card in view shows whichever item sits at its row: when another item comes to it, or the
// card goes, its open window closes instead of offering to sell an item it no longer shows.
TEST(CardWindow, AnOpenWindowClosesWhenItsCardShowsAnotherItemOrGoes) {
    // The two rows cover both ways a card can change. After the sale of position 0, row 0 shows
    // what was item 1, while row 2 has no item left because only two remain.
    for (std::size_t open : {0u, 2u}) {
        SCOPED_TRACE(open);
        Inventory f;
        ASSERT_TRUE(f.load(f.items(3)));
        ASSERT_TRUE(f.pressCard(open).ok());
        ASSERT_NE(openWindow(f), nullptr);
        ASSERT_TRUE(sell(*f.t.game, 0).has_value()) << "a sale made elsewhere";
        f.t.frames(1);
        EXPECT_EQ(openWindow(f), nullptr);
        EXPECT_EQ(blocker(f), nullptr);
        EXPECT_FALSE(f.find("leftblock")->shown());
        EXPECT_EQ(f.find("Content2")->childCount(), 2u);
    }
}

TEST(CardWindow, OneWindowServesEveryCard) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(25)));
    int windows = 0;
    // Walks the whole scene, closed windows included, so a window made for each of the cards would
    // raise the count above 1.
    f.t.game->scene().walk([&](Element& e) { windows += e.name() == "Sell"; });
    EXPECT_EQ(windows, 1);
    // The first, a middle and the last card of page one. The name is checked each time because the
    // shared window must be filled anew for every card that opens it.
    for (std::size_t i : {0u, 7u, 19u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.holder(i)->sellbutton.get(), f.find("Sell"));
        ASSERT_TRUE(f.pressCard(i).ok());
        EXPECT_EQ(windowText(f, "itemName2"), f.items()[i].weapName);
        ASSERT_TRUE(f.pressIn(*openWindow(f), "closebtn").ok());
        f.t.frames(1);
    }
}

// Whatever happens to the list while the window is open, the sale takes the item the window
// shows, or the window closes.
TEST(CardWindow, NeverSellsAnotherItemThanTheOneItShows) {
    struct Case {
        const char* what;
        std::function<void(Inventory&)> change;
        bool staysOpen;
    };
    // Each change is made to the list blue, red 300, red 700 while the window shows the red 700 at
    // position 2. After the sale of position 0 that item moves to position 1, so a window that
    // remembered only the position would no longer point at it.
    const std::vector<Case> cases{
        {"an item before it sold elsewhere", [](Inventory& f) { sell(*f.t.game, 0); }, true},
        {"an item added", [](Inventory& f) { f.owned().add(Inventory::item(f.entry("blue"))); },
         true},
        {"the shown item sold elsewhere", [](Inventory& f) { sell(*f.t.game, 2); }, false},
        {"the items replaced",
         [](Inventory& f) { f.owned().load({Inventory::item(f.entry("red"), 900)}, {}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory f;
        const Knifes& red = f.entry("red");
        ASSERT_TRUE(f.load({Inventory::item(f.entry("blue")), Inventory::item(red, 300),
                            Inventory::item(red, 700)}));
        f.t.prefs->setInt(keys::Coins, 0);
        // The filter makes row and position differ: the item at position 2 is the second of the
        // two cards in view. Mixing up the two would sell the wrong item.
        ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewRed", "").ok());
        ASSERT_TRUE(f.pressCard(2).ok());
        c.change(f);
        f.t.frames(1);
        ASSERT_EQ(openWindow(f) != nullptr, c.staysOpen);
        if (!c.staysOpen) continue;
        // Read after the change, because a sale made elsewhere pays coins as well. The difference
        // is then this sale alone: 700 / 2 = 350.
        const int before = f.t.prefs->getInt(keys::Coins);
        ASSERT_TRUE(f.pressIn(*openWindow(f), "sellbtn").ok());
        f.t.frames(1);
        EXPECT_EQ(f.t.prefs->getInt(keys::Coins) - before, 350);
        // Prices tell the two red items apart, so the one left at 300 proves that the 700 went.
        std::vector<int> left;
        for (const InvWeapon& it : f.items())
            if (it.type == "red") left.push_back(it.knifePrice);
        EXPECT_EQ(left, std::vector<int>{300});
    }
}

TEST(CardWindow, AnItemWorthOneCannotBeSold) {
    Inventory f;
    // Half the value is rounded down: 1 / 2 = 0 leaves nothing to pay, while 2 / 2 = 1 is the
    // smallest sale possible.
    ASSERT_TRUE(
        f.load({Inventory::item(f.entry("simple"), 1), Inventory::item(f.entry("simple"), 2)}));
    for (std::size_t i : {0u, 1u}) {
        ASSERT_TRUE(f.pressCard(i).ok());
        Element* window = openWindow(f);
        ASSERT_TRUE(window);
        const bool sellable = i == 1;
        EXPECT_EQ(windowText(f, "cost"), sellable ? "1" : "0");
        // These indices follow the order of the window's children, so reordering them means
        // changing this list. The three are hidden when nothing can be paid, and the press on the
        // sell button must then fail.
        for (std::size_t c : {3u, 4u, 6u}) EXPECT_EQ(window->child(c)->shown(), sellable) << c;
        EXPECT_EQ(f.pressIn(*window, "sellbtn").ok(), sellable);
        // A sale closes the window by itself. Without one it has to be closed here before the next
        // card is pressed.
        if (!sellable) {
            ASSERT_TRUE(f.pressIn(*window, "closebtn").ok());
        }
        f.t.frames(1);
    }
    EXPECT_EQ(f.saves(), 1);
}

TEST(Selling, PaysHalfTheValueWithExperienceAndANote) {
    Inventory f;
    const Knifes& red = f.entry("red");
    ASSERT_TRUE(f.load({Inventory::item(f.entry("blue")), Inventory::item(red, 500),
                        Inventory::item(f.entry("pink"))}));
    // Starting amounts other than zero show that a sale adds to them: 100 + 250 = 350 coins and 10
    // + 30 = 40 experience.
    f.t.prefs->setInt(keys::Coins, 100);
    f.t.prefs->setInt(keys::Exp, 10);
    ASSERT_TRUE(f.pressCard(1).ok());
    ASSERT_TRUE(f.pressIn(*openWindow(f), "sellbtn").ok());
    f.t.frames(1);
    EXPECT_EQ(f.t.prefs->getInt(keys::Coins), 350);
    EXPECT_EQ(f.t.prefs->getInt(keys::Exp), 40);
    EXPECT_EQ(f.text("notetxt"), red.weapName + " has sold for 250");
    EXPECT_TRUE(f.find("Note")->shown());
    EXPECT_EQ(clicks(f, "Sounds/ErrorSound"), 1) << "the sale sound";
    EXPECT_EQ(clicks(f, "Sounds/Click"), 1) << "only the press that opened the window";
    EXPECT_EQ(f.saves(), 1);

    // The window and its blocker leave with the card; the list is rebuilt without it.
    EXPECT_EQ(openWindow(f), nullptr);
    EXPECT_EQ(blocker(f), nullptr);
    EXPECT_FALSE(f.find("leftblock")->shown());
    EXPECT_FALSE(f.find("upblock")->shown());
    ASSERT_EQ(f.items().size(), 2u);
    // The pink item moved up from position 2 to 1, and its card must carry the new number, since
    // later presses find the item by it.
    EXPECT_EQ(f.items()[1].type, "pink");
    EXPECT_EQ(f.holder(1)->itemID, 1);
    EXPECT_EQ(f.find("Content2")->childCount(), 2u);
    EXPECT_EQ(f.t.prefs->getInt(keys::WeapCount), 2);
    // Reads the stored text back instead of the live state. The money of 350 in it shows that the
    // record was written after the coins were paid.
    auto saved = fromJson(f.t.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->shopList.size(), 2u);
    EXPECT_EQ(saved->money, 350);
}

TEST(Selling, GoesBackToPageOne) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(45)));
    ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewAll", "").ok());
    // Two presses lead to the third page, which holds positions 40 to 44, so card 40 is the first
    // one there. The 44 items left still fill more than one page, hence the right arrow after the
    // return.
    ASSERT_TRUE(f.t->press("invright").ok());
    ASSERT_TRUE(f.t->press("invright").ok());
    ASSERT_TRUE(f.pressCard(40).ok());
    ASSERT_TRUE(f.pressIn(*openWindow(f), "sellbtn").ok());
    f.t.frames(1);
    EXPECT_EQ(f.pages->s, 1);
    EXPECT_EQ(f.shownPositions().size(), 20u);
    EXPECT_FALSE(f.arrowShown("invleft"));
    EXPECT_TRUE(f.arrowShown("invright"));
    EXPECT_EQ(f.items().size(), 44u);
}

TEST(Selling, EachSaleSavesOnce) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(5)));
    for (int sold = 1; sold <= 3; ++sold) {
        // Card 0 is a different item each time, because the rest move up after a sale. The counts
        // run 1, 2, 3 for saves against 4, 3, 2 for items left.
        ASSERT_TRUE(f.pressCard(0).ok());
        ASSERT_TRUE(f.pressIn(*openWindow(f), "sellbtn").ok());
        f.t.frames(1);
        EXPECT_EQ(f.saves(), sold);
        EXPECT_EQ(f.items().size(), 5u - sold);
    }
}

}  // namespace
}  // namespace caseroll
