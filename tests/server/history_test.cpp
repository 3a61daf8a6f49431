/*
 * Posts scripted actions of an account to the history service and compares the pages and
 * statistics that come back with sums worked out by hand. The helpers build valid entries, with or
 * without a seeded draw, and a test then changes just what it is about. Entries are identified by
 * account and id together, a batch is stored whole or not at all, and pages run from newest to
 * oldest. A second fixture puts a history table of the older layout into the database before the
 * server opens it, to show that old entries survive and new ones fit beside them.
 */
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;
using HistoryTest = BackendTest;

// Text that is not JSON gives a discarded value instead of an exception.
json parsed(const Result<ClientReply>& r) {
    return json::parse(bodyOf(r), nullptr, false);
}

// The name is made from the sprite, so the length of one sets the length of the other. Actions
// that open no case pass -1 as case number.
json entry(std::string id, std::string kind, long long at, int caseNumber, std::string sprite,
           std::string rarity, bool stat, long long paid, long long value) {
    return {{"id", id},           {"kind", kind},      {"at", at},
            {"case", caseNumber}, {"sprite", sprite},  {"name", "Name of " + sprite},
            {"rarity", rarity},   {"stattrack", stat}, {"paid", paid},
            {"value", value}};
}

// The service accepts any 64 hex digits as commitment, so the entries need no real digest.
const std::string kHash(64, 'a');

// The defaults make a valid draw, so a test passes only the part it wants to vary.
json fair(long long nonce, std::string clientSeed = "seed of mine", std::string hash = kHash) {
    return {{"nonce", nonce}, {"client_seed", clientSeed}, {"seed_hash", hash}};
}

// Works on its own copy, so the plain entry of the caller stays without a draw.
json seeded(json e, json f) {
    e["fair"] = std::move(f);
    return e;
}

Result<ClientReply> post(LoopbackClient& c, const std::string& token, const json& entries) {
    return c.request("POST", "/services/history", json{{"entries", entries}}.dump(), bearer(token),
                     "application/json");
}

// A scripted account: its history lists exactly what was posted, newest first and paged, and
// the statistics add up.
TEST_P(HistoryTest, ListsTheAccountsActionsNewestFirstWithStatisticsThatAddUp) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // a6 and a7 share the second 1005, so time alone cannot order them. The sale and the contract
    // carry values too, which must not slip into the figures for openings.
    const json actions = json::array({
        entry("a1", "open", 1000, 1, "fang", "purple", false, 200, 180),
        entry("a2", "open", 1001, 1, "rose", "pink", false, 200, 900),
        entry("a3", "sale", 1002, -1, "fang", "purple", false, 0, 90),
        entry("a4", "open", 1003, 3, "crown", "red", true, 5000, 12000),
        entry("a5", "buy", 1004, -1, "wraps", "blue", false, 750, 250),
        entry("a6", "contract", 1005, -1, "halo", "pink", false, 0, 800),
        entry("a7", "open", 1005, 2, "tide", "purple", false, 400, 150),
    });
    auto r = post(c, p->token, actions);
    ASSERT_EQ(statusOf(r), 200) << bodyOf(r);
    EXPECT_EQ(parsed(r)["added"], 7);

    // Seven entries in pages of four: the second page holds the remaining three.
    auto first = parsed(c.get("/services/history?offset=0&limit=4", bearer(p->token)));
    auto second = parsed(c.get("/services/history?offset=4&limit=4", bearer(p->token)));
    ASSERT_EQ(first["total"], 7);
    std::vector<std::string> ids;
    for (const auto* page : {&first, &second})
        for (const auto& e : (*page)["entries"]) ids.push_back(e["id"]);
    // Same second: the later post of the two comes first.
    EXPECT_EQ(ids, (std::vector<std::string>{"a7", "a6", "a5", "a4", "a3", "a2", "a1"}));
    // a4 is the middle one of seven, so it has index 3 both as posted and in reverse.
    EXPECT_EQ(first["entries"][3], actions[3]) << "every field comes back as posted";

    auto stats = parsed(c.get("/services/history/stats", bearer(p->token)));
    EXPECT_EQ(stats["openings"], 4);
    // Coins spent count the shop too; an item received counts what selling it pays; net is
    // the coins the sales brought less the coins spent.
    EXPECT_EQ(stats["spent"], 200 + 200 + 5000 + 400 + 750);
    EXPECT_EQ(stats["spent_on"],
              (json{{"openings", 200 + 200 + 5000 + 400}, {"shop", 750}, {"contracts", 0}}));
    // Selling pays half the value: 180 counts 90, 900 counts 450, 12000 counts 6000, 150 counts
    // 75, 250 counts 125 and 800 counts 400, together 7140. The sold item a3 is not counted again.
    EXPECT_EQ(stats["value"], 90 + 450 + 6000 + 75 + 125 + 400);
    EXPECT_EQ(stats["value_from"],
              (json{{"openings", 90 + 450 + 6000 + 75}, {"shop", 125}, {"contracts", 400}}));
    EXPECT_EQ(stats["received"], 90);
    EXPECT_EQ(stats["sales"], 1);
    EXPECT_EQ(stats["purchases"], 1);
    EXPECT_EQ(stats["contracts"], 1);
    // One sale brought 90 and the spending comes to 6550, so the net is -6460. Items still held do
    // not count as income.
    EXPECT_EQ(stats["net"], 90 - (200 + 200 + 5000 + 400 + 750));
    // The crown has the highest value of all the entries, 12000.
    EXPECT_EQ(stats["best"]["id"], "a4");
    // Ordered by case number, with openings only. Case 1 was opened twice for 200 each, and its
    // drops sell for 90 and 450, hence 400 spent and 540 in value.
    const json cases =
        json::array({{{"case", 1}, {"openings", 2}, {"spent", 400}, {"value", 540}},
                     {{"case", 2}, {"openings", 1}, {"spent", 400}, {"value", 75}},
                     {{"case", 3}, {"openings", 1}, {"spent", 5000}, {"value", 6000}}});
    EXPECT_EQ(stats["cases"], cases);
    ASSERT_EQ(stats["rarities"].size(), 3u);
    // The expected count is the number of openings times the chance of the rarity: 4 times 0.901
    // is 3.604 purples. The pink contract and the purple sale are left out, so pink counts 1 and
    // purple 2.
    const std::tuple<const char*, int, double> rarities[] = {
        {"purple", 2, 4 * 0.901}, {"pink", 1, 4 * 0.098}, {"red", 1, 4 * 0.001}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [name, count, expected] = rarities[i];
        EXPECT_EQ(stats["rarities"][i]["rarity"], name);
        EXPECT_EQ(stats["rarities"][i]["count"], count);
        // The product is a floating-point number, so it is compared within a tolerance.
        EXPECT_NEAR(stats["rarities"][i]["expected"].get<double>(), expected, 1e-9) << name;
    }
}

// What selling pays is rounded down item by item, as the game pays it; a player who only
// bought in the shop and sold nothing is 3,305 coins down, not even.
TEST_P(HistoryTest, StatisticsCountEachItemsSalePriceAndEveryCoinSpent) {
    struct Case {
        const char* what;
        json entries;
        long long spent, value, received, net;
    };
    // Odd values show where the rounding happens: 181 sells for 90, so two give 180, while halving
    // their sum of 362 would give 181. The shop items give 1500 and 152, and the contract's 801
    // gives 400.
    const Case cases[] = {
        {"two odd-valued drops and their sale",
         json::array({entry("o1", "open", 1, 1, "fang", "purple", false, 100, 181),
                      entry("o2", "open", 2, 1, "fang", "purple", false, 100, 181),
                      entry("s1", "sale", 3, -1, "fang", "purple", false, 0, 90)}),
         200, 90 + 90, 90, 90 - 200},
        {"shop purchases only",
         json::array({entry("b1", "buy", 1, -1, "wraps", "blue", false, 3000, 3000),
                      entry("b2", "buy", 2, -1, "tide", "blue", false, 305, 305)}),
         3305, 1500 + 152, 0, -3305},
        {"a contract from sold drops",
         json::array({entry("c1", "contract", 1, -1, "halo", "pink", true, 0, 801),
                      entry("s2", "sale", 2, -1, "halo", "pink", true, 0, 400)}),
         0, 400, 400, 400},
    };
    auto c = server().client();
    for (const Case& k : cases) {
        // A new account for each case, so no earlier entries are in its sums.
        auto p = server().newPlayer();
        ASSERT_TRUE(p);
        ASSERT_EQ(statusOf(post(c, p->token, k.entries)), 200) << k.what;
        auto stats = parsed(c.get("/services/history/stats", bearer(p->token)));
        EXPECT_EQ(stats["spent"], k.spent) << k.what;
        EXPECT_EQ(stats["value"], k.value) << k.what;
        EXPECT_EQ(stats["received"], k.received) << k.what;
        EXPECT_EQ(stats["net"], k.net) << k.what;
    }
}

// Entries with and without a seeded draw come back as posted (the commitment in lower
// case); a full post of the longest entries fits; the best drop keeps its draw.
TEST_P(HistoryTest, SeededDrawsComeBackWithTheirEntries) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // Each field is at an edge: 2 to the power of 53 is the highest nonce accepted, the client
    // seed holds a space and a tilde, the two ends of printable ASCII, and half of the commitment
    // is in upper case.
    json contractFair = fair(std::int64_t{1} << 53, "~ !", std::string(32, 'A') + kHash.substr(32));
    contractFair["column"] = "pink*";
    const json posted = json::array({
        entry("plain", "sale", 10, -1, "fang", "purple", false, 0, 90),
        seeded(entry("o1", "open", 11, 1, "rose", "pink", false, 200, 900), fair(0)),
        seeded(entry("c1", "contract", 12, -1, "halo", "red", false, 0, 800), contractFair),
    });
    ASSERT_EQ(statusOf(post(c, p->token, posted)), 200);
    auto page = parsed(c.get("/services/history", bearer(p->token)));
    ASSERT_EQ(page["entries"].size(), 3u);
    // Pages start with the newest, so the last entry posted is the first one listed. Its 32
    // upper-case digits must come back in lower case, and nothing else may change.
    json expectedContract = posted[2];
    expectedContract["fair"]["seed_hash"] = std::string(64, 'a');
    EXPECT_EQ(page["entries"][0], expectedContract);
    EXPECT_EQ(page["entries"][1], posted[1]);
    EXPECT_EQ(page["entries"][2], posted[0]) << "an entry without a draw has no fair object";
    // The rose is worth 900, more than the contract's 800, and its draw must come along.
    EXPECT_EQ(parsed(c.get("/services/history/stats", bearer(p->token)))["best"], posted[1]);

    json full = json::array();
    // 25 entries are the most one post may hold. The sprite of 120 characters gives a name of 128,
    // and the client seed of 64 and the column of 16 are one short of the lengths refused further
    // down.
    for (int i = 0; i < 25; ++i) {
        json f = fair(i, std::string(64, 'c'));
        f["column"] = std::string(16, 'x');
        full.push_back(
            seeded(entry("long-" + std::to_string(i) + std::string(50, 'i'), "open", 100 + i, 1,
                         std::string(120, 's'), std::string(128, 'r'), true, 200, 5),
                   f));
    }
    auto r = post(c, p->token, full);
    EXPECT_EQ(statusOf(r), 200) << "a full post of the longest entries: " << bodyOf(r);
    // The times rise with the index, so the last entry is the newest.
    EXPECT_EQ(parsed(c.get("/services/history?limit=1", bearer(p->token)))["entries"][0], full[24]);
}

TEST_P(HistoryTest, ARepeatedPostStoresNothingTwice) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    const json batch = json::array({entry("x1", "open", 50, 1, "fang", "purple", false, 200, 180),
                                    entry("x2", "open", 51, 1, "fang", "purple", false, 200, 180)});
    ASSERT_EQ(parsed(post(c, p->token, batch))["added"], 2);
    // A retry after a lost answer, with one new entry.
    json again = batch;
    again.push_back(entry("x3", "sale", 52, -1, "fang", "purple", false, 0, 90));
    // x1 and x2 are already stored and are passed over without an error, so only x3 counts as
    // added.
    ASSERT_EQ(parsed(post(c, p->token, again))["added"], 1);
    EXPECT_EQ(parsed(c.get("/services/history", bearer(p->token)))["total"], 3);
    auto stats = parsed(c.get("/services/history/stats", bearer(p->token)));
    EXPECT_EQ(stats["openings"], 2);
    // Two openings at 200 each. A repeat stored again would have made it 800.
    EXPECT_EQ(stats["spent"], 400);
}

TEST_P(HistoryTest, AnAccountSeesOnlyItsOwnHistoryAndNeedsItsToken) {
    auto a = server().newPlayer();
    auto b = server().newPlayer();
    ASSERT_TRUE(a && b);
    auto c = server().client();
    ASSERT_EQ(statusOf(post(
                  c, a->token,
                  json::array({entry("same", "open", 9, 3, "crown", "red", true, 5000, 12000)}))),
              200);
    // The same entry id under another account is that account's own entry.
    ASSERT_EQ(parsed(post(
                  c, b->token,
                  json::array({entry("same", "sale", 10, -1, "x", "blue", false, 0, 5)})))["added"],
              1);
    auto mine = parsed(c.get("/services/history", bearer(b->token)));
    ASSERT_EQ(mine["total"], 1);
    EXPECT_EQ(mine["entries"][0]["kind"], "sale");
    // The opening with the same id belongs to the other account and must not count here.
    EXPECT_EQ(parsed(c.get("/services/history/stats", bearer(b->token)))["openings"], 0);
    // Query fields cannot name another account: the token alone decides.
    auto sneaky =
        parsed(c.get("/services/history?account=" + a->id + "&id=" + a->id, bearer(b->token)));
    EXPECT_EQ(sneaky["total"], 1);

    for (const char* path : {"/services/history", "/services/history/stats"}) {
        EXPECT_EQ(statusOf(c.get(path)), 401) << path;
        EXPECT_EQ(statusOf(c.get(path, bearer("not-a-token"))), 401) << path;
    }
    // The missing token is reported before anything about the empty list of entries.
    EXPECT_EQ(statusOf(post(c, "", json::array())), 401);
}

TEST_P(HistoryTest, RefusesMalformedEntriesAndStoresNoneOfTheirBatch) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // Goes first in each damaged batch. If entries were stored as they are checked, this one would
    // remain and raise the total at the end.
    const json good = entry("ok1", "open", 5, 1, "fang", "purple", false, 200, 180);
    // Each function spoils one thing in an otherwise valid entry, so a refusal can have only that
    // cause.
    const std::function<void(json&)> damages[] = {
        [](json& e) { e["kind"] = "gift"; },
        [](json& e) { e["id"] = "'; DROP TABLE history; --"; },
        [](json& e) { e["paid"] = -1; },
        [](json& e) { e["value"] = "lots"; },
        [](json& e) { e["stattrack"] = 1; },
        [](json& e) { e["name"] = std::string(200, 'n'); },
        [](json& e) { e.erase("rarity"); },
        [](json& e) { e["case"] = 5000; },
        [](json& e) { e = json::array(); },
        // The seeded draw: every field checked, nothing extra guessed.
        [](json& e) { e["fair"] = "nonce 3"; },
        [](json& e) { e["fair"] = fair(-1); },
        [](json& e) { e["fair"] = fair((std::int64_t{1} << 53) + 1); },
        [](json& e) {
            // fair() takes an integer, so the fraction has to be put in afterwards.
            e["fair"] = fair(0);
            e["fair"]["nonce"] = 1.5;
        },
        [](json& e) {
            e["fair"] = fair(0);
            e["fair"].erase("nonce");
        },
        [](json& e) { e["fair"] = fair(0, ""); },
        [](json& e) { e["fair"] = fair(0, std::string(65, 'c')); },
        [](json& e) { e["fair"] = fair(0, "tab\there"); },
        [](json& e) { e["fair"] = fair(0, "caf\u00e9"); },
        [](json& e) {
            e["fair"] = fair(0);
            e["fair"].erase("seed_hash");
        },
        [](json& e) { e["fair"] = fair(0, "s", std::string(63, 'a')); },
        [](json& e) { e["fair"] = fair(0, "s", std::string(63, 'a') + "g"); },
        [](json& e) {
            e["fair"] = fair(0);
            e["fair"]["column"] = "";
        },
        [](json& e) {
            // Columns are lower case: "pink*" is accepted above, "Pink" is not.
            e["fair"] = fair(0);
            e["fair"]["column"] = "Pink";
        },
        [](json& e) {
            // One character more than the 16 that a full post may carry.
            e["fair"] = fair(0);
            e["fair"]["column"] = std::string(17, 'p');
        },
        [](json& e) {
            e["fair"] = fair(0);
            e["fair"]["column"] = 5;
        },
    };
    for (const auto& damage : damages) {
        // Built anew for each round, so one damage does not carry over into the next.
        json bad = entry("bad", "open", 6, 1, "fang", "purple", false, 200, 180);
        damage(bad);
        auto r = post(c, p->token, json::array({good, bad}));
        EXPECT_EQ(statusOf(r), 400) << bad.dump();
        EXPECT_TRUE(parsed(r).contains("error"));
    }
    EXPECT_EQ(statusOf(c.request("POST", "/services/history", "{not json", bearer(p->token),
                                 "application/json")),
              400);
    json many = json::array();
    // All ids differ, so only the number of entries can be the reason for the refusal.
    for (int i = 0; i < 26; ++i)
        many.push_back(entry("m" + std::to_string(i), "sale", i, -1, "x", "blue", false, 0, 1));
    EXPECT_EQ(statusOf(post(c, p->token, many)), 400) << "at most 25 entries a post";
    // Without m0 the batch is down to 25, just at the limit, and the same entries are accepted.
    many.erase(many.begin());
    EXPECT_EQ(statusOf(post(c, p->token, many)), 200);
    for (const char* q : {"?limit=0", "?limit=101", "?offset=-1", "?offset=x"})
        EXPECT_EQ(statusOf(c.get(std::string("/services/history") + q, bearer(p->token))), 400)
            << q;
    // Exactly the one accepted batch. Neither the good entry of the damaged batches nor anything
    // from the post of 26 was kept.
    EXPECT_EQ(parsed(c.get("/services/history", bearer(p->token)))["total"], 25);
    EXPECT_EQ(statusOf(c.request("DELETE", "/services/history", "", bearer(p->token), "")), 405);
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryTest, allBackends(), backendParamName);

// Storage from before seeded draws were recorded: its history table lacks their columns.
constexpr const char* kOldSqliteHistory = R"sql(
CREATE TABLE history(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, account_id TEXT NOT NULL, entry_id TEXT NOT NULL,
  kind TEXT NOT NULL, at INTEGER NOT NULL, case_number INTEGER NOT NULL, sprite TEXT NOT NULL,
  name TEXT NOT NULL, rarity TEXT NOT NULL, stattrack INTEGER NOT NULL, paid INTEGER NOT NULL,
  value INTEGER NOT NULL, UNIQUE(account_id, entry_id));
INSERT INTO history(account_id, entry_id, kind, at, case_number, sprite, name, rarity,
  stattrack, paid, value) VALUES('acct-old', 'before', 'open', 7, 2, 'tide', 'Tide', 'purple',
  0, 400, 150);
)sql";
// The same table and row in PostgreSQL's own types: BIGSERIAL numbers the rows and BOOLEAN holds
// the flag that SQLite keeps as 0 or 1.
constexpr const char* kOldPgHistory = R"sql(
CREATE TABLE history(
  seq BIGSERIAL PRIMARY KEY, account_id TEXT NOT NULL, entry_id TEXT NOT NULL,
  kind TEXT NOT NULL, at BIGINT NOT NULL, case_number BIGINT NOT NULL, sprite TEXT NOT NULL,
  name TEXT NOT NULL, rarity TEXT NOT NULL, stattrack BOOLEAN NOT NULL, paid BIGINT NOT NULL,
  value BIGINT NOT NULL, UNIQUE(account_id, entry_id));
INSERT INTO history(account_id, entry_id, kind, at, case_number, sprite, name, rarity,
  stattrack, paid, value) VALUES('acct-old', 'before', 'open', 7, 2, 'tide', 'Tide', 'purple',
  FALSE, 400, 150);
)sql";

// Prepares storage whose history table has one entry and no columns for draws, so the server has
// to bring it up to date while keeping the row.
class HistoryUpgradeTest : public BackendTest {
protected:
    // Made with the database's own library before the server opens it.
    void configure(Settings& s) override {
        // The database setting is a file path for SQLite and a connection string for PostgreSQL,
        // so each library can use it as it stands.
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(s.db.c_str(), &db), SQLITE_OK);
            // Runs both statements of the script, the table and its row.
            EXPECT_EQ(sqlite3_exec(db, kOldSqliteHistory, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        } else {
            PGconn* db = PQconnectdb(s.db.c_str());
            // PQexec runs both statements in one transaction and returns the result of the last,
            // or of the one that failed, so a single status check covers them.
            PGresult* r = PQexec(db, kOldPgHistory);
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(db);
            // The result has to be freed by its own call, as closing the connection does not do
            // it.
            PQclear(r);
            PQfinish(db);
        }
    }
};

TEST_P(HistoryUpgradeTest, OlderStorageKeepsItsEntriesAndTakesSeededOnes) {
    // This account exists only as a history row and has no token, so it is read from the store and
    // not over HTTP.
    auto before = server().store().history("acct-old", 0, 10);
    ASSERT_TRUE(before) << before.error();
    ASSERT_EQ(before->entries.size(), 1u);
    EXPECT_EQ(before->entries[0].id, "before");
    EXPECT_EQ(before->entries[0].value, 150);
    EXPECT_FALSE(before->entries[0].fair) << "entries stored before have no draw";

    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // Coming back whole, with nonce 4, shows that the upgraded table has room for the draw.
    const json e = seeded(entry("after", "open", 8, 1, "rose", "pink", false, 200, 900), fair(4));
    ASSERT_EQ(statusOf(post(c, p->token, json::array({e}))), 200);
    EXPECT_EQ(parsed(c.get("/services/history", bearer(p->token)))["entries"][0], e);
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryUpgradeTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
