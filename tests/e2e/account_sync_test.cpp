#include <gtest/gtest.h>

#include <functional>

#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

const char* kCredential = "e2e-device-credential-returning";

// A returning player with coins for a few openings and one item to sell.
SaveData startRecord(const GameData& data) {
    SaveData r;
    r.money = 1000;
    r.rank = 2;
    r.exp = 5;
    const Knifes& k = data.catalogue.front();
    r.shopList.emplace_back(k.SpriteName, 0, k.type, k.weapName, 120, true);
    r.weaps = 1;
    return r;
}

class AccountSync : public BackendTest {
protected:
    std::optional<server::test::Player> returning() {
        return seededAccount(server(), kCredential, startRecord(*realData()));
    }
    // A fresh launch signed in on the same account, with a new session.
    LiveGame relaunch() {
        auto again = server().signIn(kCredential);
        EXPECT_TRUE(again);
        if (!again) return {};
        LiveGame g = launch(server().port(), *again, 2);
        EXPECT_TRUE(g.signIn());
        return g;
    }
};

TEST_P(AccountSync, PlayedProgressComesBackAfterARelaunch) {
    auto player = returning();
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    ASSERT_EQ(g.prefs->getInt(keys::Coins), 1000) << "the stored record was applied";
    ASSERT_EQ(progressOf(g).items.size(), 1u);
    EXPECT_FALSE(g.shown("errorpan"));

    openCase(g, 1, true);
    ASSERT_TRUE(g.settle());
    ASSERT_EQ(progressOf(g).items.size(), 2u);
    sellItem(g, 0);
    ASSERT_TRUE(g.settle());
    const Progress played = progressOf(g);
    ASSERT_EQ(played.items.size(), 1u);
    EXPECT_LT(played.coins, 1000);
    EXPECT_EQ(played.cases, 1);
    EXPECT_EQ(g.http->sentTo("/vault/db/getdata5.php"), 3u) << "payment, keep and sale";
    EXPECT_FALSE(g.shown("errorpan"));
    EXPECT_EQ(storedRecord(server(), player->id), g.prefs->getString(keys::SaveDataKey));

    g = {};
    LiveGame back = relaunch();
    ASSERT_TRUE(back.game);
    EXPECT_EQ(progressOf(back), played);
    EXPECT_FALSE(back.shown("errorpan"));
}

TEST_P(AccountSync, AServerThatWentDownLosesNothingOnceReconnected) {
    auto player = returning();
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());
    openCase(g, 1, true);
    ASSERT_TRUE(g.settle());
    const std::string beforeDown = storedRecord(server(), player->id);

    server().stopListening();
    sellItem(g, 1);
    ASSERT_TRUE(g.settle());
    EXPECT_TRUE(g.shown("errorpan")) << "the failed save asks for a reconnect";
    const Progress played = progressOf(g);
    EXPECT_EQ(storedRecord(server(), player->id), beforeDown);

    ASSERT_TRUE(server().listenAgain());
    ASSERT_TRUE(g.press("reconnect").ok());
    ASSERT_TRUE(g.settle());
    EXPECT_FALSE(g.shown("errorpan"));
    EXPECT_EQ(storedRecord(server(), player->id), g.prefs->getString(keys::SaveDataKey));
    EXPECT_EQ(progressOf(g), played);

    g = {};
    LiveGame back = relaunch();
    ASSERT_TRUE(back.game);
    EXPECT_EQ(progressOf(back), played);
}

TEST_P(AccountSync, AGarbledFetchNeverLetsASaveOverTheStoredRecord) {
    auto player = returning();
    ASSERT_TRUE(player);
    const std::string stored = storedRecord(server(), player->id);
    const std::function<void(std::string&)> damages[] = {
        [](std::string& body) { body.resize(body.size() / 2); },
        [](std::string& body) { body = "<html><body>502 Bad Gateway</body></html>"; },
        [](std::string& body) { body.insert(0, "{\"shopList\":[{\"knif"); },
    };
    for (const auto& damage : damages) {
        LiveGame g = launch(server().port(), *player);
        ASSERT_TRUE(g.game);
        g.http->answer = [&damage](const WatchedHttp::Sent& s, HttpRequest& r) {
            if (s.url.ends_with("/vault/db/lognew3.php") && r.ok()) damage(r.body);
        };
        ASSERT_TRUE(g.signIn());
        EXPECT_TRUE(g.shown("errorpan"));

        // The panel covers the screen: its reconnect is all the player can press, and it
        // fetches again (the same damaged answer) instead of posting.
        ASSERT_TRUE(g.press("reconnect").ok());
        ASSERT_TRUE(g.settle());
        EXPECT_EQ(g.http->sentTo("/vault/db/lognew3.php"), 2u);
        EXPECT_TRUE(g.shown("errorpan"));
        EXPECT_EQ(g.http->sentTo("/vault/db/getdata5.php"), 0u);
        EXPECT_EQ(storedRecord(server(), player->id), stored);

        g.http->answer = nullptr;
        ASSERT_TRUE(g.press("reconnect").ok());
        ASSERT_TRUE(g.settle());
        EXPECT_FALSE(g.shown("errorpan")) << "an intact answer loads";
        EXPECT_EQ(g.prefs->getInt(keys::Coins), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountSync, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
