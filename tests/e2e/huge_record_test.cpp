#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "state/player_state.hpp"
#include "state/save_data.hpp"
#include "support/backend_test.hpp"
#include "support/bad_server.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

using server::test::BackendTest;

// The address sanitizer keeps freed blocks in quarantine, so the figure only holds in the
// plain build; the sanitizer build still checks that the record loads whole.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostMoreKb = 2048 << 10;
#else
constexpr long kMostMoreKb = 200 << 10;
#endif

constexpr std::size_t kItems = 100'000;

// A server that hands back a record of 100,000 items: the game loads every one, shows the
// inventory's first page, and holds a bounded amount of memory while doing so. Frame times
// are printed, not asserted.
class HugeRecord : public BackendTest {};

TEST_P(HugeRecord, ARecordOf100000ItemsLoadsWholeWithMemoryBounded) {
    const GameData& data = *realData();
    SaveData record;
    record.money = 5000;
    record.rank = 3;
    record.shopList.reserve(kItems);
    for (std::size_t i = 0; i < kItems; ++i) {
        const Knifes& k = data.catalogue[i % data.catalogue.size()];
        record.shopList.emplace_back(k.SpriteName, 0, k.type, k.weapName, 100 + int(i % 900),
                                     i % 7 == 0);
    }
    record.weaps = static_cast<int>(kItems);
    auto player = seededAccount(server(), "e2e-device-credential-huge-record", record);
    ASSERT_TRUE(player);

    LiveGame g = launch(server().port(), *player);
    ASSERT_TRUE(g.game);
    const long before = residentKb();
    long peak = before;
    double longestFrame = 0;
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            g->frame(0.02f);
            longestFrame = std::max(longestFrame, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - t0)
                                                      .count());
            peak = std::max(peak, residentKb());
        }
    };
    ASSERT_TRUE(g.press("podklbut").ok());
    // Frames of our own until the record is in, so the one that applies it is timed.
    const auto start = std::chrono::steady_clock::now();
    while (playerState(*g.game).items().all().size() < kItems &&
           std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) {
        step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    step(30);
    ASSERT_TRUE(g.settle());
    EXPECT_FALSE(g.shown("errorpan"));
    ASSERT_TRUE(g.press("invtab").ok());
    step(30);

    const Progress loaded = progressOf(g);
    EXPECT_EQ(loaded.items.size(), kItems) << "every item of the record is owned";
    EXPECT_EQ(loaded.coins, 5000);
    EXPECT_LT(peak - before, kMostMoreKb) << "kB held while the record loaded";
    std::cout << "[ figures  ] 100,000 items: longest frame " << longestFrame << " ms, "
              << (peak - before) / 1024 << " MB more at the peak\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, HugeRecord, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
