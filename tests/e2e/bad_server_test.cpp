#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "net/record_sync.hpp"
#include "online/record_screen.hpp"
#include "support/bad_server.hpp"
#include "support/live_game.hpp"

namespace caseroll::test {
namespace {

// The address sanitizer keeps freed blocks in quarantine, so a growing answer's earlier
// buffers still count: memory is bounded there too, but not by the plain build's figure.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMostMoreKb = 1024 << 10;
#else
constexpr long kMostMoreKb = 200 << 10;
#endif

// The game signed in against a server that floods, drips or says nothing: the error panel says
// which limit ended the record's fetch, memory stays bounded, and no save goes out over a
// record never seen. Time is bounded only by the loop's own generous cap; the figures are
// printed, not asserted.
TEST(BadServerGame, TheErrorPanelNamesTheLimitAndMemoryStaysBounded) {
    const struct {
        const char* what;
        Answer answer;
        const char* says;
    } cases[] = {
        {"4 GB said up front", Answer::HugeLength, "the answer was larger than 40 MB"},
        {"4 GB without a length", Answer::HugeStream, "the answer was larger than 40 MB"},
        {"1 byte a second", Answer::Drip, "the answer stalled: under 1024 bytes a second for 15 s"},
        {"never", Answer::Never, "the answer stalled: under 1024 bytes a second for 15 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BadServer bad(c.answer);
        LiveGame g = launch(bad.port(), server::test::Player{"g0000000000000bad", "Player", "t"});
        ASSERT_TRUE(g.game);
        const long before = residentKb();
        long peak = before;
        double longestFrame = 0;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(g.press("podklbut").ok());
        const DBManager& db = *g->slot<DBManager>().get();
        while (!g.shown("errorpan") &&
               std::chrono::steady_clock::now() - start < std::chrono::minutes(5)) {
            const auto t0 = std::chrono::steady_clock::now();
            g->frame(0.01f);
            longestFrame = std::max(longestFrame, std::chrono::duration<double, std::milli>(
                                                      std::chrono::steady_clock::now() - t0)
                                                      .count());
            peak = std::max(peak, residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(g.shown("errorpan")) << "no error within five minutes";
        EXPECT_NE(db.errorreason.text().find(c.says), std::string::npos) << db.errorreason.text();
        EXPECT_FALSE(recordSync(*g.game).accountLoaded())
            << "nothing is saved over a record never seen";
        EXPECT_EQ(g.http->sentTo("/vault/db/getdata5.php"), 0u);
        EXPECT_LT(peak - before, kMostMoreKb) << "kB held while the answer came";
        std::cout << "[ figures  ] " << c.what << ": error after " << seconds
                  << " s, longest frame " << longestFrame << " ms, " << (peak - before) / 1024
                  << " MB more at the peak\n";
    }
}

}  // namespace
}  // namespace caseroll::test
