// The server binary killed at random moments while 20 clients save: after each restart every
// acknowledged save is there and the SQLite file is sound. CASEROLL_KILL_ROUNDS sets the
// number of rounds (3 by default; tools/kill-test.sh runs 30).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "client/loopback_client.hpp"
#include "support/server_process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"

namespace caseroll::server::test {
namespace {

constexpr int kClients = 20;

// The variable is read anew on each call. An unset, non-numeric, zero or negative value gives 3,
// because atoi turns text such as "abc" into 0 and the last line accepts only positive counts.
int rounds() {
    const char* v = std::getenv("CASEROLL_KILL_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 3;
}

// The text depends on nothing but the two numbers, so a stored body can be rebuilt from the
// revision in the answer and compared byte for byte. Client 4 at revision 7 gives
// {"client":4,"revision":7,"pad":"kkk..."} with 2000 letters of padding.
std::string recordOf(int client, long long revision) {
    return R"({"client":)" + std::to_string(client) + R"(,"revision":)" + std::to_string(revision) +
           R"(,"pad":")" + std::string(2000, 'k') + "\"}";
}

// Answers "ok" for a sound file, otherwise the first problem SQLite reports, or "cannot open" when
// opening, preparing or stepping fails. Opening read-only without the create flag matters: a
// missing file then counts as a failure instead of becoming a new, empty database that passes.
std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The answer was copied into a string before this, since the column text dies with the
        // statement. The statement has to go before the connection, because sqlite3_close refuses
        // to close while one is still open; finalizing a null statement does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer;
}

// Signs in and registers in one step, and gives nullopt when a request fails or is not answered
// with 200. The credential depends on the client number alone, so a client comes back to the same
// account after a restart, with a new token. Registering again in later rounds must leave the
// stored record as it is.
std::optional<Player> signIn(std::uint16_t port, int client) {
    LoopbackClient c(port);
    auto r = c.request(
        "POST", "/services/signin",
        nlohmann::json{{"credential", "kill-test-device-credential-" + std::to_string(client)}}
            .dump(),
        {}, "application/json");
    if (!r || r->status != 200) return std::nullopt;
    auto j = nlohmann::json::parse(r->body, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    Player p{j.value("id", ""), j.value("name", ""), j.value("token", "")};
    auto reg =
        c.postForm("/vault/db/regcase3.php", {{"Id", p.id}, {"SaveFile", ""}}, bearer(p.token));
    if (!reg || reg->status != 200) return std::nullopt;
    return p;
}

// Each round starts the server on the same file, compares what is stored with what was
// acknowledged, lets the clients save, and kills the process in the middle of it. The file, acked
// and next outlive the rounds; the process, its port and the tokens do not.
TEST(KillTest, AcknowledgedSavesSurviveKillsUnderLoad) {
    TempDir dir;
    const std::string db = (dir.path() / "records.db").string();
    const std::string err = (dir.path() / "stderr.log").string();
    // The fixed seed repeats the series of delays from run to run, but not how the threads and the
    // server interleave, so two runs can still stop at different saves.
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> killAfterMs(50, 600);
    // Entry i belongs to client i's thread while the clients run and to the main thread before
    // they start and after they are joined. That is why these plain numbers need no lock, while
    // the total shared by all threads is atomic.
    std::vector<long long> acked(kClients, 0), next(kClients, 1);
    std::atomic<long long> ackedSaves{0};

    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Port 0 lets the system pick a free port, so the real one has to be asked for after each
        // start. The database path stays the same, which is what carries the records from round to
        // round.
        auto server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--port", "0", "--db", db, "--log-level", "warn"}, err);
        const int port = server->listeningPort();
        ASSERT_GT(port, 0);
        const auto p16 = static_cast<std::uint16_t>(port);

        // What the last round acknowledged is all there, and the file is sound.
        std::vector<Player> players;
        LoopbackClient check(p16);
        for (int i = 0; i < kClients; ++i) {
            auto p = signIn(p16, i);
            ASSERT_TRUE(p);
            players.push_back(*p);
            auto r = check.postForm("/vault/db/lognew3.php", {{"Id", p->id}, {"SaveFile", ""}},
                                    bearer(p->token));
            ASSERT_EQ(statusOf(r), 200);
            const long long stored = std::atoll(r->header("x-record-revision").c_str());
            // At least, not equal: the server may store a save and die before its answer gets out.
            // With 41 acknowledged and 42 stored but unanswered, the server reports 42 and the
            // client knows of 41, which is correct. A report of 40 would mean a lost save.
            EXPECT_GE(stored, acked[i]) << "client " << i;
            // Revision 0 is an account that is registered but has no save yet, so there is no
            // record text to compare.
            if (stored > 0) {
                EXPECT_EQ(r->body, recordOf(i, stored)) << "client " << i;
            }
            // Numbering goes on from the server's revision, not from the client's own count. A
            // thread that got no answer left next at the number it sent; if that save was stored
            // after all, sending 42 again would be refused as not newer.
            next[i] = stored + 1;
        }
        // This and the other assertions of the round stand before the threads start. A failing
        // ASSERT returns from the test, and destroying threads that are still joinable would end
        // the whole program.
        ASSERT_EQ(integrityCheck(db), "ok");

        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                LoopbackClient c(p16);
                while (!stop) {
                    const long long rev = next[i];
                    auto r = c.postForm("/vault/db/getdata5.php",
                                        saveFields(players[i].id, recordOf(i, rev)),
                                        saveHeaders(players[i].token, rev));
                    if (!r) return;  // the server is gone
                    // Only a 200 raises the mark that later rounds are held to. Another status
                    // leaves acked alone, and the client still moves on to the next number below.
                    if (r->status == 200) {
                        acked[i] = rev;
                        ++ackedSaves;
                    }
                    next[i] = rev + 1;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        // The kill comes before the stop flag so that it hits the server while clients are still
        // posting. Raising the flag first would let them finish their requests and leave little in
        // flight to be lost.
        server->kill();
        stop = true;
        // The threads hold references to this round's locals, so they must end before the round
        // does. Joining also makes their last writes to acked and next visible to the checks that
        // follow.
        for (auto& t : clients) t.join();
    }
    // The rounds saved something; otherwise the test proved nothing.
    EXPECT_GT(ackedSaves.load(), 0);
    std::printf("%d rounds, %lld acknowledged saves\n", rounds(), ackedSaves.load());

    // The checks in the loop look at the kill of the round before, so the last kill is still
    // unchecked here. One more start covers it.
    ServerProcess last({"--port", "0", "--db", db, "--log-level", "warn"}, err);
    const int port = last.listeningPort();
    ASSERT_GT(port, 0);
    LoopbackClient check(static_cast<std::uint16_t>(port));
    for (int i = 0; i < kClients; ++i) {
        auto p = signIn(static_cast<std::uint16_t>(port), i);
        ASSERT_TRUE(p);
        auto r = check.postForm("/vault/db/lognew3.php", {{"Id", p->id}, {"SaveFile", ""}},
                                bearer(p->token));
        ASSERT_EQ(statusOf(r), 200);
        EXPECT_GE(std::atoll(r->header("x-record-revision").c_str()), acked[i]);
    }
    EXPECT_EQ(integrityCheck(db), "ok");
}

// The orders of one account, as the game holds them: every order it granted is in its
// record, and each save names those the server has not acknowledged yet.
struct Buyer {
    Player player;
    // Granted only grows and goes into each record in full. Unsaved holds the part of it that
    // still has to be named to the server, so an id enters both lists together and leaves only
    // this one.
    std::vector<std::string> granted, unsaved;
    long long next = 1;

    std::string record() const {
        nlohmann::json list = granted;
        return nlohmann::json{{"granted", list}}.dump();
    }
    // Joins the ids with commas and no trailing one: "a" and "b" give "a,b", and an empty list
    // gives an empty string.
    std::string unsavedList() const {
        std::string out;
        for (const auto& id : unsaved) out += (out.empty() ? "" : ",") + id;
        return out;
    }
    // Takes the given ids off the unsaved list and ignores those not on it. The ids must not be
    // the unsaved list itself, because it is being rearranged while they are searched.
    void drop(const std::vector<std::string>& ids) {
        std::erase_if(unsaved, [&](const std::string& id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        });
    }
};

// The reverse of unsavedList. For "a,b" the first comma is at 1, so "a" is taken and at becomes 2;
// then no comma is found, min turns npos into the length 3, "b" is taken and at becomes 4, which
// ends the loop. Empty text gives no ids.
std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        out.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

// Gives one entry per ledger row and keeps duplicates, so an order consumed twice shows up as a
// difference when compared with the record. A database that cannot be read gives an empty list,
// which differs from any record that grants something.
std::vector<std::string> ledgerOf(const std::string& path, const std::string& account) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT order_id FROM store_ledger WHERE account_id = ?", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Saves carrying store orders while the server is killed at random moments, some between an
// order's consumption and its answer. The clients do as the game does: an order is named until
// a save naming it is stored, or the server refuses it. Afterwards every consumed order is
// granted by the stored record, and every granted order is consumed or still to be named.
TEST(KillTest, OrdersAreConsumedOnceThroughKills) {
    TempDir dir;
    const std::string db = (dir.path() / "records.db").string();
    const std::string err = (dir.path() / "stderr.log").string();
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> killAfterMs(20, 300);
    constexpr int kBuyers = 8;
    std::vector<Buyer> buyers(kBuyers);
    std::atomic<long long> stored{0}, refused{0};

    // Two rounds more than the first test, so 5 by default, each with a shorter delay of 20 to 300
    // ms.
    for (int round = 0; round < rounds() + 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--port", "0", "--db", db, "--log-level", "error"}, err);
        const int port = server->listeningPort();
        ASSERT_GT(port, 0);
        const auto p16 = static_cast<std::uint16_t>(port);
        for (int i = 0; i < kBuyers; ++i) {
            auto p = signIn(p16, 100 + i);
            ASSERT_TRUE(p);
            // The player is replaced because each sign-in gives a new token. The order lists and
            // the revision counter stay, as a game would keep them while the server is away.
            buyers[i].player = *p;
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < kBuyers; ++i)
            clients.emplace_back([&, i] {
                Buyer& b = buyers[i];
                LoopbackClient c(p16);
                for (int n = 0; !stop; ++n) {
                    // Even passes buy and then save, odd passes only save, so there are saves with
                    // and without new orders.
                    if (n % 2 == 0) {
                        auto r = c.request("POST", "/services/store/checkout",
                                           nlohmann::json{{"product", "100000"}}.dump(),
                                           bearer(b.player.token), "application/json");
                        // If the answer to a checkout is lost, the buyer never learns the id and
                        // does not grant it. The order may then stay open on the server, which the
                        // checks at the end allow.
                        if (!r) return;
                        if (r->status == 200) {
                            const std::string id =
                                nlohmann::json::parse(r->body)["order"]["orderId"];
                            b.granted.push_back(id);
                            b.unsaved.push_back(id);
                        }
                    }
                    const long long rev = b.next++;
                    FieldList fields = saveFields(b.player.id, b.record());
                    // A copy of what this request names, because drop must not be handed the list
                    // it is erasing from.
                    const std::vector<std::string> named = b.unsaved;
                    if (!named.empty()) fields.emplace_back("Orders", b.unsavedList());
                    auto r = c.postForm("/vault/db/getdata5.php", fields,
                                        saveHeaders(b.player.token, rev));
                    // Whether the save was stored is unknown here, so the ids stay unsaved and are
                    // named again under the next revision. This is the case in which an order
                    // could be consumed twice.
                    if (!r) return;  // the server is gone, and the answer with it
                    // A 409 that reports this very revision means the server already holds it, so
                    // it counts as stored. A 409 with another revision settles nothing and leaves
                    // the orders to be named again.
                    if (r->status == 200 || (r->status == 409 && r->header("x-record-revision") ==
                                                                     std::to_string(rev))) {
                        ++stored;
                        b.drop(named);
                    } else if (r->status == 422) {
                        ++refused;
                        // The refused ids leave the unsaved list but stay granted, so they remain
                        // in the record. The comparison with the ledger at the end therefore holds
                        // only if a refused order had been consumed before.
                        b.drop(splitIds(r->header("x-refused-orders")));
                        b.next = rev;  // the same record again, without those orders
                    }
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        server->kill();
        stop = true;
        for (auto& t : clients) t.join();
    }
    EXPECT_GT(stored.load(), 0);
    std::printf("%lld saves stored, %lld refused for their orders\n", stored.load(),
                refused.load());

    // The last records go out to a server that stays, as the games would post them again.
    ServerProcess last({"--port", "0", "--db", db, "--log-level", "error"}, err);
    const int port = last.listeningPort();
    ASSERT_GT(port, 0);
    const auto p16 = static_cast<std::uint16_t>(port);
    for (Buyer& b : buyers) {
        SCOPED_TRACE(b.player.id);
        LoopbackClient c(p16);
        // A refusal takes the refused ids off the list, and the next attempt names the rest under
        // the same revision. Three attempts bound the loop, and whatever is left after them fails
        // the check below.
        for (int attempt = 0; attempt < 3 && !b.unsaved.empty(); ++attempt) {
            FieldList fields = saveFields(b.player.id, b.record());
            fields.emplace_back("Orders", b.unsavedList());
            const long long rev = b.next++;
            auto r = c.postForm("/vault/db/getdata5.php", fields, saveHeaders(b.player.token, rev));
            ASSERT_TRUE(r);
            if (r->status == 200) b.unsaved.clear();
            if (r->status == 422) {
                b.drop(splitIds(r->header("x-refused-orders")));
                b.next = rev;
            }
        }
        EXPECT_TRUE(b.unsaved.empty());
        auto fetched = c.postForm("/vault/db/lognew3.php", {{"Id", b.player.id}, {"SaveFile", ""}},
                                  bearer(b.player.token));
        ASSERT_EQ(statusOf(fetched), 200);
        // A buyer who never had a save stored gets an empty body, which does not parse. The list
        // then stays empty, and the ledger has to be empty too.
        const auto record = nlohmann::json::parse(fetched->body, nullptr, false);
        std::vector<std::string> inRecord;
        if (record.is_object())
            for (const auto& id : record["granted"]) inRecord.push_back(id);
        std::vector<std::string> ledger = ledgerOf(db, b.player.id);
        // The query sets no order of rows, so both lists are sorted before they are compared.
        // Sorting keeps duplicates, so a second ledger row for an order still fails.
        std::sort(inRecord.begin(), inRecord.end());
        std::sort(ledger.begin(), ledger.end());
        // Every order the stored record grants is consumed once, and no other.
        EXPECT_EQ(ledger, inRecord);
        auto open = c.get("/services/store/orders", bearer(b.player.token));
        ASSERT_EQ(statusOf(open), 200);
        const auto openOrders = nlohmann::json::parse(open->body, nullptr, false);
        ASSERT_TRUE(openOrders.is_object());
        for (const auto& o : openOrders["orders"])
            EXPECT_EQ(std::find(inRecord.begin(), inRecord.end(), o["orderId"]), inRecord.end())
                << "an order the record grants is still open: " << o["orderId"];
    }
}

}  // namespace
}  // namespace caseroll::server::test
