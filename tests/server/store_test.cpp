#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "config/settings.hpp"
#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;

class StoreTest : public BackendTest {
protected:
    void configure(Settings& s) override {
        ASSERT_TRUE(applySetting(s, "product.ads", "2.49 EUR"));
        ASSERT_TRUE(applySetting(s, "product.bundle", "1.49 USD unavailable"));
    }

    // A completed checkout's receipt; null on any failure.
    json checkout(const Player& p, const std::string& product) {
        auto r = server().client().request("POST", "/services/store/checkout",
                                           json{{"product", product}}.dump(), bearer(p.token),
                                           "application/json");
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
        return r ? json::parse(r->body, nullptr, false) : json();
    }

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
    EXPECT_EQ(verify(*p, a), (json{{"valid", true}, {"consumed", false}, {"reason", ""}}));
    std::vector<std::string> both{a["orderId"], b["orderId"]};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(openOrders(*p), both);

    ASSERT_EQ(save(*p, 2, a["orderId"]), 200);
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
    EXPECT_EQ(verify(*p, a)["consumed"], true);

    // A save refused as older stores nothing, so it consumes nothing either.
    EXPECT_EQ(save(*p, 1, b["orderId"]), 409);
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
    EXPECT_EQ(verify(*p, b)["consumed"], false);

    // A malformed list is refused before anything is stored.
    for (const char* bad : {",", "CR.1,", "a b", "x"}) EXPECT_EQ(save(*p, 3, bad), 400) << bad;
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{b["orderId"]}));
}

TEST_P(StoreTest, AlteredReceiptsAndOtherAccountsOrdersDoNotVerify) {
    auto p = server().newPlayer();
    auto other = server().newPlayer();
    ASSERT_TRUE(p && other);
    const json good = checkout(*p, "100000");
    ASSERT_FALSE(good.is_null());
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
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    for (const Case& c :
         {Case{"signature", altered("signature", flipped), &*p, "the signature does not verify"},
          Case{"product", altered("productId", "1000000"), &*p, "the signature does not verify"},
          Case{"price", altered("price", "0.01"), &*p, "the signature does not verify"},
          Case{"time", altered("purchaseTime", 1), &*p, "the signature does not verify"},
          Case{"missing", json::object(), &*p, "the signature does not verify"},
          Case{"another account", good, &*other, "an order of another account"}}) {
        const json v = verify(*c.asker, c.receipt);
        EXPECT_EQ(v["valid"], false) << c.what;
        EXPECT_EQ(v["reason"], c.reason) << c.what;
    }
    EXPECT_NE(server().logText().find("receipt refused"), std::string::npos);
    EXPECT_EQ(server().logText().find(server().settings().storeSecret), std::string::npos);

    // Naming another account's order in a save does not consume it.
    FieldList fields = saveFields(other->id, "{}");
    fields.emplace_back("Orders", good["orderId"]);
    ASSERT_EQ(statusOf(server().client().postForm("/vault/db/getdata5.php", fields,
                                                  saveHeaders(other->token, 1))),
              200);
    EXPECT_EQ(openOrders(*p), (std::vector<std::string>{good["orderId"]}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, allBackends(), backendParamName);

TEST(StoreSettingsTest, ProductSettingsAndTheSecretFile) {
    Settings s;
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    for (const Case& c :
         {Case{"product.twvh", "1.29 GBP", true}, Case{"product.twvh", "3 JPY unavailable", true},
          Case{"product.new_pack", "9.99 USD", true}, Case{"product.twvh", "1,29 GBP", false},
          Case{"product.twvh", "1.29 gbp", false}, Case{"product.twvh", "1.29", false},
          Case{"product.twvh", "1. USD", false}, Case{"product.twvh", "1.29 USD gone", false},
          Case{"product.a b", "1.29 USD", false}})
        EXPECT_EQ(applySetting(s, c.key, c.value).ok(), c.ok) << c.key << " = " << c.value;
    const StoreProduct* twvh = findProduct(s.products, "twvh");
    ASSERT_TRUE(twvh);
    EXPECT_EQ(twvh->price, "3");
    EXPECT_EQ(twvh->currency, "JPY");
    EXPECT_FALSE(twvh->available);
    EXPECT_EQ(s.products.size(), 8u);

    TempDir dir;
    const auto shortKey = dir.path() / "short", goodKey = dir.path() / "good";
    std::ofstream(shortKey) << "tooshort\n";
    std::ofstream(goodKey) << "0123456789abcdef-secret\n";
    auto refused = applySetting(s, "store-secret-file", shortKey.string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().find("tooshort"), std::string::npos) << "the key is never shown";
    ASSERT_TRUE(applySetting(s, "store-secret-file", goodKey.string()));
    EXPECT_EQ(s.storeSecret, "0123456789abcdef-secret");
}

}  // namespace
}  // namespace caseroll::server::test
