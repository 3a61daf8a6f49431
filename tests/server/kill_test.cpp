// The server binary killed at random moments while 20 clients save: after each restart every
// acknowledged save is there and the SQLite file is sound. CASEROLL_KILL_ROUNDS sets the
// number of rounds (3 by default; tools/kill-test.sh runs 30).
#include <gtest/gtest.h>
#include <sqlite3.h>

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

int rounds() {
    const char* v = std::getenv("CASEROLL_KILL_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 3;
}

std::string recordOf(int client, long long revision) {
    return R"({"client":)" + std::to_string(client) + R"(,"revision":)" + std::to_string(revision) +
           R"(,"pad":")" + std::string(2000, 'k') + "\"}";
}

std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return answer;
}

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

TEST(KillTest, AcknowledgedSavesSurviveKillsUnderLoad) {
    TempDir dir;
    const std::string db = (dir.path() / "records.db").string();
    const std::string err = (dir.path() / "stderr.log").string();
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> killAfterMs(50, 600);
    std::vector<long long> acked(kClients, 0), next(kClients, 1);
    std::atomic<long long> ackedSaves{0};

    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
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
            EXPECT_GE(stored, acked[i]) << "client " << i;
            if (stored > 0) {
                EXPECT_EQ(r->body, recordOf(i, stored)) << "client " << i;
            }
            next[i] = stored + 1;
        }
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
                    if (r->status == 200) {
                        acked[i] = rev;
                        ++ackedSaves;
                    }
                    next[i] = rev + 1;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        server->kill();
        stop = true;
        for (auto& t : clients) t.join();
    }
    // The rounds saved something; otherwise the test proved nothing.
    EXPECT_GT(ackedSaves.load(), 0);
    std::printf("%d rounds, %lld acknowledged saves\n", rounds(), ackedSaves.load());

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

}  // namespace
}  // namespace caseroll::server::test
