// Two server instances on one PostgreSQL database, as behind a reverse proxy: each client's
// saves go to either at random. The stored revision never goes down and every acknowledged
// save is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "support/test_server.hpp"

namespace caseroll::server::test {
namespace {

// Together 12 players with 3 lanes give 36 saving threads, and 60 saves in each make 2160 in all.
constexpr int kPlayers = 12;
constexpr int kLanes = 3;  // connections per player, saving at the same time
constexpr int kSavesPerLane = 60;

// Naming both the account and the revision lets the final check notice a body that belongs to
// another player or to another save.
std::string recordOf(const std::string& id, long long revision) {
    return id + "@" + std::to_string(revision);
}

TEST(ScaleOutTest, TwoInstancesOnOneDatabaseKeepEveryAcknowledgedSave) {
    if (!testPostgresUrl()) GTEST_SKIP() << "CASEROLL_TEST_PG is not set";
    auto first = TestServer::start(Backend::Postgres);
    ASSERT_TRUE(first);
    // The second instance takes over the database settings of the first. Without this the two
    // would not be sure to share their records, and the test would say nothing about running side
    // by side.
    auto second = TestServer::start(Backend::Postgres,
                                    [db = first->settings().db](Settings& s) { s.db = db; });
    ASSERT_TRUE(second);
    TestServer* instances[] = {first.get(), second.get()};

    std::vector<Player> players;
    for (int i = 0; i < kPlayers; ++i) {
        auto p = instances[i % 2]->newPlayer();
        ASSERT_TRUE(p);
        players.push_back(*p);
    }
    // The lanes of one player share these counters, so they are atomic. Revisions start at 1, as 0
    // stands for no save.
    std::vector<std::atomic<long long>> nextRevision(kPlayers), acked(kPlayers);
    for (auto& n : nextRevision) n = 1;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::mutex errorMutex;
    std::string firstError;
    auto fail = [&](const std::string& what) {
        ++failures;
        std::lock_guard lock(errorMutex);
        if (firstError.empty()) firstError = what;
    };

    std::vector<std::thread> savers;
    for (int i = 0; i < kPlayers; ++i)
        for (int lane = 0; lane < kLanes; ++lane)
            savers.emplace_back([&, i, lane] {
                // Each lane gets its own seed, so its choice of instances repeats from run to run
                // while the timing does not.
                std::mt19937 rng(static_cast<unsigned>(i * 7 + lane));
                LoopbackClient clients[] = {first->client(), second->client()};
                for (int k = 0; k < kSavesPerLane; ++k) {
                    // The increment hands each number to one lane only, but the requests may reach
                    // the database in another order.
                    const long long rev = nextRevision[i]++;
                    auto r = clients[rng() % 2].postForm(
                        "/vault/db/getdata5.php",
                        saveFields(players[i].id, recordOf(players[i].id, rev)),
                        saveHeaders(players[i].token, rev));
                    if (statusOf(r) == 200) {
                        // Raises acked to the highest acknowledged revision. If it reads 8 and
                        // this lane has 10, the exchange writes 10. If another lane has put 12
                        // there first, the exchange fails, seen becomes 12 and the loop ends
                        // without lowering it.
                        for (long long seen = acked[i]; seen < rev;)
                            if (acked[i].compare_exchange_weak(seen, rev)) break;
                    } else if (statusOf(r) != 409) {
                        fail(std::to_string(statusOf(r)) + " " + bodyOf(r));
                    }
                }
            });
    // Meanwhile a reader asks either instance and never sees a revision go back.
    std::thread reader([&] {
        std::mt19937 rng(99);
        LoopbackClient clients[] = {first->client(), second->client()};
        std::vector<long long> seen(kPlayers, 0);
        while (!done) {
            const int i = static_cast<int>(rng() % kPlayers);
            auto r = clients[rng() % 2].postForm("/vault/db/lognew3.php",
                                                 {{"Id", players[i].id}, {"SaveFile", ""}},
                                                 bearer(players[i].token));
            if (statusOf(r) != 200) {
                fail("fetch " + std::to_string(statusOf(r)));
                continue;
            }
            const long long rev = std::atoll(r->header("x-record-revision").c_str());
            if (rev < seen[i]) fail("revision went down from " + std::to_string(seen[i]));
            seen[i] = std::max(seen[i], rev);
        }
    });
    // The reader has to run as long as there are savers, so it is told to stop only after they
    // have all been joined.
    for (auto& t : savers) t.join();
    done = true;
    reader.join();
    EXPECT_EQ(failures.load(), 0) << firstError;

    for (int i = 0; i < kPlayers; ++i) {
        auto c = instances[i % 2]->client();
        auto r = c.postForm("/vault/db/lognew3.php", {{"Id", players[i].id}, {"SaveFile", ""}},
                            bearer(players[i].token));
        ASSERT_EQ(statusOf(r), 200);
        const long long stored = std::atoll(r->header("x-record-revision").c_str());
        // Equal, not merely at least: no server is killed here and unanswered requests are counted
        // as failures above, so the highest stored revision must also have been acknowledged.
        EXPECT_EQ(stored, acked[i].load()) << players[i].id;
        EXPECT_EQ(r->body, recordOf(players[i].id, stored));
    }
}

}  // namespace
}  // namespace caseroll::server::test
