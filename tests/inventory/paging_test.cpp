#include <gtest/gtest.h>

#include "contract/contract_manager.hpp"
#include "inventory/inventory_fixture.hpp"
#include "state/contract_pick.hpp"

namespace caseroll {
namespace {

using test::Inventory;

std::vector<std::size_t> range(std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to; ++i) out.push_back(i);
    return out;
}

struct Page {
    std::size_t first, end;  // positions shown
    bool left, right;
};

// Opens the inventory on page 1 as the tab does, then walks right page by page.
void expectPages(std::size_t cards, const std::vector<Page>& pages) {
    SCOPED_TRACE(cards);
    Inventory f;
    ASSERT_TRUE(f.load(f.items(cards)));
    ASSERT_TRUE(f.t->invoke("SaveWeapon.ViewAll", "").ok());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        if (p > 0) {
            ASSERT_TRUE(f.t->press("invright").ok());
        }
        EXPECT_EQ(f.pages->s, static_cast<int>(p + 1));
        EXPECT_EQ(f.shownPositions(), range(pages[p].first, pages[p].end));
        EXPECT_EQ(f.arrowShown("invleft"), pages[p].left);
        EXPECT_EQ(f.arrowShown("invright"), pages[p].right);
    }
    for (std::size_t p = pages.size(); p > 1; --p) ASSERT_TRUE(f.t->press("invleft").ok());
    EXPECT_EQ(f.shownPositions(), range(pages[0].first, pages[0].end));
    EXPECT_FALSE(f.arrowShown("invleft"));
}

// The tab alone reaches page two: it ends by showing all items, which offers the arrow; and
// page one's twenty cards lie inside the list.
TEST(Paging, TheInventoryTabOffersPageTwoAndPageOneFitsTheList) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(25)));
    ASSERT_TRUE(f.t->press("invtab").ok());
    f.t.frames(1);
    EXPECT_TRUE(f.find("invright")->shownInHierarchy());
    EXPECT_EQ(f.shownPositions(), range(0, 20));
    f.t->scene().updateLayout();
    const Rect list = f.find("invlist")->worldRect();
    for (std::size_t i : f.shownPositions()) {
        const Rect r = f.card(i)->worldRect();
        EXPECT_TRUE(r.x >= list.x && r.y >= list.y && r.right() <= list.right() &&
                    r.bottom() <= list.bottom())
            << "card " << i;
    }
    ASSERT_TRUE(f.t->press("invright").ok());
    EXPECT_EQ(f.shownPositions(), range(20, 25));
}

TEST(Paging, TwentyCardsFitOnePage) {
    expectPages(20, {{0, 20, false, false}});
}

TEST(Paging, TheTwentyFirstCardOpensASecondPage) {
    // 21 / 2 is not above 20: no arrow past page 2.
    expectPages(21, {{0, 20, false, true}, {20, 21, true, false}});
}

TEST(Paging, FortyOneCardsMakeThreePages) {
    expectPages(41, {{0, 20, false, true}, {20, 40, true, true}, {40, 41, true, false}});
}

// However many items are owned, only the page in view has cards, each showing the item at its
// place; the contract's selection gets a card for every item and the inventory goes back to
// its page afterwards.
TEST(Paging, OnlyThePageInViewHasCards) {
    Inventory f;
    ASSERT_TRUE(f.load(f.items(1000)));
    auto liveCards = [&] {
        std::size_t n = 0;
        for (const auto& c : f.find("Content2")->children()) n += !c->removalPending();
        return n;
    };
    auto expectPage = [&](std::size_t first, std::size_t end) {
        f.t.frames(1);
        EXPECT_EQ(liveCards(), end - first);
        EXPECT_EQ(f.shownPositions(), range(first, end));
        for (std::size_t i = first; i < end; ++i) {
            ASSERT_NE(f.holder(i), nullptr) << i;
            EXPECT_EQ(f.holder(i)->weapName, f.items()[i].weapName) << i;
            EXPECT_EQ(f.holder(i)->itemID, static_cast<int>(i));
        }
    };
    ASSERT_TRUE(f.t->press("invtab").ok());
    expectPage(0, 20);
    ASSERT_TRUE(f.t->press("invright").ok());
    ASSERT_TRUE(f.t->press("invright").ok());
    expectPage(40, 60);
    ASSERT_TRUE(f.t->press("contrsubtab").ok());
    f.t.frames(1);
    std::size_t notRed = 0;
    for (const InvWeapon& w : f.items()) notRed += w.type != "red";
    EXPECT_EQ(contractPick(*f.t.game).selection().size(), notRed)
        << "the contract chooses among all";
    EXPECT_EQ(f.find("weap-list")->childCount(),
              std::min(notRed, f.t->controller<ContractManager>()->cardsInView()))
        << "with cards for the rows in view";
    ASSERT_TRUE(f.t->invoke("ContractManager.BackInv", "").ok());
    expectPage(0, 20);
}

TEST(Paging, StartsOnPageOne) {
    Inventory f;
    EXPECT_EQ(f.pages->s, 1);
    EXPECT_EQ(f.pages->k1, 20);
    EXPECT_EQ(f.pages->k2, -1);
    EXPECT_EQ(f.t->slot<InventoryManager>().get(), f.pages);
}

}  // namespace
}  // namespace caseroll
