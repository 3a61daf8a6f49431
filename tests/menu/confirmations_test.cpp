#include <gtest/gtest.h>

#include <string>

#include "cases/case_script.hpp"
#include "cases/quick_open.hpp"
#include "shop/shop_fixture.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"

namespace caseroll {
namespace {

std::string note(test::TestGame& t) {
    return ElementRef(t->scene().findByName("notetxt")).text();
}

bool shown(test::TestGame& t, const std::string& name) {
    const Element* e = t->scene().findByName(name);
    return e && e->shownInHierarchy();
}

// Reconnect pressed again and again without a network shows each attempt, so a press is
// seen to have tried; the note itself stays the game's own.
TEST(Confirmations, ReconnectWhileOfflineNumbersItsAttempts) {
    auto t = test::startedGame();
    t.device->network = false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(t->invoke("DBManager.Reconnect", "").ok());
        const std::string reason = ElementRef(t->scene().findByName("errorreason")).text();
        EXPECT_EQ(reason.rfind("Tried again (" + std::to_string(attempt) + "), still offline: ", 0),
                  0u)
            << reason;
        EXPECT_EQ(note(t), "No connection to Google Play Services");
    }
}

// The quantity field corrects what it cannot take and says why; what is not a number is
// left as typed, with a word, and Buy then buys nothing and says so again.
TEST(Confirmations, TheQuantityFieldSaysWhyItCorrectsOrRefuses) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* told;
    };
    const Case cases[] = {{"999", "20", "Quantity is 1 to 20: set to 20"},
                          {"0", "1", ""},
                          {"7", "7", ""},
                          {"abc", "abc", "Type a number from 1 to 20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        test::Shop shop;
        playerState(*shop.t.game).addCoins(100000);
        ASSERT_TRUE(shop.open(shop.shownIds().front()).ok());
        ElementRef(shop.find("notetxt")).setText("");
        shop.typeQuantity(c.typed);
        EXPECT_EQ(shop.quantity(), c.shown);
        EXPECT_EQ(note(shop.t), c.told);
    }
    test::Shop shop;
    const int before = shop.coins();
    ASSERT_TRUE(shop.open(shop.shownIds().front()).ok());
    shop.typeQuantity("abc");
    ElementRef(shop.find("notetxt")).setText("");
    ASSERT_TRUE(shop.pressInDialog("butbuy").ok());
    EXPECT_EQ(shop.coins(), before);
    EXPECT_EQ(note(shop.t), "Type a number from 1 to 20");
}

// Every shop card says what selling such an item pays, beside its price.
TEST(Confirmations, ShopCardsShowWhatSellingPays) {
    test::Shop shop;
    int checked = 0;
    for (int option = 1; option <= 6; ++option) {
        ASSERT_TRUE(shop.choose(option).ok());
        shop.scrollThrough([&](const ItemHolder& h) {
            const int price = std::stoi(h.itemPrice.text());
            EXPECT_EQ(h.itemSale.text(), "sells for " + std::to_string(price / 2)) << h.weapName;
            ++checked;
        });
    }
    EXPECT_GT(checked, 100);
}

// Keeping a drop, and keeping all of Open x10, is confirmed; the cards of Open x10 already
// decided say what became of them while the rest wait.
TEST(Confirmations, KeepAndKeepAllAreConfirmedAndTenCardsShowTheirFate) {
    auto t = test::startedGame(8);
    t.prefs->setInt(keys::Coins, 5000);
    ASSERT_TRUE(t->press("casetab").ok());
    ASSERT_TRUE(t->press("casecard1").ok());
    t.frames(1);
    ASSERT_TRUE(t->press("open1").ok());
    ASSERT_TRUE(t->press("Yea").ok());
    CaseScript& cs = *t->slot<CaseScript>().get();
    for (int n = 0; !cs.wasPlayedDrop && n < 20000; ++n) t->frame(0.01f);
    ASSERT_TRUE(cs.wasPlayedDrop);
    const std::string name = cs.nametemp;
    ASSERT_TRUE(t->press("savebttn").ok());
    EXPECT_EQ(note(t), "Kept: " + name);

    ASSERT_TRUE(t->press("casecard1").ok());
    t.frames(1);
    ASSERT_TRUE(t->press("open10_1").ok());
    ASSERT_TRUE(t->press("Yea").ok());
    ASSERT_EQ(t->controller<QuickOpen>()->drops.size(), 10u);
    t.frames(1);
    ASSERT_TRUE(t->press("tenkeep0").ok());
    ASSERT_TRUE(t->press("tensell1").ok());
    auto fate = [&](int i) {
        Element* mark = t->scene().findByName("tencard" + std::to_string(i))->findChild("tendone");
        return mark && mark->shownInHierarchy() ? ElementRef(mark).text() : std::string();
    };
    EXPECT_EQ(fate(0), "Kept");
    EXPECT_EQ(fate(1), "Sold");
    EXPECT_EQ(fate(2), "") << "a drop still on offer keeps its controls";
    EXPECT_TRUE(shown(t, "tenkeep2"));
    ASSERT_TRUE(t->press("keepall").ok());
    EXPECT_EQ(note(t), "8 items kept");
}

}  // namespace
}  // namespace caseroll
