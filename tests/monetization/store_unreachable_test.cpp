/*
 * Swaps in the real ServerPurchases client over the fake HTTP layer, has the store's requests
 * refused, and checks that the game still runs while the Buy controls tried here change nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/server_purchases.hpp"
#include "state/pref_keys.hpp"
#include "support/test_game.hpp"

namespace caseroll {
namespace {

// The real store client with its server out of reach: initialisation fails, the prices stay
// empty and the Buy controls open no checkout.
TEST(StoreUnreachable, InitialisationFailsAndBuyDoesNothing) {
    test::TestGame t = test::makeGameWith([](Services& s) {
        s.purchasing =
            std::make_unique<ServerPurchases>(*s.http, *s.gameServices, "http://127.0.0.1:9");
    });
    t.http->handler = [](const FakeHttp::Sent& s, HttpRequest& r) {
        // Only the store's addresses fail, so signing in below still gets its other answers.
        if (s.url.find("/services/store/") != std::string::npos) r.error = "Connection refused";
    };
    t.frames(3);
    ASSERT_TRUE(t->press("podklbut").ok());
    t.frames(5);
    EXPECT_TRUE(t->log().contains("purchases unavailable: Connection refused"));
    ASSERT_TRUE(t->press("donatebut").ok());
    EXPECT_EQ(ElementRef(t->scene().findByName("sto")).text(), "");
    for (const char* buy : {"Buy100", "Buy2000", "buyad", "Buytwelve"}) {
        // The press itself succeeds, as the control is present and usable; what must not follow is
        // the checkout sheet.
        ASSERT_TRUE(t->press(buy).ok()) << buy;
        t.frames(3);
        EXPECT_FALSE(t->scene().findByName("checkoutsheet")->shown()) << buy;
    }
    EXPECT_EQ(t.prefs->getInt(keys::Coins), 0);
    EXPECT_EQ(t.prefs->getInt(keys::noads), 0);
    // Goes through the requests of the whole run: a checkout must not even be attempted.
    for (const auto& sent : t.http->sent)
        EXPECT_EQ(sent.url.find("/services/store/checkout"), std::string::npos);
}

}  // namespace
}  // namespace caseroll
