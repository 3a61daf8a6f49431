/*
 * Plays the game against a running server and checks that progress survives a relaunch, an outage
 * and damaged answers. Each test seeds an account with a known record, launches a client on it and
 * plays through the game's controls, calling settle so that requests finish before results are
 * compared. What the client shows and stores is then held against the server's record, or against
 * a second launch on the same account. The HTTP layer can alter an answer on its way in, which is
 * how damaged and very large records arise without touching the server's copy.
 */
#include <gtest/gtest.h>

#include <functional>

#include "online/record_screen.hpp"
#include "state/pref_keys.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

// Names the account: seeding and each later sign-in must use the same credential, or a relaunch
// would land on another player.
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
        // ASSERT macros return without a value and cannot be used in a function that returns one,
        // so a failed sign-in gives back an empty LiveGame, and the caller's check of game stops
        // the test.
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
    // The sale adds coins again, so staying under 1000 shows that the opening was paid for and
    // cost more than the sale brought.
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
    // Taken after the opening has been saved, so a later difference can come from the sale alone.
    const std::string beforeDown = storedRecord(server(), player->id);

    server().stopListening();
    sellItem(g, 1);
    ASSERT_TRUE(g.settle());
    EXPECT_TRUE(g.shown("errorpan")) << "the failed save asks for a reconnect";
    // The sale is kept on the client although its save failed; this state must come through the
    // reconnect and the relaunch unchanged.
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

// Changes `"key":<number>` of a record to `"key":<to>`.
void setNumber(std::string& body, const std::string& key, const std::string& to) {
    // The value runs from after the colon to the next comma or brace, so in "money":1000, just
    // 1000 is replaced. The first match is used, which for knifePrice is the first item. An absent
    // key ends this helper but not the calling test, which is still marked failed.
    const std::string at = "\"" + key + "\":";
    const std::size_t from = body.find(at);
    ASSERT_NE(from, std::string::npos) << key;
    const std::size_t start = from + at.size();
    const std::size_t end = body.find_first_of(",}", start);
    body.replace(start, end - start, to);
}

// The record with `more` copies of its first item after it: large enough to be read off the
// frame thread.
void enlarge(std::string& body, int more) {
    auto r = fromJson(body);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_FALSE(r->shopList.empty());
    // push_back is given an element of the same vector; the standard one allows this even when it
    // has to grow. The copies keep the first item's number.
    for (int i = 0; i < more; ++i) r->shopList.push_back(r->shopList.front());
    body = toJson(r.value());
}

void setRevision(HttpRequest& r, const std::string& to) {
    for (auto& [k, v] : r.headers)
        if (k == "X-Record-Revision") v = to;
}

TEST_P(AccountSync, AGarbledFetchNeverLetsASaveOverTheStoredRecord) {
    auto player = returning();
    ASSERT_TRUE(player);
    const std::string stored = storedRecord(server(), player->id);
    // Each row spoils one otherwise good answer. For the missing items key, the first ] ends
    // shopList; cutting through the comma after it and putting { back leaves an object that starts
    // with promo. That still parses, so it takes the strict check to refuse it.
    const struct {
        const char* what;
        std::function<void(HttpRequest&)> damage;
    } damages[] = {
        {"truncated", [](HttpRequest& r) { r.body.resize(r.body.size() / 2); }},
        {"a proxy's page",
         [](HttpRequest& r) { r.body = "<html><body>502 Bad Gateway</body></html>"; }},
        {"two records run together",
         [](HttpRequest& r) { r.body.insert(0, "{\"shopList\":[{\"knif"); }},
        {"an empty object", [](HttpRequest& r) { r.body = "{}"; }},
        {"no items key", [](HttpRequest& r) { r.body.replace(0, r.body.find(']') + 2, "{"); }},
        {"negative coins", [](HttpRequest& r) { setNumber(r.body, "money", "-500000"); }},
        {"a negative rank", [](HttpRequest& r) { setNumber(r.body, "rank", "-1"); }},
        {"an item of negative value",
         [](HttpRequest& r) { setNumber(r.body, "knifePrice", "-120"); }},
        {"coins as a text", [](HttpRequest& r) { setNumber(r.body, "money", "\"1000\""); }},
        {"a revision past 2^53 - 1", [](HttpRequest& r) { setRevision(r, "9007199254740992"); }},
        {"a negative revision", [](HttpRequest& r) { setRevision(r, "-3"); }},
        {"a revision without its record", [](HttpRequest& r) { r.body.clear(); }},
        {"a large record whose last item has a negative value",
         [](HttpRequest& r) {
             enlarge(r.body, 3000);
             // rfind picks the last of 3001 items, so a reader that applied items as it went would
             // have taken 3000 before meeting the fault. 16 is the length of the text replaced.
             const std::size_t at = r.body.rfind("\"knifePrice\":120");
             r.body.replace(at, 16, "\"knifePrice\":-120");
         }},
        {"a large record cut short",
         [](HttpRequest& r) {
             enlarge(r.body, 3000);
             r.body.resize(r.body.size() - 40);
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        LiveGame g = launch(server().port(), *player);
        ASSERT_TRUE(g.game);
        g.http->answer = [&d](const WatchedHttp::Sent& s, HttpRequest& r) {
            // Just a successful fetch of the record is spoiled; other answers pass through
            // unchanged.
            if (s.url.ends_with("/vault/db/lognew3.php") && r.ok()) d.damage(r);
        };
        ASSERT_TRUE(g.signIn());
        EXPECT_TRUE(g.shown("errorpan"));
        EXPECT_TRUE(g->slot<DBManager>().get()->errorreason.text().starts_with(
            "A damaged save was refused and not used: "))
            << g->slot<DBManager>().get()->errorreason.text();

        // The panel covers the screen: its reconnect is all the player can press, and it
        // fetches again (the same damaged answer) instead of posting.
        ASSERT_TRUE(g.press("reconnect").ok());
        ASSERT_TRUE(g.settle());
        EXPECT_EQ(g.http->sentTo("/vault/db/lognew3.php"), 2u);
        EXPECT_TRUE(g.shown("errorpan"));
        EXPECT_EQ(g.http->sentTo("/vault/db/getdata5.php"), 0u);
        EXPECT_EQ(storedRecord(server(), player->id), stored);

        // The server's copy is still intact, so without the hook the next fetch loads.
        g.http->answer = nullptr;
        ASSERT_TRUE(g.press("reconnect").ok());
        ASSERT_TRUE(g.settle());
        EXPECT_FALSE(g.shown("errorpan")) << "an intact answer loads";
        EXPECT_EQ(g.prefs->getInt(keys::Coins), 1000);
    }
}

// A record large enough to be read off the frame thread is applied whole once read, as a small
// one is.
TEST_P(AccountSync, ALargeRecordLoadsWhole) {
    auto player = returning();
    ASSERT_TRUE(player);
    LiveGame g = launch(server().port(), *player);
    ASSERT_TRUE(g.game);
    g.http->answer = [](const WatchedHttp::Sent& s, HttpRequest& r) {
        if (s.url.ends_with("/vault/db/lognew3.php") && r.ok()) enlarge(r.body, 3000);
    };
    ASSERT_TRUE(g.signIn());
    EXPECT_FALSE(g.shown("errorpan"));
    // One stored item and 3000 copies. The count comes from the altered answer, as the server
    // itself was seeded with one item.
    EXPECT_EQ(progressOf(g).items.size(), 3001u);
    EXPECT_EQ(g.prefs->getInt(keys::Coins), 1000);
    EXPECT_EQ(g.prefs->getInt(keys::Rank), 2);
    auto stored = fromJson(g.prefs->getString(keys::SaveDataKey));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->shopList.size(), 3001u);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountSync, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
