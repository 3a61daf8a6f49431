/*
 * Takes the shop's buy dialog from opening a card through setting a quantity to paying, and checks
 * each effect of the result. A purchase reads the quantity field, compares the total with the
 * coins in the preferences, and on success changes the coins, the inventory and the saved record,
 * then shows a note and plays a sound. Refused or incomplete purchases must leave coins, items and
 * saves untouched. Closing the dialog returns it to its card for reuse, so several tests open it
 * again to find state left behind.
 */
#include <gtest/gtest.h>

#include "shop/shop_fixture.hpp"
#include "state/messages.hpp"

namespace caseroll {
namespace {

using test::Shop;

// Adds the comparison itself, a match counting as one.
int plays(const Shop& f, const char* clip) {
    int n = 0;
    for (const auto& p : f.t.audio->plays()) n += p.clip == clip;
    return n;
}

// The first catalogue id of a type priced at `price`, or of that type at all.
int idOf(const Shop& f, std::string_view type, int price = -1) {
    for (const Knifes& k : f.t.game->data().catalogue)
        if (k.type == type && (price < 0 || k.knifePrice == price)) return k.knifeID;
    // This failure does not stop the test, which carries on with entry 0.
    ADD_FAILURE() << "no " << type << " entry";
    return 0;
}

TEST(ShopDialog, OpensOverTheListAndCancelPutsItBack) {
    Shop f;
    const int id = 8;
    ASSERT_TRUE(f.open(id).ok());
    Element* d = f.dialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->shownInHierarchy());
    // The dialog takes its place from the element named Example.
    EXPECT_EQ(d->position(), f.find("Example")->position());
    Element* block = f.find("shop")->findChild("blockimage(Clone)");
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->shown());
    EXPECT_LT(block->siblingIndex(), d->siblingIndex()) << "the blocker lies beneath";
    EXPECT_TRUE(f.find("leftblock")->shown());
    EXPECT_TRUE(f.find("upblock")->shown());
    const ItemHolder* h = f.card(id);
    const Knifes& k = f.knife(id);
    // The picture name is "up" followed by the type with a capital first letter, so the type blue
    // gives upBlue.
    EXPECT_EQ(h->smokeup->image->picture.name,
              "up" + std::string(1, char(std::toupper(k.type[0]))) + k.type.substr(1));
    EXPECT_EQ(h->itemim2->image->picture.key, "Large/" + k.SpriteName);
    EXPECT_EQ(f.quantity(), "1");
    EXPECT_EQ(f.total(), std::to_string(k.knifePrice));
    EXPECT_EQ(f.t->slot<Buybutton>().get(), h->buyControl());

    // The quantity is raised to 2 before cancelling. Without this press, the 1 found after
    // reopening would not show that the dialog resets it.
    ASSERT_TRUE(f.pressInDialog("plus").ok());
    ASSERT_TRUE(f.pressInDialog("cancelbuy").ok());
    f.t.frames(1);
    EXPECT_EQ(f.dialog(), nullptr);
    EXPECT_EQ(f.find("shop")->findChild("blockimage(Clone)"), nullptr);
    // Cancelling does not destroy the dialog: it is hidden and made a child of its card again,
    // ready for the next opening.
    EXPECT_EQ(h->buyt->parent(), &h->element());
    EXPECT_FALSE(h->buyt->shown());
    EXPECT_FALSE(f.find("leftblock")->shown());
    ASSERT_TRUE(f.open(id).ok());
    EXPECT_EQ(f.quantity(), "1") << "reopened after Cancel";
    EXPECT_EQ(f.total(), std::to_string(k.knifePrice));
}

TEST(ShopDialog, LargePictureAlwaysBelongsToTheItem) {
    Shop f;
    // An item with large art, then one above 33 without: it shows its own small picture.
    struct Case {
        int id;
        const char* folder;
    };
    // Entry 23 comes after the one without large art, to show that the fallback to the small
    // picture does not stick.
    for (const Case& c : {Case{8, "Large/"}, Case{40, "Sprites/"}, Case{23, "Large/"}}) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(f.open(c.id).ok());
        EXPECT_EQ(f.card(c.id)->itemim2->image->picture.key, c.folder + f.knife(c.id).SpriteName);
        ASSERT_TRUE(f.pressInDialog("cancelbuy").ok());
        f.t.frames(1);
    }
}

TEST(ShopDialog, QuantityStaysWithinOneToTwentyAndTheTotalFollows) {
    struct Case {
        const char* what;
        std::string start;  // typed first, made whole by the field
        std::vector<const char*> presses;
        std::string quantity;
    };
    // All cases share one open dialog, and each sets its own starting point by typing. Typed
    // values are brought into range at once: 0 and -3 become 1, and 25 becomes 20. One press of
    // plus on an empty field gives 1, not 2.
    const Case cases[] = {
        {"plus from 19", "19", {"plus"}, "20"},
        {"plus at 20", "20", {"plus", "plus"}, "20"},
        {"minus at 1", "1", {"minus"}, "1"},
        {"minus from 5", "5", {"minus", "minus"}, "3"},
        {"typed 0", "0", {}, "1"},
        {"typed 25", "25", {}, "20"},
        {"typed -3", "-3", {}, "1"},
        {"plus on an empty field", "", {"plus"}, "1"},
    };
    Shop f;
    const int id = 8;
    const int unit = f.knife(id).knifePrice;
    ASSERT_TRUE(f.open(id).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.typeQuantity(c.start);
        for (const char* p : c.presses) ASSERT_TRUE(f.pressInDialog(p).ok());
        EXPECT_EQ(f.quantity(), c.quantity);
        EXPECT_EQ(f.total(), std::to_string(unit * std::stoi(c.quantity)))
            << "the total shown is the total charged";
    }
}

TEST(ShopDialog, BuyDoesNothingWithoutAWholeQuantity) {
    Shop f;
    // Plenty of coins, so a refusal below can only be due to the quantity.
    f.t.prefs->setInt(keys::Coins, 100000);
    ASSERT_TRUE(f.open(8).ok());
    // The text "2x" begins with a number but must not be taken as 2.
    for (const char* typed : {"", "abc", "2x"}) {
        SCOPED_TRACE(typed);
        f.typeQuantity(typed);
        ASSERT_TRUE(f.pressInDialog("butbuy").ok());
        EXPECT_EQ(f.coins(), 100000);
        EXPECT_TRUE(f.items().empty());
        EXPECT_EQ(f.saves(), 0);
    }
}

TEST(ShopPurchase, CoinsDecideAndTheNoteSaysSo) {
    struct Case {
        int quantity;
        bool bought;
        int coinsLeft;
    };
    // With 500 coins and a price of 300, two cost 600 and are refused, leaving 500; one is bought
    // and leaves 200.
    for (const Case& c : {Case{2, false, 500}, Case{1, true, 200}}) {
        SCOPED_TRACE(c.quantity);
        Shop f;
        const int id = idOf(f, "blue", 300);
        const Knifes& k = f.knife(id);
        f.t.prefs->setInt(keys::Coins, 500);
        ASSERT_TRUE(f.choose(3).ok());
        ASSERT_TRUE(f.open(id).ok());
        f.typeQuantity(std::to_string(c.quantity));
        ASSERT_TRUE(f.pressInDialog("butbuy").ok());
        f.t.frames(1);
        EXPECT_EQ(f.coins(), c.coinsLeft);
        EXPECT_TRUE(f.find("Note")->shown());
        if (c.bought) {
            EXPECT_EQ(f.text("notetxt"), k.weapName + " (1) has bought for 300");
            ASSERT_EQ(f.items().size(), 1u);
            EXPECT_EQ(f.items()[0].SpriteName, k.SpriteName);
            EXPECT_EQ(f.saved().money, 200);
            EXPECT_EQ(plays(f, "Sounds/BuySom"), 1);
        } else {
            EXPECT_EQ(f.text("notetxt"), "You have not enough coins!");
            EXPECT_TRUE(f.items().empty());
            // The refusal is also logged, exactly once, and nothing is saved.
            EXPECT_EQ(f.count("NOT ENOUGH MONEY!"), 1);
            EXPECT_EQ(plays(f, "Sounds/ErrorSound"), 1);
            EXPECT_EQ(f.saves(), 0);
        }
    }
}

TEST(ShopPurchase, ThreePinkAddThreeItemsAndTheirExperience) {
    Shop f;
    const int id = idOf(f, "pink");
    const Knifes& k = f.knife(id);
    SaveData record;
    record.money = 100000;
    record.rank = 18;  // the top rank: the experience stays as it is
    // One item is loaded beforehand, so the three bought ones must be added behind it at positions
    // 1 to 3 and not replace it.
    ASSERT_TRUE(f.load({test::Inventory::item(f.entry("aqua"))}, record));
    ASSERT_TRUE(f.open(id).ok());
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(f.pressInDialog("plus").ok());
    // Read after loading and just before buying, so only the purchase counts: 525 is 175 for each
    // of the three items.
    const int exp = f.t.prefs->getInt(keys::Exp);
    ASSERT_TRUE(f.pressInDialog("butbuy").ok());
    f.t.frames(1);
    EXPECT_EQ(f.t.prefs->getInt(keys::Exp), exp + 525);
    EXPECT_EQ(f.coins(), 100000 - 3 * k.knifePrice);
    ASSERT_EQ(f.items().size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(f.items()[i].type, "pink");
        EXPECT_EQ(f.items()[i].knifePrice, k.knifePrice);
        // In the inventory an item's id is its position in the list, not its id in the catalogue.
        EXPECT_EQ(f.items()[i].knifeID, static_cast<int>(i));
        EXPECT_FALSE(f.items()[i].stattrack);
    }
    EXPECT_EQ(f.inv->itemHolderList.size(), 4u);
    EXPECT_EQ(f.saved().shopList.size(), 4u);
    // One save covers the whole purchase, not one for each item.
    EXPECT_EQ(f.saves(), 1);
    EXPECT_EQ(f.text("notetxt"),
              k.weapName + " (3) has bought for " + std::to_string(3 * k.knifePrice));
    ASSERT_TRUE(f.dialog()) << "the dialog stays open";
    // The quantity returns to 1 after buying, so pressing Buy again would not repeat the order of
    // three.
    EXPECT_EQ(f.quantity(), "1");
    EXPECT_EQ(f.total(), std::to_string(k.knifePrice));
}

TEST(ShopDialog, LabelsFollowTheLanguage) {
    struct Case {
        const char* stored;  // empty: none stored
        int system;
        const char* buy;
        const char* cancel;
    };
    // Korean is stored while the system reports 10, the value that gives English in the last case,
    // so the stored language must win. With none stored, the system value decides.
    for (const Case& c :
         {Case{"Korean", 10, "구매하기", "취소"}, Case{"", 34, "Para comprar", "Cancelar"},
          Case{"", 10, "Buy", "Cancel"}}) {
        SCOPED_TRACE(c.buy);
        // The language is settled on the first frame.
        test::TestGame g = test::makeGame();
        // Written only when there is a value, so the other cases run with the key absent.
        if (*c.stored) g.prefs->setString(keys::Language, c.stored);
        g.device->language = c.system;
        g.frames(1);
        // The game is handed over after its first frame, so the shop is used with the language
        // already chosen.
        Shop f(std::move(g));
        ASSERT_TRUE(f.open(8).ok());
        EXPECT_EQ(f.card(8)->TempText.text(), c.buy);
        EXPECT_EQ(f.card(8)->TempText2.text(), c.cancel);
    }
}

}  // namespace
}  // namespace caseroll
