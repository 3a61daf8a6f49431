#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "menu/main_menu.hpp"
#include "state/pref_keys.hpp"
#include "support/backend_test.hpp"
#include "support/play.hpp"
#include "support/seeded_account.hpp"

namespace caseroll::test {
namespace {

using namespace std::chrono_literals;
using server::test::Backend;
using server::test::TestServer;

// The server on a clock the test moves; the game's own clock never enters the pass test.
class TwelveHourPass : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !server::test::testPostgresUrl())
            GTEST_SKIP() << "CASEROLL_TEST_PG is not set";
        server_ = TestServer::start(GetParam(), {}, [this] {
            return std::chrono::system_clock::time_point(
                std::chrono::system_clock::duration(now_.load()));
        });
        ASSERT_TRUE(server_);
    }
    void setServerTime(std::chrono::system_clock::duration sinceStart) {
        now_ = (start_ + sinceStart).time_since_epoch().count();
    }
    // The case list marks the pass in place of the prices (flags of their own: the list
    // need not be on screen).
    static bool passMarked(LiveGame& g) {
        const auto own = [&](const char* name) { return g->scene().findByName(name)->shown(); };
        return own("passmark") && !own("caseprice1");
    }

    const std::chrono::system_clock::time_point start_ =
        std::chrono::sys_days(std::chrono::year_month_day(
            std::chrono::year(2026), std::chrono::month(3), std::chrono::day(14))) +
        9h + 30min;
    std::atomic<std::chrono::system_clock::rep> now_{start_.time_since_epoch().count()};
    std::unique_ptr<TestServer> server_;
};

TEST_P(TwelveHourPass, HoldsAtElevenHoursFiftyNineAndEndsAtTwelveHoursOfServerTime) {
    SaveData record;
    record.money = 100;
    auto player = seededAccount(*server_, "e2e-device-credential-pass", record);
    ASSERT_TRUE(player);
    LiveGame g = launch(server_->port(), *player);
    ASSERT_TRUE(g.game);
    ASSERT_TRUE(g.signIn());

    // The purchase grant: the pass on, stamped with the server's time and saved.
    g.prefs->setInt(keys::Free, 1);
    g->slot<MainMenu>().get()->startRoutine("CheckOnline");
    ASSERT_TRUE(g.settle());
    ASSERT_FALSE(g.prefs->getString(keys::BuyMoment).empty());
    EXPECT_TRUE(passMarked(g));

    // Every save tests the pass against the server's clock.
    setServerTime(11h + 59min);
    openCase(g, 1, true);
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.prefs->getInt(keys::Free), 1) << "11 h 59 min: the pass holds";
    EXPECT_EQ(g.prefs->getInt(keys::Coins), 100) << "the opening was free";
    EXPECT_TRUE(passMarked(g));

    setServerTime(12h);
    openCase(g, 2, true);
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(g.prefs->getInt(keys::Free), 0) << "12 h 0 min: the pass has ended";
    EXPECT_FALSE(passMarked(g));
    EXPECT_FALSE(g.shown("errorpan"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TwelveHourPass, server::test::allBackends(),
                         server::test::backendParamName);

}  // namespace
}  // namespace caseroll::test
