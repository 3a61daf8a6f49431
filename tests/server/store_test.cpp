/*
 * Runs the store's order cycle against a live server on each storage back end: a checkout returns
 * a signed receipt, the receipt can be verified, and the order stays open until a stored save
 * names it in its Orders field. Consuming an order and storing the save happen together or not at
 * all, which the tests confirm through the HTTP answers, the stored record and the ledger. The
 * fixture's helpers wrap the checkout, verify, order list and save requests, and configure() fixes
 * the products they rely on. A separate test without a server covers the product, grant and secret
 * file settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "config/settings.hpp"
#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;

class StoreTest : public BackendTest {
protected:
    // SetUp() passes this to TestServer::start, so the settings are in place when the server
    // starts. A failed ASSERT leaves only this function, but it counts as a fatal failure in
    // SetUp(), so the test body does not run.
    void configure(Settings& s) override {
        ASSERT_TRUE(applySetting(s, "product.ads", "2.49 EUR"));
        ASSERT_TRUE(applySetting(s, "product.bundle", "1.49 USD unavailable"));
        ASSERT_TRUE(applySetting(s, "grant.500000", "coins 777 item some_item no-ads"));
        // A hundred saves of one account at once all reach the order check.
        s.maxRequestsPerAccount = 128;
    }

    // A completed checkout's receipt; null on any failure.
    json checkout(const Player& p, const std::string& product) {
        auto r = server().client().request("POST", "/services/store/checkout",
                                           json{{"product", product}}.dump(), bearer(p.token),
                                           "application/json");
        // ASSERT macros need a void function, so the failure is recorded by hand and a null json
        // returned. Callers must test is_null() before they read fields from the receipt.
        if (statusOf(r) != 200) {
            ADD_FAILURE() << "checkout " << product << ": " << statusOf(r) << " " << bodyOf(r);
            return nullptr;
        }
        return json::parse(r->body)["order"];
    }

    json verify(const Player& p, const json& receipt) {
        auto r = server().client().request("POST", "/services/store/verify", receipt.dump(),
                                           bearer(p.token), "application/json");
        EXPECT_EQ(statusOf(r), 200) << bodyOf(r);
        // Parsing with exceptions off gives a discarded value for a malformed body, so the test
        // fails at a check and not with a parse error thrown here.
        return r ? json::parse(r->body, nullptr, false) : json();
    }

    // The ids come back sorted, so a caller expecting more than one must sort its own list before
    // comparing. A reply that is no JSON object yields an empty list, and the status check above
    // it is what tells that apart from having no open orders.
    std::vector<std::string> openOrders(const Player& p) {
        auto r = server().client().get("/services/store/orders", bearer(p.token));
        EXPECT_EQ(statusOf(r), 200) << bodyOf(r);
        std::vector<std::string> ids;
        const json all = r ? json::parse(r->body, nullptr, false) : json();
        if (all.is_object())
            for (const auto& o : all["orders"]) ids.push_back(o["orderId"].get<std::string>());
        // Orders of the same second come in no particular order.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Posts a save with fixed contents at the given revision; orders is the comma-separated list
    // of ids to consume. Only the status is returned, so tests that look at headers or the body
    // build the same request themselves.
    int save(const Player& p, long long revision, const std::string& orders) {
        FieldList fields = saveFields(p.id, R"({"money":100000})", 100000);
        fields.emplace_back("Orders", orders);
        return statusOf(server().client().postForm("/vault/db/getdata5.php", fields,
                                                   saveHeaders(p.token, revision)));
    }
};

TEST_P(StoreTest, ProductsAreTheSettingsAndCheckoutRefusesWhatCannotBeSold) {
    auto products = server().client().get("/services/store/products");
    ASSERT_EQ(statusOf(products), 200);
    const json list = json::parse(products->body)["products"];
    ASSERT_EQ(list.size(), 7u);
    std::vector<std::string> ids;
    for (const auto& p : list) ids.push_back(p["id"]);
    // The order of the list is checked too, and the two indexed checks below depend on it: 4 is
    // "ads" and 6 is "bundle", the two products configure() changed.
    EXPECT_EQ(ids, (std::vector<std::string>{"100000", "500000", "1000000", "2000000", "ads",
                                             "twvh", "bundle"}));
    EXPECT_EQ(list[4],
              (json{{"id", "ads"}, {"price", "2.49"}, {"currency", "EUR"}, {"available", true}}));
    EXPECT_EQ(list[6]["available"], false);

    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    struct Case {
        const char* product;
        HeaderList headers;
        int status;
    };
    // A known product that is marked unavailable answers 409, an unknown one 404. "ads" can be
    // sold, so its two 401 answers come from the missing and the invalid session alone.
    for (const Case& c : {Case{"bundle", bearer(p->token), 409}, Case{"999", bearer(p->token), 404},
                          Case{"ads", {}, 401}, Case{"ads", bearer("not-a-session"), 401}}) {
        auto r = server().client().request("POST", "/services/store/checkout",
                                           json{{"product", c.product}}.dump(), c.headers,
                                           "application/json");
        EXPECT_EQ(statusOf(r), c.status) << c.product << " " << bodyOf(r);
    }
    EXPECT_TRUE(openOrders(*p).empty()) << "a refused checkout makes no order";
}

TEST_P(StoreTest, AnOrderIsOpenUntilTheSaveThatGrantsItIsStored) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    const json a = checkout(*p, "100000");
    const json b = checkout(*p, "ads");
    ASSERT_FALSE(a.is_null());
    ASSERT_FALSE(b.is_null());
    EXPECT_NE(a["orderId"], b["orderId"]);
    EXPECT_EQ(a["account"], p->id);
    EXPECT_EQ(b["price"], "2.49");
    EXPECT_EQ(
        verify(*p, a),
        (json{{"valid", true},
              {"consumed", false},
              {"reason", ""},
              {"grant", {{"coins", 100000}, {"item", ""}, {"noAds", false}, {"pass", false}}}}));
    // openOrders() sorts by id, which need not be the order of the checkouts, so the expected pair
    // is sorted as well.
    std::vector<std::string> both{a["orderId"], b["orderId"]};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(openOrders(*p), both);

    // Revision 2 becomes the stored one. That makes the later save at revision 1 older, and it is
    // refused with 409 although b is still open.
    ASSERT_EQ(save(*p, 2, a["orderId"]), 200);
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
    EXPECT_EQ(verify(*p, a)["consumed"], true);

    // A save refused as older stores nothing, so it consumes nothing either.
    EXPECT_EQ(save(*p, 1, b["orderId"]), 409);
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
    EXPECT_EQ(verify(*p, b)["consumed"], false);

    // A malformed list is refused before anything is stored.
    for (const char* bad : {",", "CR.1,", "a b", "x"}) EXPECT_EQ(save(*p, 3, bad), 400) << bad;
    // Revision 3 is newer than the stored 2, so the 400 answers above come from the list and not
    // from a stale revision. Order b must still be open after them.
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
}

TEST_P(StoreTest, AlteredReceiptsAndOtherAccountsOrdersDoNotVerify) {
    auto p = server().newPlayer();
    auto other = server().newPlayer();
    ASSERT_TRUE(p && other);
    const json good = checkout(*p, "100000");
    ASSERT_FALSE(good.is_null());
    // Works on a copy of the good receipt, so each case differs from it in exactly one field.
    const auto altered = [&](const char* field, json value) {
        json r = good;
        r[field] = std::move(value);
        return r;
    };
    struct Case {
        const char* what;
        json receipt;
        const Player* asker;
        const char* reason;
    };
    std::string flipped = good["signature"];
    // Picks a character that surely differs from the first one: '0' becomes '1' and anything else
    // becomes '0'. The length stays the same, so only the content of the signature is wrong.
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    for (const Case& c :
         {Case{"signature", altered("signature", flipped), &*p, "the signature does not verify"},
          Case{"product", altered("productId", "1000000"), &*p, "the signature does not verify"},
          Case{"price", altered("price", "0.01"), &*p, "the signature does not verify"},
          Case{"time", altered("purchaseTime", 1), &*p, "the signature does not verify"},
          Case{"missing", json::object(), &*p, "the signature does not verify"},
          Case{"another account", good, &*other, "an order of another account"}}) {
        // The last case sends the untouched receipt with another player's token. Its signature is
        // good, so the reason must name the account instead.
        const json v = verify(*c.asker, c.receipt);
        EXPECT_EQ(v["valid"], false) << c.what;
        EXPECT_EQ(v["reason"], c.reason) << c.what;
    }
    EXPECT_NE(server().logText().find("receipt refused"), std::string::npos);
    // The refusal is logged, but the signing secret must not appear anywhere in the log.
    EXPECT_EQ(server().logText().find(server().settings().storeSecret), std::string::npos);

    // Naming another account's order in a save refuses the save and does not consume it.
    FieldList fields = saveFields(other->id, "{}");
    fields.emplace_back("Orders", good["orderId"]);
    ASSERT_EQ(statusOf(server().client().postForm("/vault/db/getdata5.php", fields,
                                                  saveHeaders(other->token, 1))),
              422);
    // The order has to stay open for the account that bought it, so a stranger naming its id
    // cannot use it up.
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{good["orderId"]}));
}

TEST_P(StoreTest, ASaveNamingAnOrderItMayNotConsumeIsRefusedWholeAndStoresNothing) {
    auto p = server().newPlayer();
    auto other = server().newPlayer();
    ASSERT_TRUE(p && other);
    const json consumed = checkout(*p, "100000"), open = checkout(*p, "ads"),
               theirs = checkout(*other, "500000");
    ASSERT_FALSE(consumed.is_null() || open.is_null() || theirs.is_null());
    // Leaves the account at revision 1 with one consumed order. Each pass of the loop below must
    // find exactly this state again.
    ASSERT_EQ(save(*p, 1, consumed["orderId"]), 200);
    // Has the form of an order id but was never issued, so it gets past the format check (400) and
    // fails at the lookup (422).
    const std::string unknown = "CR.00000000000000000000";
    const std::string c = consumed["orderId"], o = open["orderId"], t = theirs["orderId"];
    struct Case {
        const char* what;
        std::string orders;
        int status;
        std::string refused;  // the X-Refused-Orders header
        const char* reason;
    };
    // Two kinds of refusal: 422 for well-formed ids that may not be consumed, with the offending
    // id in the header, and 400 with an empty header for a list that is malformed or repeats an
    // id. In the mixed case the header names only the unknown id, and the good order must remain
    // open.
    for (const Case& k : {Case{"consumed", c, 422, c, "consumed already"},
                          Case{"another account's", t, 422, t, "another account"},
                          Case{"unknown", unknown, 422, unknown, "unknown order"},
                          Case{"one good, one unknown", o + "," + unknown, 422, unknown, "unknown"},
                          Case{"malformed", "CR.1;drop", 400, "", "must list order ids"},
                          Case{"named twice", o + "," + o, 400, "", "twice"}}) {
        SCOPED_TRACE(k.what);
        // The contents differ from what save() stored, so a refused save that was written anyway
        // would show up in the saveFile check below.
        FieldList fields = saveFields(p->id, R"({"refused":true})", 5);
        fields.emplace_back("Orders", k.orders);
        // Revision 2 is newer than the stored 1, so the revision gives no ground for refusal.
        auto r =
            server().client().postForm("/vault/db/getdata5.php", fields, saveHeaders(p->token, 2));
        EXPECT_EQ(statusOf(r), k.status) << bodyOf(r);
        // With no reply, "?" matches none of the expected values, not even the empty one of the
        // 400 cases.
        EXPECT_EQ(r ? r->header("x-refused-orders") : "?", k.refused);
        EXPECT_NE(bodyOf(r).find(k.reason), std::string::npos) << bodyOf(r);
        auto stored = server().store().fetchRecord(p->id);
        // Two separate checks: the lookup itself succeeded, and it found a record.
        ASSERT_TRUE(stored && stored.value());
        EXPECT_EQ(stored.value()->revision, 1) << "nothing is stored";
        EXPECT_EQ(stored.value()->saveFile, R"({"money":100000})");
        auto ledger = server().store().ledger(p->id);
        ASSERT_TRUE(ledger);
        // The single row is the order consumed during setup; a second one would mean a refused
        // save had consumed something.
        ASSERT_EQ(ledger->size(), 1u) << "nothing is consumed";
        EXPECT_EQ(ledger.value()[0].orderId, c);
        EXPECT_EQ(openOrders(*p), (std::vector<std::string>{o}));
        EXPECT_EQ(openOrders(*other), (std::vector<std::string>{t}));
    }
    // The refusal is no revision conflict: the same save without the bad order is stored.
    EXPECT_EQ(save(*p, 2, o), 200);
    EXPECT_TRUE(openOrders(*p).empty());
}

TEST_P(StoreTest, OfAHundredParallelSavesCarryingOneOrderOneIsStored) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    const json order = checkout(*p, "1000000");
    ASSERT_FALSE(order.is_null());
    constexpr int kSaves = 100;
    // Sized before the threads start and never resized, so each thread writes its own element and
    // no lock is needed. The elements are read only after all threads are joined.
    std::vector<int> status(kSaves);
    std::vector<std::thread> threads;
    // Saves carry revisions 1 to 100 and all name the same order. The request limit of 128 set in
    // configure() leaves room for all of them, so none is turned away for being one too many.
    for (int i = 0; i < kSaves; ++i)
        threads.emplace_back([&, i] { status[i] = save(*p, i + 1, order["orderId"]); });
    for (auto& t : threads) t.join();
    int stored = 0;
    for (int i = 0; i < kSaves; ++i) {
        if (status[i] == 200) {
            ++stored;
            auto rec = server().store().fetchRecord(p->id);
            ASSERT_TRUE(rec && rec.value());
            // If status[41] is 200, the record must hold revision 42. A losing save that was
            // stored as well could leave a different revision here.
            EXPECT_EQ(rec.value()->revision, i + 1) << "the record is the one answered 200";
        } else {
            // A loser may also carry an older revision than the winner: when 42 wins, save 10 is
            // both stale and names a consumed order. It must still answer 422 and not 409, so the
            // consumed order takes precedence over the revision.
            EXPECT_EQ(status[i], 422) << "save " << i + 1;
        }
    }
    EXPECT_EQ(stored, 1);
    auto ledger = server().store().ledger(p->id);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->size(), 1u);
    EXPECT_TRUE(openOrders(*p).empty());
}

TEST_P(StoreTest, AnOrderGrantsWhatTheSettingSaysAndTheLedgerKeepsIt) {
    // configure() made "500000" grant coins 777, an item and no-ads.
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    const json changed = checkout(*p, "500000"), plain = checkout(*p, "2000000");
    ASSERT_FALSE(changed.is_null() || plain.is_null());
    EXPECT_EQ(verify(*p, changed)["grant"],
              (json{{"coins", 777}, {"item", "some_item"}, {"noAds", true}, {"pass", false}}));
    // The default grant of this product is 1500000 coins and no ads, so the number in a product id
    // is not to be taken for the coins it gives.
    EXPECT_EQ(verify(*p, plain)["grant"],
              (json{{"coins", 1500000}, {"item", ""}, {"noAds", true}, {"pass", false}}));
    // One save consumes both orders, so both ledger rows must carry its revision or neither order
    // is consumed.
    ASSERT_EQ(save(*p, 7, std::string(changed["orderId"]) + "," + std::string(plain["orderId"])),
              200);
    auto ledger = server().store().ledger(p->id);
    ASSERT_TRUE(ledger);
    ASSERT_EQ(ledger->size(), 2u);
    // The ledger's row order is not relied on. Both names are references into the ledger, which
    // lets the next line compare addresses and take whichever row is left; a copy here would break
    // that comparison. If neither row matches, the id check below fails.
    const LedgerRow& first =
        ledger.value()[0].orderId == changed["orderId"] ? ledger.value()[0] : ledger.value()[1];
    const LedgerRow& second = &first == &ledger.value()[0] ? ledger.value()[1] : ledger.value()[0];
    EXPECT_EQ(first.orderId, changed["orderId"]);
    EXPECT_EQ(first.productId, "500000");
    EXPECT_EQ(first.accountId, p->id);
    EXPECT_EQ(first.revision, 7);
    EXPECT_EQ(first.grant, (ProductGrant{777, "some_item", true, false}));
    EXPECT_EQ(second.orderId, plain["orderId"]);
    EXPECT_EQ(second.grant, (ProductGrant{1'500'000, "", true, false}));
}

// A server killed after it stored a save and consumed its order, before its answer left: the
// game never hears of the first post and sends the same record again. The order is consumed
// once, and the answers tell the game to stop naming it and that its record is held.
TEST_P(StoreTest, ASaveWhoseAnswerWasLostConsumesItsOrderOnce) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    const json order = checkout(*p, "100000");
    ASSERT_FALSE(order.is_null());
    ASSERT_EQ(save(*p, 3, order["orderId"]), 200);
    FieldList fields = saveFields(p->id, R"({"money":100000})", 100000);
    fields.emplace_back("Orders", order["orderId"]);
    auto again =
        server().client().postForm("/vault/db/getdata5.php", fields, saveHeaders(p->token, 3));
    // The repeated post is at fault twice, with the revision already held and an order already
    // consumed. The answer must be about the order, so that the game learns which id to drop.
    EXPECT_EQ(statusOf(again), 422);
    EXPECT_NE(bodyOf(again).find("consumed already"), std::string::npos);
    EXPECT_EQ(again ? again->header("x-refused-orders") : "", order["orderId"]);
    // Without the order the same revision is the one the server holds.
    auto held = server().client().postForm("/vault/db/getdata5.php",
                                           saveFields(p->id, R"({"money":100000})", 100000),
                                           saveHeaders(p->token, 3));
    // An equal revision counts as a conflict just as an older one does, and the header tells the
    // game that revision 3 is the one held.
    EXPECT_EQ(statusOf(held), 409);
    EXPECT_EQ(held ? held->header("x-record-revision") : "", "3");
    auto ledger = server().store().ledger(p->id);
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->size(), 1u);
    EXPECT_TRUE(openOrders(*p).empty());
}

// Each StoreTest runs once per back end. The PostgreSQL runs are listed even without a database
// and are skipped in SetUp().
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, allBackends(), backendParamName);

TEST(StoreSettingsTest, ProductSettingsAndTheSecretFile) {
    Settings s;
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    // The cases run in order on the same Settings, so the last accepted value for "twvh", "3 JPY
    // unavailable", is what the checks after the loop see. The refused ones must leave it
    // untouched.
    for (const Case& c :
         {Case{"product.twvh", "1.29 GBP", true}, Case{"product.twvh", "3 JPY unavailable", true},
          Case{"product.new_pack", "9.99 USD", true}, Case{"product.twvh", "1,29 GBP", false},
          Case{"product.twvh", "1.29 gbp", false}, Case{"product.twvh", "1.29", false},
          Case{"product.twvh", "1. USD", false}, Case{"product.twvh", "1.29 USD gone", false},
          Case{"product.a b", "1.29 USD", false}})
        EXPECT_EQ(applySetting(s, c.key, c.value).ok(), c.ok) << c.key << " = " << c.value;
    const StoreProduct* twvh = findProduct(s.products, "twvh");
    ASSERT_TRUE(twvh);
    // The price is kept as the text that was given, so "3" does not turn into "3.00".
    EXPECT_EQ(twvh->price, "3");
    EXPECT_EQ(twvh->currency, "JPY");
    EXPECT_FALSE(twvh->available);
    // The seven built-in products plus new_pack, which its price setting created. The refused key
    // "a b" must not add another.
    EXPECT_EQ(s.products.size(), 8u);

    // What a product grants is a setting beside its price; a new price keeps the grant.
    struct GrantCase {
        const char* id;
        const char* value;
        bool ok;
        ProductGrant grant;
    };
    // A grant replaces the product's former one and needs a product that exists: "no_such" is
    // refused, whereas a price setting may create a product. The word "nothing" gives an empty
    // grant, but an empty value is an error.
    for (const GrantCase& c :
         {GrantCase{"twvh", "coins 5 item knife_1 no-ads", true, {5, "knife_1", true, false}},
          GrantCase{"twvh", "coins 5 pass", false, {}}, GrantCase{"bundle", "nothing", true, {}},
          GrantCase{"ads", "pass", true, {0, "", false, true}},
          GrantCase{"ads", "coins", false, {}}, GrantCase{"ads", "coins -1", false, {}},
          GrantCase{"ads", "coins 2000000000", false, {}}, GrantCase{"ads", "pass pass", false, {}},
          GrantCase{"ads", "item a/b", false, {}}, GrantCase{"ads", "", false, {}},
          GrantCase{"no_such", "pass", false, {}}}) {
        EXPECT_EQ(applySetting(s, std::string("grant.") + c.id, c.value).ok(), c.ok)
            << c.id << " = " << c.value;
        // Refused values have no expected grant of their own, so the grant is compared only for
        // accepted ones.
        if (c.ok) {
            EXPECT_EQ(findProduct(s.products, c.id)->grant, c.grant) << c.id;
        }
    }
    ASSERT_TRUE(applySetting(s, "product.twvh", "2.00 USD"));
    // Neither the refused "coins 5 pass" nor the new price may have changed the grant from the
    // first case.
    EXPECT_EQ(findProduct(s.products, "twvh")->grant, (ProductGrant{5, "knife_1", true, false}));
    EXPECT_EQ(findProduct(Settings{}.products, "2000000")->grant,
              (ProductGrant{1'500'000, "", true, false}));

    TempDir dir;
    const auto shortKey = dir.path() / "short", goodKey = dir.path() / "good";
    // Eight characters are too few for a key, while the 23 in the other file are enough.
    std::ofstream(shortKey) << "tooshort\n";
    std::ofstream(goodKey) << "0123456789abcdef-secret\n";
    auto refused = applySetting(s, "store-secret-file", shortKey.string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().find("tooshort"), std::string::npos) << "the key is never shown";
    ASSERT_TRUE(applySetting(s, "store-secret-file", goodKey.string()));
    // The newline that ends the file is not part of the key.
    EXPECT_EQ(s.storeSecret, "0123456789abcdef-secret");
}

}  // namespace
}  // namespace caseroll::server::test
