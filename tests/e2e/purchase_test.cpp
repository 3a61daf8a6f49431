/*
 * Buys products in the game against a running server and checks that each paid order is granted
 * exactly once. A purchase passes through the checkout sheet, the server's check of the receipt,
 * the grant in the game and the save that names the order, which consumes it. The tests break this
 * path at different points, with a cancel, repeated reports, a lost answer, a killed game or a
 * false receipt. They then compare the coins in the game, the coins in the stored record and the
 * orders still open on the server. Each account has its own number, because these checks are made
 * per account.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/save_load.hpp"
#include "inventory/save_weapon.hpp"
#include "monetization/purchase_manager.hpp"
#include "net/orders.hpp"
#include "state/player_state.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

using nlohmann::json;
using server::test::Backend;
using server::test::Player;

constexpr int kStartCoins = 1000;

// The game against the server's store stand-in: purchases go through the checkout sheet,
// receipts are checked by the server and orders are consumed by the save that grants them.
class Purchases : public server::test::BackendTest {
protected:
    // The prices set here are the ones the game must show: the purchase panel test expects 2.49
    // EUR for the ads product.
    void configure(server::Settings& s) override {
        ASSERT_TRUE(applySetting(s, "product.ads", "2.49 EUR"));
        // Sold by the store but unknown to the game.
        ASSERT_TRUE(applySetting(s, "product.gems", "0.49 USD"));
    }
    // The number makes the credential and so the account. Each test uses its own range and the
    // loops count upwards, so no purchase or ban carries over from one case to the next.
    std::optional<Player> account(int n, int donate = 0) {
        SaveData record;
        record.money = kStartCoins;
        record.donate = donate;
        return seededAccount(server(), "e2e-purchase-credential-" + std::to_string(n), record);
    }
    LiveGame launchSignedIn(const Player& p) {
        LiveGame g = launch(server().port(), p);
        EXPECT_TRUE(g.signIn());
        // Out of the way: the bundle offer shown after the load.
        if (g.shown("closebundle")) {
            EXPECT_TRUE(g.press("closebundle").ok());
        }
        return g;
    }
    // Presses the product's Buy control on the purchase panel and Pay on the store's sheet.
    static void buy(LiveGame& g, const char* control, bool pay = true) {
        if (!g.shown("donatpanel")) {
            ASSERT_TRUE(g.press("donatebut").ok());
        }
        ASSERT_TRUE(g.press(control).ok()) << control;
        // The sheet appears only after the server has answered the checkout, hence the wait before
        // looking for it.
        ASSERT_TRUE(g.settle());
        ASSERT_TRUE(g.shown("checkoutsheet")) << control;
        ASSERT_TRUE(g.press(pay ? "checkoutpay" : "checkoutcancel").ok());
        ASSERT_TRUE(g.settle());
    }
    // Asks the server directly, not the game, so the result shows what the store still counts as
    // open.
    std::vector<json> openOrders(const Player& p) {
        auto r = server().client().get("/services/store/orders", server::test::bearer(p.token));
        // Parsing without exceptions turns a broken body into a value that is not an object, which
        // the next line reports as a failure instead of a crash.
        const json all = r ? json::parse(r->body, nullptr, false) : json();
        EXPECT_TRUE(all.is_object()) << server::test::bodyOf(r);
        std::vector<json> out;
        if (all.is_object())
            for (const auto& o : all["orders"]) out.push_back(o);
        return out;
    }
    int storedCoins(const Player& p) {
        auto record = fromJson(storedRecord(server(), p.id));
        EXPECT_TRUE(record);
        // No expected amount is negative, so -1 also fails the caller's comparison.
        return record ? record->money : -1;
    }
    // Builds the receipt as the game would get it from the store. The fields are copied unchecked,
    // so an altered order reaches the purchase code as altered, and the order must hold all seven
    // of them.
    static StorePurchase purchaseOf(const json& o) {
        StoreReceipt r{o["orderId"],
                       o["productId"],
                       o["account"],
                       o["price"],
                       o["currency"],
                       o["signature"],
                       o["purchaseTime"].get<long long>()};
        return {r.productId, r};
    }
    // An order made by the store for this account, as another device's checkout would.
    json checkout(const Player& p, const std::string& product) {
        // Goes straight to the server, so the order is paid and open without any running game
        // having heard of it.
        auto r = server().client().request("POST", "/services/store/checkout",
                                           json{{"product", product}}.dump(),
                                           server::test::bearer(p.token), "application/json");
        EXPECT_EQ(server::test::statusOf(r), 200);
        // A failed request gives a null value, which the callers catch with is_object().
        return r ? json::parse(r->body)["order"] : json();
    }
};

TEST_P(Purchases, EachProductGrantsWhatItSellsAndItsOrderIsConsumedWithTheSave) {
    // What the purchase must change: coins are added to kStartCoins, while donate, noads and free
    // are the final values, as they start at 0.
    struct Case {
        const char* control;
        int coins, donate, noads, free;
        bool item;
    };
    // Taken from the game's data, so the test follows a changed bundle.
    const int bundleCoins = realData()->settings.bundleCoins;
    // For the coin packs and the bundle, donate grows by the same amount as the coins; the two
    // products without coins leave it at 0. Buy2000 also turns off the ads.
    const Case cases[] = {{"Buy100", 100'000, 100'000, 0, 0, false},
                          {"Buy500", 500'000, 500'000, 0, 0, false},
                          {"Buy1000", 1'000'000, 1'000'000, 0, 0, false},
                          {"Buy2000", 1'500'000, 1'500'000, 1, 0, false},
                          {"buyad", 0, 0, 1, 0, false},
                          {"Buytwelve", 0, 0, 0, 1, false},
                          {"Buybundle", bundleCoins, bundleCoins, 0, 0, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto p = account(++n);
        ASSERT_TRUE(p);
        LiveGame g = launchSignedIn(*p);
        ASSERT_TRUE(g.game);
        ASSERT_TRUE(g.press("donatebut").ok());
        EXPECT_EQ(ElementRef(g->scene().findByName("sto")).text(), "0.99 USD");
        EXPECT_EQ(ElementRef(g->scene().findByName("reklof")).text(), "2.49 EUR");
        // The bundle is reached through its own offer and not through the purchase panel, so the
        // panel is closed first.
        if (std::string(c.control) == "Buybundle") {
            ASSERT_TRUE(g.press("DonateCloseBut").ok());
            ASSERT_TRUE(g->invoke("MainMenu.ShowBundle", "").ok());
            // The offer says what the set holds.
            const std::string holds = ElementRef(g->scene().findByName("bundleholds")).text();
            EXPECT_EQ(
                holds.rfind("The set holds " + std::to_string(bundleCoins) + " coins and ", 0), 0u)
                << holds;
        } else {
            EXPECT_TRUE(g.shown("noadnote")) << "Disable ads says what it stops";
        }
        // Counted before the purchase, so the check is on the one item added, whatever the account
        // began with.
        const std::size_t items = playerState(*g.game).items().all().size();
        buy(g, c.control);
        EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + c.coins);
        EXPECT_EQ(g.prefs->getInt(keys::donate), c.donate);
        EXPECT_EQ(g.prefs->getInt(keys::noads), c.noads);
        EXPECT_EQ(g.prefs->getInt(keys::Free), c.free);
        EXPECT_EQ(playerState(*g.game).items().all().size(), items + (c.item ? 1 : 0));
        EXPECT_FALSE(g.shown("progressdonate")) << "the grant hides the indicator";
        EXPECT_FALSE(g.shown("pisec"));
        if (c.noads) {
            EXPECT_TRUE(g.shown("boughtad"));
            EXPECT_FALSE(g.shown("buyad"));
            EXPECT_TRUE(g.shown("noadnotebought")) << "the mark says full-screen ads stop";
            EXPECT_FALSE(g.shown("noadnote"));
        }
        // The purchase is confirmed with what it gave.
        const std::string note = ElementRef(g->scene().findByName("notetxt")).text();
        EXPECT_EQ(note.rfind("Bought: ", 0), 0u) << note;
        // Checks both ways: a part that was bought must be in the note, and one that was not must
        // be missing. For buyad, "+0 coins" must not appear.
        const auto says = [&](bool expected, const std::string& part) {
            EXPECT_EQ(note.find(part) != std::string::npos, expected) << part << " in " << note;
        };
        says(c.coins > 0, "+" + std::to_string(c.coins) + " coins");
        says(c.noads == 1, "no full-screen ads");
        says(c.free == 1, "12 hours of free cases");
        if (c.free) {
            EXPECT_FALSE(g.prefs->getString(keys::BuyMoment).empty()) << "CheckOnline ran";
            // While cases are free, the two reward buttons are hidden.
            EXPECT_FALSE(g->scene().findByName("rewardbut1")->shown());
            EXPECT_FALSE(g->scene().findByName("rewardbut2")->shown());
        }
        if (c.item) {
            EXPECT_FALSE(g.shown("bundle"));
        }
        EXPECT_TRUE(openOrders(*p).empty()) << "consumed with the save that carries it";
        // The stored record must hold the coins as well, since an order consumed without them
        // would be a purchase lost.
        EXPECT_EQ(storedCoins(*p), kStartCoins + c.coins);
    }
}

TEST_P(Purchases, TheRepeatGuardMeasuresTheWholeTimeAndTenMillionBans) {
    // Two coin packs within 4 s: the guard bans, and the second order is granted later.
    struct Case {
        const char* what;
        int donate;
        double secondsBetween;  // negative: one purchase only
        bool banned;
        int coins;
    };
    int n = 10;
    // At 30 s both packs are granted, 100,000 + 500,000 = 600,000; at 2 s only the first is. The
    // 62 s row catches a guard that reads just the seconds part of the gap, where 62 s would look
    // like 2 s. In the last row 9,900,000 + 100,000 reaches exactly ten million, which bans, but
    // the coins are still paid.
    for (const Case& c :
         {Case{"2 s apart", 0, 2, true, 100'000}, Case{"30 s apart", 0, 30, false, 600'000},
          Case{"62 s apart", 0, 62, false, 600'000},
          Case{"the ten millionth coin", 9'900'000, -1, true, 100'000}}) {
        SCOPED_TRACE(c.what);
        auto p = account(++n, c.donate);
        ASSERT_TRUE(p);
        LiveGame g = launchSignedIn(*p);
        ASSERT_TRUE(g.game);
        buy(g, "Buy100");
        if (c.secondsBetween >= 0) {
            // Moves the game's own clock, so the gap costs no real time.
            g.clock->advance(TimeSpan::fromSeconds(c.secondsBetween));
            buy(g, "Buy500");
        }
        EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + c.coins);
        EXPECT_EQ(g.prefs->getInt(keys::Ban), c.banned ? 1 : 0);
        EXPECT_EQ(g.shown("pisec"), c.banned);
        EXPECT_FALSE(g.shown("progressdonate")) << "the purchase has ended";
        auto record = fromJson(storedRecord(server(), p->id));
        ASSERT_TRUE(record);
        // The ban has to be in the stored record too, or a relaunch would lift it.
        EXPECT_EQ(record->ban, c.banned ? 1 : 0);
        // A paid order the guard held back is not consumed without its grant: it stays open
        // and the next launch grants it.
        const bool heldBack = c.banned && c.secondsBetween >= 0;
        // The ten million row is banned as well, but its only order was granted, so nothing stays
        // open there.
        ASSERT_EQ(openOrders(*p).size(), heldBack ? 1u : 0u);
        if (!heldBack) continue;
        g = {};
        LiveGame again = launchSignedIn(*p);
        ASSERT_TRUE(again.game);
        ASSERT_TRUE(again.settle());
        // 100,000 from the first launch plus the held back 500,000. The ban does not stop the open
        // order from being granted.
        EXPECT_EQ(again.prefs->getInt(keys::Coins), kStartCoins + 600'000);
        EXPECT_TRUE(openOrders(*p).empty());
        EXPECT_EQ(storedCoins(*p), kStartCoins + 600'000);
    }
}

TEST_P(Purchases, CancelNoAdsTwiceAndAProductTheGameDoesNotKnow) {
    auto p = account(20);
    ASSERT_TRUE(p);
    // Made before the launch, so that the game meets the unknown product among its open orders
    // when it starts.
    const json gems = checkout(*p, "gems");
    LiveGame g = launchSignedIn(*p);
    ASSERT_TRUE(g.game);
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins) << "an unknown product changes nothing";
    EXPECT_EQ(g.prefs->getInt(keys::donate), 0);
    ASSERT_TRUE(gems.is_object());

    // Cancels on the sheet, so no order is paid and the coins must stay the same.
    buy(g, "Buy100", false);
    EXPECT_FALSE(g.shown("checkoutsheet"));
    EXPECT_TRUE(g.shown("progressdonate")) << "a cancelled purchase leaves the indicator";
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins);
    ASSERT_TRUE(g.press("DonateCloseBut").ok());
    EXPECT_FALSE(g.shown("progressdonate"));
    EXPECT_FALSE(g.shown("donatpanel"));

    buy(g, "buyad");
    ASSERT_TRUE(g.press("DonateCloseBut").ok());
    // The Buy control is hidden once ads are off, so the second purchase is started through the
    // method itself.
    ASSERT_TRUE(g->invoke("PurchaseManager.Buyads", "").ok());
    ASSERT_TRUE(g.settle());
    ASSERT_TRUE(g.press("checkoutpay").ok());
    ASSERT_TRUE(g.settle());
    // A flag and not a count: the second purchase leaves it at 1.
    EXPECT_EQ(g.prefs->getInt(keys::noads), 1);
    EXPECT_EQ(g.prefs->getInt(keys::Ban), 0) << "no-ads has no guard";
    EXPECT_EQ(g.prefs->getInt(keys::donate), 0);
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins);
    // The unknown product's order was ended with the next save, like every other.
    EXPECT_TRUE(openOrders(*p).empty());
}

TEST_P(Purchases, AnOrderReportedAHundredTimesGrantsOnce) {
    auto p = account(30);
    ASSERT_TRUE(p);
    LiveGame g = launchSignedIn(*p);
    ASSERT_TRUE(g.game);
    json order;
    // Copies the order out of the checkout answer as it passes and leaves the answer as it is. It
    // has to be in place before the purchase starts.
    g.http->answer = [&](const WatchedHttp::Sent& s, HttpRequest& r) {
        if (s.url.ends_with("/services/store/checkout") && r.ok())
            order = json::parse(r.body)["order"];
    };
    buy(g, "Buy100");
    ASSERT_TRUE(order.is_object());
    PurchaseManager& pm = *g->slot<PurchaseManager>().get();
    // Replays while the grant's save is in flight and after it was stored.
    for (int i = 0; i < 100; ++i) {
        // One frame runs after each report, so the save moves on between them and the hundred
        // reports fall both before and after it is stored.
        pm.ProcessPurchase(purchaseOf(order));
        g->frame(0.01f);
    }
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 100'000);
    EXPECT_EQ(storedCoins(*p), kStartCoins + 100'000);

    // A later run hears of it again: the store says consumed.
    LiveGame again = launchSignedIn(*p);
    // This game has its own PurchaseManager, which has not seen the order, so its memory cannot be
    // what stops a second grant.
    again->slot<PurchaseManager>().get()->ProcessPurchase(purchaseOf(order));
    ASSERT_TRUE(again.settle());
    EXPECT_EQ(again.prefs->getInt(keys::Coins), kStartCoins + 100'000);
}

TEST_P(Purchases, AGameKilledBeforeTheGrantIsSavedGetsTheOrderAgainOnce) {
    // Without an outbox the grant is lost with the game and comes back as the store's open
    // order; with one, the kept record holds the grant and names the order.
    for (const bool withOutbox : {false, true}) {
        SCOPED_TRACE(withOutbox ? "with the outbox" : "without an outbox");
        // Each way of running has a fresh account, so the second round does not find the first
        // one's coins.
        auto p = account(withOutbox ? 41 : 40);
        ASSERT_TRUE(p);
        // Declared outside the inner block, so the outbox file is still there after the game is
        // gone.
        server::test::TempDir dir;
        const std::string outbox = withOutbox ? (dir.path() / "outbox.json").string() : "";
        {
            LiveGame g = launch(server().port(), *p, 1, outbox);
            ASSERT_TRUE(g.signIn());
            // The server goes away right after it judged the receipt: the grant is made but
            // its save never arrives. Then the game is gone.
            g.http->answer = [&](const WatchedHttp::Sent& s, HttpRequest&) {
                // The hook sees the answer to the receipt check and stops the server right then,
                // so the grant goes ahead and the save after it finds no connection.
                if (s.url.ends_with("/services/store/verify")) server().stopListening();
            };
            buy(g, "Buy100");
            // The game ends with this block and without the wait of a normal quit, like a killed
            // process.
            EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 100'000);
        }
        ASSERT_TRUE(server().listenAgain());
        // The server still has the old coins and the order is open, so the grant is known only to
        // the dead game and, if there is one, its outbox.
        EXPECT_EQ(storedCoins(*p), kStartCoins);
        ASSERT_EQ(openOrders(*p).size(), 1u);

        // The first launch brings the grant back and saves it; the second shows that it is not
        // made again.
        for (int launchNo = 0; launchNo < 2; ++launchNo) {
            LiveGame g = launch(server().port(), *p, 1, outbox);
            ASSERT_TRUE(g.signIn());
            ASSERT_TRUE(g.settle());
            EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 100'000) << launchNo;
            EXPECT_EQ(storedCoins(*p), kStartCoins + 100'000);
            EXPECT_TRUE(openOrders(*p).empty());
        }
    }
}

// The server stored the grant's save and consumed its order, but the answer never came back
// (a server killed between the two): the game's next saves still name the order, the server
// refuses them for it, and the game stops naming it. Granted once, saved, nothing left open.
TEST_P(Purchases, AGrantWhoseSaveAnswerWasLostIsGrantedOnce) {
    // Two ways out of the error: a new save made by the game, or the same one sent again with the
    // reconnect button.
    for (const bool newerSave : {false, true}) {
        SCOPED_TRACE(newerSave ? "a newer save follows" : "the same save again");
        auto p = account(newerSave ? 61 : 60);
        ASSERT_TRUE(p);
        LiveGame g = launchSignedIn(*p);
        ASSERT_TRUE(g.game);
        int lost = 0;
        g.http->answer = [&](const WatchedHttp::Sent& s, HttpRequest& r) {
            // Once an answer has been lost the hook does nothing more, so the saves that follow
            // get their real answers.
            if (lost || !s.url.ends_with("/vault/db/getdata5.php")) return;
            for (const auto& [name, value] : s.fields)
                if (name == "Orders" && r.status == 200) {
                    // Only a save that named an order and was accepted with status 200 is hit. The
                    // server has therefore already consumed the order when the game sees a broken
                    // connection.
                    ++lost;
                    r = HttpRequest{true, "Connection reset by peer", "", 0, {}};
                }
        };
        buy(g, "Buy100");
        ASSERT_EQ(lost, 1);
        EXPECT_TRUE(g.shown("errorpan"));
        // One ledger entry proves that the server did its part before the answer was dropped.
        ASSERT_EQ(server().store().ledger(p->id).value().size(), 1u) << "consumed, unanswered";
        if (newerSave) {
            g->slot<SaveLoad>().get()->Saving();
        } else {
            ASSERT_TRUE(g.press("reconnect").ok());
        }
        ASSERT_TRUE(g.settle());
        EXPECT_FALSE(g.shown("errorpan"));
        EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 100'000);
        EXPECT_EQ(storedCoins(*p), kStartCoins + 100'000);
        EXPECT_EQ(server().store().ledger(p->id).value().size(), 1u);
        EXPECT_TRUE(openOrders(*p).empty());
        // The game has dropped the order from what it sends with its saves; otherwise each later
        // save would be refused for it too.
        EXPECT_TRUE(orders(*g.game).toSave().empty());
        g = {};

        LiveGame again = launchSignedIn(*p);
        ASSERT_TRUE(again.settle());
        EXPECT_EQ(again.prefs->getInt(keys::Coins), kStartCoins + 100'000);
    }
}

TEST_P(Purchases, ForgedAlteredOrOtherAccountsReceiptsGrantNothing) {
    auto p = account(50);
    auto other = account(51);
    ASSERT_TRUE(p && other);
    // Both orders exist before the launch. This account's is granted at the start, which gives the
    // coins that the false receipts must not change.
    const json mine = checkout(*p, "1000000");
    const json theirs = checkout(*other, "1000000");
    LiveGame g = launchSignedIn(*p);
    ASSERT_TRUE(g.game);
    // The open order of this account was delivered and granted at the launch.
    ASSERT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 1'000'000);

    // Takes the order by value, so the original stays whole for the next altered copy.
    auto altered = [](json o, const char* field, json value) {
        o[field] = std::move(value);
        return o;
    };
    std::string forged = mine["signature"];
    // Changes one character, and always to a different one, so the signature keeps its length but
    // can no longer match.
    forged[5] = forged[5] == 'a' ? 'b' : 'a';
    // In turn: a true signature on another order id, a wrong signature on the true order, and an
    // unaltered receipt that belongs to the other account.
    for (const json& receipt : {altered(mine, "orderId", "CR.00000000000000000000"),
                                altered(mine, "signature", forged), theirs}) {
        g->slot<PurchaseManager>().get()->ProcessPurchase(purchaseOf(receipt));
        ASSERT_TRUE(g.settle());
    }
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 1'000'000);
    EXPECT_TRUE(g->log().contains("purchase refused"));
    EXPECT_EQ(openOrders(*other).size(), 1u) << "the other account's order is still its own";
}

INSTANTIATE_TEST_SUITE_P(Backends, Purchases, server::test::allBackends(),
                         server::test::backendParamName);

// The same store, but with one product whose grant is written in the server's settings. Only the
// tests of this fixture run under it; those of Purchases are not repeated.
class ServerGrants : public Purchases {
protected:
    void configure(server::Settings& s) override {
        // Keeps the base settings and adds to them, so the products set up there are still on
        // sale.
        Purchases::configure(s);
        ASSERT_TRUE(applySetting(s, "grant.1000000", "coins 4321 item " + kItem + " no-ads"));
    }
    // Shared by the setting and the checks, so both name the same item. Members are built before
    // configure() runs, so the text is ready by then.
    const std::string kItem = "anvil_maul_carnation_engine";
};

TEST_P(ServerGrants, ThePurchaseGrantsWhatTheServersSettingSays) {
    auto p = account(70);
    ASSERT_TRUE(p);
    LiveGame g = launchSignedIn(*p);
    ASSERT_TRUE(g.game);
    const std::size_t items = playerState(*g.game).items().all().size();
    buy(g, "Buy1000");
    EXPECT_EQ(g.prefs->getInt(keys::Coins), kStartCoins + 4321);
    // donate follows the coins really granted, 4321, and not the 1,000,000 that this product gives
    // by default.
    EXPECT_EQ(g.prefs->getInt(keys::donate), 4321);
    EXPECT_EQ(g.prefs->getInt(keys::Free), 0);
    EXPECT_EQ(g.prefs->getInt(keys::noads), 1);
    EXPECT_TRUE(g.shown("boughtad"));
    ASSERT_EQ(playerState(*g.game).items().all().size(), items + 1);
    // A new item is added at the end of the list, so the last one is the purchase.
    EXPECT_EQ(playerState(*g.game).items().all().back().SpriteName, kItem);
    EXPECT_EQ(storedCoins(*p), kStartCoins + 4321);
    const auto ledger = server().store().ledger(p->id);
    ASSERT_TRUE(ledger);
    ASSERT_EQ(ledger->size(), 1u);
    // The ledger keeps the grant as it was given: the coins, the item, ads off and no free cases,
    // the same as the prefs checked above.
    EXPECT_EQ(ledger.value()[0].grant, (server::ProductGrant{4321, kItem, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerGrants, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
