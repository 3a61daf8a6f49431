/*
 * Checks which items the inventory view lists after a text search or a rarity filter, and when the
 * note for an empty list shows. Each test builds its own fixture, fills it with generated items
 * and drives the view through presses and invoked operations. The positions it expects come from a
 * plain loop over the loaded items, so the view is compared with an answer worked out apart from
 * it. Longer results go through expectPages, which must start with the view on page one and leaves
 * it there, so that searches can follow one another in one fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "inventory/inventory_fixture.hpp"
#include "rules/rarity.hpp"
#include "state/rarity_label.hpp"

namespace caseroll {
namespace {

using test::Inventory;

// Works on its own copy of the text. The cast to unsigned char is needed because std::tolower is
// undefined for negative values other than EOF, and a plain char above 127 can be negative.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The view shows `expected` twenty at a time: page one first, the arrows leading through the
// rest and back to page one.
void expectPages(Inventory& f, const std::vector<std::size_t>& expected) {
    // Rounds up to whole pages: with twenty to a page, 20 positions give 39 / 20 = 1 page and 21
    // give 40 / 20 = 2. No positions give 0 pages, so the loop is skipped and only the last check
    // runs, against an empty page.
    const std::size_t per = InventoryManager::kPerPage;
    const std::size_t pages = (expected.size() + per - 1) / per;
    // The end is clamped to the list, so the last page may be short: for 45 positions and p = 2 it
    // runs from 40 to min(45, 60) = 45. The start needs no clamp while p is below the page count.
    auto page = [&](std::size_t p) {
        const auto from = expected.begin() + static_cast<std::ptrdiff_t>(p * per);
        const auto to = expected.begin() +
                        static_cast<std::ptrdiff_t>(std::min(expected.size(), (p + 1) * per));
        return std::vector<std::size_t>(from, to);
    };
    for (std::size_t p = 0; p < pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // Page one is already in view, so the first press belongs to the second page. A failed
        // ASSERT here leaves only this helper; the test that called it goes on.
        if (p > 0) {
            ASSERT_TRUE(f.t->press("invright").ok());
        }
        EXPECT_EQ(f.shownPositions(), page(p));
        EXPECT_EQ(f.arrowShown("invleft"), p > 0);
        EXPECT_EQ(f.arrowShown("invright"), p + 1 < pages);
    }
    // One press fewer than there are pages: three pages take two presses. Stopping at p > 1 also
    // means no press for a single page or none, where the left arrow is not offered.
    for (std::size_t p = pages; p > 1; --p) ASSERT_TRUE(f.t->press("invleft").ok());
    EXPECT_EQ(f.shownPositions(), page(0));
}

// Types the search text and runs the search, as the field does on every change.
void search(Inventory& f, const std::string& text) {
    // The text has to be in the field before the press, because the press runs the search with
    // what the field then holds.
    ElementRef(f.find("invsearch")).setText(text);
    ASSERT_TRUE(f.t->press("invsearch").ok());
}

// An empty list says why: no items yet, or none that match.
TEST(Search, AnEmptyListSaysWhy) {
    Inventory f;
    ASSERT_TRUE(f.t->press("invtab").ok());
    f.t.frames(1);
    EXPECT_TRUE(f.find("invnote")->shownInHierarchy());
    EXPECT_EQ(f.text("invnote"), "Your inventory is empty. Open a case to get your first item.");
    // Loading happens with the inventory tab still in front, so the note has to leave by itself
    // within a frame, without another press.
    ASSERT_TRUE(f.load(f.items(3)));
    f.t.frames(1);
    EXPECT_FALSE(f.find("invnote")->shownInHierarchy());
    // There are three items now, so the empty view must give the other reason.
    search(f, "no such blade");
    f.t.frames(1);
    EXPECT_TRUE(f.find("invnote")->shownInHierarchy());
    EXPECT_EQ(f.text("invnote"), "No item matches your search.");
}

// The note never shows over cards: items that arrive while another tab is in front are
// there, without the note, from the first frame of the inventory tab and of a filter switch.
TEST(Search, TheEmptyNoteNeverShowsOverCardsOnAFirstFrame) {
    Inventory f;
    ASSERT_TRUE(f.t->press("invtab").ok());
    f.t.frames(1);
    ASSERT_TRUE(f.find("invnote")->shownInHierarchy()) << "empty at first";
    ASSERT_TRUE(f.t->press("casetab").ok());
    f.t.frames(1);
    ASSERT_TRUE(f.load(f.items(30)));
    // No frame runs between this press and the checks. A note still shown from the earlier empty
    // list would be caught here and missed after a frame.
    ASSERT_TRUE(f.t->press("invtab").ok());
    EXPECT_FALSE(f.find("invnote")->shownInHierarchy()) << "the tab's first frame";
    EXPECT_FALSE(f.shownPositions().empty());
    // Each switch is checked twice, straight after the operation and again after a frame, so the
    // note may neither linger from before nor come back when the frame decides anew.
    for (const char* op : {"SaveWeapon.ViewBlue", "SaveWeapon.ViewAll"}) {
        ASSERT_TRUE(f.t->invoke(op, "").ok());
        EXPECT_FALSE(f.find("invnote")->shownInHierarchy()) << op << ", its first frame";
        f.t.frames(1);
        EXPECT_FALSE(f.find("invnote")->shownInHierarchy()) << op;
    }
}

// A relaunch: the record is there but its items are read only when the inventory tab first
// shows, within the press; the cards they bring come without the note of the empty list the
// frames before had decided on.
TEST(Search, TheEmptyNoteNeverShowsOverCardsTheTabsOwnLoadBrought) {
    Inventory f;
    SaveData r;
    // The items go into the stored record instead of through load, so the press on the tab is the
    // first thing that can bring them into the owned list.
    r.shopList = f.items(30);
    f.store(r);
    f.t.frames(2);
    ASSERT_TRUE(f.owned().empty()) << "nothing read before the tab";
    ASSERT_TRUE(f.t->press("invtab").ok());
    ASSERT_EQ(f.owned().size(), 30u);
    EXPECT_FALSE(f.shownPositions().empty());
    EXPECT_FALSE(f.find("invnote")->shownInHierarchy()) << "the tab's first frame";
    f.t.frames(1);
    EXPECT_FALSE(f.find("invnote")->shownInHierarchy());
}

TEST(Search, IgnoresCaseAndMatchesAnywhereInTheName) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(60)));
    // Covers upper, lower and mixed case, a short piece of a word and a text with a space in it.
    // One fixture serves all five, each search replacing the one before.
    for (const std::string typed : {"AK", "ak", "Ak", "er", "TACK PISTOL"}) {
        search(f, typed);
        std::vector<std::size_t> expected;
        // Both sides are lowered before comparing, which makes the expected list independent of
        // case. The check that it is not empty keeps a typed text that matches nothing from
        // passing without testing anything.
        for (std::size_t i = 0; i < 60; ++i)
            if (lower(f.items()[i].weapName.str()).find(lower(typed)) != std::string::npos)
                expected.push_back(i);
        EXPECT_FALSE(expected.empty()) << typed;
        expectPages(f, expected);
    }
}

TEST(Search, ClearingRestoresTheActiveFilter) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(45)));
    // Gives the positions of a type in list order. The whole result is compared with a single page
    // below, so this holds only while the type has at most twenty of the 45 items.
    auto positionsOf = [&](const char* type) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < 45; ++i)
            if (f.items()[i].type == type) out.push_back(i);
        return out;
    };
    ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewPurple", "").ok());
    // The search replaces the filtered view, and the empty search that follows must bring back the
    // purple items and their caption, not the full list.
    search(f, "a");
    search(f, "");
    EXPECT_EQ(f.shownPositions(), positionsOf("purple"));
    EXPECT_EQ(f.text("dropLabel"), "Epic");

    // Before any filter, clearing goes back to page 1.
    Inventory g;
    // A second fixture is needed because the first one already has a filter chosen. With 45 items
    // the first page holds positions 0 to 19 and more follow, hence the right arrow alone.
    ASSERT_TRUE(g.load(g.items(45)));
    search(g, "a");
    search(g, "");
    std::vector<std::size_t> page1(20);
    for (std::size_t i = 0; i < 20; ++i) page1[i] = i;
    EXPECT_EQ(g.shownPositions(), page1);
    EXPECT_TRUE(g.arrowShown("invright"));
    EXPECT_FALSE(g.arrowShown("invleft"));
}

TEST(Filter, EachRarityShowsItsClassPageByPageWithItsCaption) {
    struct Case {
        const char* op;
        const char* type;
        const char* caption;
    };
    for (const Case& c :
         {Case{"ViewSimple", "simple", "Common"}, Case{"ViewAqua", "aqua", "Uncommon"},
          Case{"ViewBlue", "blue", "Rare"}, Case{"ViewPurple", "purple", "Epic"},
          Case{"ViewPink", "pink", "Legendary"}, Case{"ViewRed", "red", "Arcane"}}) {
        // A new fixture for each rarity keeps the page and filter of the previous case out of this
        // one. The 334 items are enough to give each of the six types more than twenty, which the
        // check below confirms, so paging within a filter is exercised too.
        Inventory f;
        ASSERT_TRUE(f.load(f.items(334)));
        ASSERT_TRUE(f.t->invoke(std::string("SaveWeapon.") + c.op, "").ok());
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < 334; ++i)
            if (f.items()[i].type == c.type) expected.push_back(i);
        EXPECT_GT(expected.size(), 20u) << "more than a page";
        EXPECT_EQ(f.text("dropLabel"), c.caption);
        EXPECT_EQ(f.find("dropLabel")->label->color, rarityColor(*rarityOf(c.type)));
        EXPECT_EQ(f.inv->v, rarityOf(c.type)->filterNumber);
        expectPages(f, expected);
    }
}

TEST(Filter, ShowAllGoesBackToPageOneInBlackAndClosesTheOpenList) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(30)));
    // Starting from the red filter makes the change visible: both the caption's colour and the
    // listed items have to differ after ViewAll.
    ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewRed", "").ok());
    Element& canvas = *f.find("Canvas");
    // Puts a cover and a list under the canvas by hand, as if the drop-down were open, so that
    // their removal by ViewAll can be observed.
    f.t->scene().create(canvas, "Blocker");
    f.t->scene().create(canvas, "Dropdown List");
    ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewAll", "").ok());
    f.t.frames(1);
    EXPECT_EQ(f.inv->v, 7);
    EXPECT_EQ(f.find("dropLabel")->label->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(f.shownPositions().size(), 20u);
    EXPECT_EQ(f.shownPositions().back(), 19u);
    EXPECT_TRUE(f.arrowShown("invright"));
    EXPECT_FALSE(f.arrowShown("invleft"));
    EXPECT_EQ(canvas.findChild("Blocker"), nullptr);
    EXPECT_EQ(canvas.findChild("Dropdown List"), nullptr);
}

TEST(Filter, TheDropdownOffersEveryFilter) {
    Inventory f;
    const Element* drop = f.find("invfilter");
    ASSERT_TRUE(drop && drop->dropdown);
    std::vector<std::string> ops;
    for (const auto& o : drop->dropdown->options) ops.push_back(o.op);
    // Comparing whole vectors checks the order of the options as well as their names, and an extra
    // option fails too.
    EXPECT_EQ(ops, (std::vector<std::string>{"SaveWeapon.ViewAll", "SaveWeapon.ViewSimple",
                                             "SaveWeapon.ViewAqua", "SaveWeapon.ViewBlue",
                                             "SaveWeapon.ViewPurple", "SaveWeapon.ViewPink",
                                             "SaveWeapon.ViewRed"}));
    // Runs each option with its own operation and argument, so one that names an operation the
    // game does not know fails here.
    for (const auto& o : drop->dropdown->options)
        EXPECT_TRUE(f.t->invoke(o.op, o.arg).ok()) << o.op;
}

}  // namespace
}  // namespace caseroll
