/*
 * Saves many players' records at once, with revisions arriving out of order, and checks that the
 * highest revision wins for each player. Every client has two connections that share its revisions
 * between them. A post may be stored or refused as out of date, and anything else is a failure.
 * Once all threads have ended, each record is fetched and compared with the last one sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "support/backend_test.hpp"

namespace caseroll::server::test {
namespace {

using ConcurrentSavesTest = BackendTest;

// Makes 100 threads and 10,000 posts in all.
constexpr int kClients = 50;
constexpr int kSaves = 200;
constexpr int kLanes = 2;   // connections per client, posting at the same time
constexpr int kWindow = 4;  // revisions shuffled within windows of this size

// Holds the owner and revision, so a record stored for the wrong player or from an older post
// differs from the expected text.
std::string recordOf(const std::string& id, int revision) {
    return R"({"owner":")" + id + R"(","revision":)" + std::to_string(revision) + R"(,"pad":")" +
           std::string(200, 'x') + "\"}";
}

// One lane's revisions: every kLanes-th of 1..kSaves, shuffled within small windows, so posts
// reach the server out of order both within a lane and across lanes.
std::vector<int> laneOrder(int lane, std::mt19937& rng) {
    std::vector<int> revs;
    // Lane 0 takes 1, 3, 5 up to 199 and lane 1 takes 2, 4, 6 up to 200, so no revision is posted
    // twice.
    for (int r = 1 + lane; r <= kSaves; r += kLanes) revs.push_back(r);
    // Lane 0's first window reorders 1, 3, 5 and 7 among themselves. The end is capped at the
    // list's size in case the last window is short.
    for (std::size_t at = 0; at < revs.size(); at += kWindow)
        std::shuffle(revs.begin() + at, revs.begin() + std::min(revs.size(), at + kWindow), rng);
    return revs;
}

TEST_P(ConcurrentSavesTest, EveryClientEndsWithItsLastRecord) {
    std::vector<Player> players;
    for (int i = 0; i < kClients; ++i) {
        auto p = server().newPlayer();
        ASSERT_TRUE(p);
        players.push_back(*p);
    }

    std::atomic<int> failures{0}, saved{0}, stale{0};
    std::mutex errorMutex;
    std::string firstError;
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        for (int lane = 0; lane < kLanes; ++lane) {
            threads.emplace_back([&, i, lane] {
                // A fixed seed for each lane repeats the same order and pauses on every run,
                // though thread timing still varies.
                std::mt19937 rng(static_cast<unsigned>(i * 31 + lane));
                std::uniform_int_distribution<int> pause(0, 300);
                LoopbackClient c = server().client();
                for (int rev : laneOrder(lane, rng)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
                    auto r =
                        c.postForm("/vault/db/getdata5.php",
                                   saveFields(players[i].id, recordOf(players[i].id, rev), rev),
                                   saveHeaders(players[i].token, rev));
                    // A 409 counts as stale only if the server names a higher revision than the
                    // one posted, as when 5 arrives after 7. A missing header parses as 0 and so
                    // counts as a failure.
                    if (statusOf(r) == 200) {
                        ++saved;
                    } else if (statusOf(r) == 409 &&
                               std::strtoll(r->header("x-record-revision").c_str(), nullptr, 10) >
                                   rev) {
                        ++stale;
                    } else {
                        ++failures;
                        std::lock_guard lock(errorMutex);
                        if (firstError.empty())
                            firstError = std::to_string(statusOf(r)) + " " + bodyOf(r);
                    }
                }
            });
        }
    }
    // The joins must come first, since firstError is read below without its lock.
    for (auto& t : threads) t.join();

    EXPECT_EQ(failures.load(), 0) << firstError;
    EXPECT_EQ(saved + stale, kClients * kSaves);
    // Each client's first post to arrive has no newer revision before it, so at least one is
    // stored for each.
    EXPECT_GE(saved.load(), kClients);
    auto c = server().client();
    for (const Player& p : players) {
        auto r =
            c.postForm("/vault/db/lognew3.php", {{"Id", p.id}, {"SaveFile", ""}}, bearer(p.token));
        ASSERT_EQ(statusOf(r), 200);
        // Nothing is higher than 200, so that revision cannot be refused as stale and must be the
        // one left.
        EXPECT_EQ(r->header("x-record-revision"), std::to_string(kSaves));
        EXPECT_EQ(r->body, recordOf(p.id, kSaves));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentSavesTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
