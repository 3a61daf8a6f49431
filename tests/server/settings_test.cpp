/*
 * Checks how command line flags and a config file become a Settings object, and which inputs are
 * refused. The parse() helper runs the whole command line path, and its result has to be tested
 * before the settings are read, because a refusal carries an error text in their place. The last
 * case applies config text straight to a default Settings to look at the error for one bad line.
 * No server is started, and the one file written lies in a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config/settings.hpp"
#include "support/temp_dir.hpp"

namespace caseroll::server::test {
namespace {

Result<CommandLine> parse(std::vector<std::string> args) {
    return parseCommandLine(args);
}

TEST(SettingsTest, FlagsSetEverySetting) {
    // Both spellings of a flag are mixed on purpose: --port=0 carries its value after the equals
    // sign, the others in the next argument. A promo slot may stand in the value (015=ZERO) or in
    // the key (--promo.4), and both must end up in the same map.
    auto cl = parse({"--db",     "x.db",
                     "--port=0", "--bind",
                     "0.0.0.0",  "--threads",
                     "3",        "--body-limit",
                     "8M",       "--header-limit",
                     "32K",      "--read-timeout-ms",
                     "1500",     "--idle-timeout-ms",
                     "2500",     "--max-connections",
                     "7",        "--newest-version",
                     "25",       "--promo",
                     "015=ZERO", "--promo.4",
                     "FOUR",     "--log-level",
                     "warn",     "--session-ttl-hours",
                     "2",        "--pg-pool",
                     "9",        "--storage-threads",
                     "12",       "--body-budget",
                     "64M",      "--header-timeout-ms",
                     "700",      "--min-body-rate",
                     "2K",       "--max-connections-per-address",
                     "5",        "--log-requests-per-second",
                     "0",        "--sessions-per-account",
                     "1",        "--body-share",
                     "3M",       "--max-requests-per-account",
                     "6",        "--grant.ads",
                     "coins 9"});
    ASSERT_TRUE(cl) << cl.error();
    const Settings& s = cl->settings;
    EXPECT_EQ(s.db, "x.db");
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.bind, "0.0.0.0");
    EXPECT_EQ(s.threads, 3u);
    // K and M are binary multiples: 8M is 8 << 20 = 8388608 bytes and 32K is 32 << 10 = 32768.
    EXPECT_EQ(s.bodyLimit, 8u << 20);
    EXPECT_EQ(s.headerLimit, 32u << 10);
    EXPECT_EQ(s.readTimeout.count(), 1500);
    EXPECT_EQ(s.idleTimeout.count(), 2500);
    EXPECT_EQ(s.maxConnections, 7u);
    EXPECT_EQ(s.newestVersion, 25);
    // Slots are string keys, so "015" keeps its leading zero.
    EXPECT_EQ(s.promo, (std::map<std::string, std::string>{{"015", "ZERO"}, {"4", "FOUR"}}));
    EXPECT_EQ(s.logLevel, LogLevel::Warn);
    EXPECT_EQ(s.sessionTtl, std::chrono::hours(2));
    EXPECT_EQ(s.pgPool, 9u);
    EXPECT_EQ(s.storageThreads, 12u);
    EXPECT_EQ(s.bodyBudget, 64u << 20);
    EXPECT_EQ(s.headerTimeout.count(), 700);
    EXPECT_EQ(s.minBodyRate, 2u << 10);
    EXPECT_EQ(s.maxConnectionsPerAddress, 5u);
    EXPECT_EQ(s.logRequestsPerSecond, 0u);
    EXPECT_EQ(s.sessionsPerAccount, 1u);
    EXPECT_EQ(s.bodyShareBytes(), 3u << 20);
    EXPECT_EQ(s.maxRequestsPerAccount, 6u);
    EXPECT_EQ(findProduct(s.products, "ads")->grant, (ProductGrant{9, "", false, false}));
    // With no share set, one is derived as an eighth of the body budget; the 3M above shows a
    // given share taking its place.
    EXPECT_EQ(Settings{}.bodyShareBytes(), Settings{}.bodyBudget / 8);
}

TEST(SettingsTest, ConfigFileIsReadAndFlagsOverrideIt) {
    TempDir dir;
    const auto path = dir.path() / "server.conf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before parse() opens it. The promo value ends in two spaces that must be trimmed, while
    // the space inside it stays.
    std::ofstream(path) << "# the local server\n"
                           "db = from-file.db\n"
                           "port = 9000\n"
                           "newest-version = 12\n"
                           "\n"
                           "promo.24 = TWENTY FOUR  \n";
    auto cl = parse({"--config", path.string(), "--port", "9001"});
    ASSERT_TRUE(cl) << cl.error();
    EXPECT_EQ(cl->settings.db, "from-file.db");
    EXPECT_EQ(cl->settings.port, 9001);
    EXPECT_EQ(cl->settings.newestVersion, 12);
    EXPECT_EQ(cl->settings.promo.at("24"), "TWENTY FOUR");
}

TEST(SettingsTest, BadSettingsAreRefused) {
    // Each list holds a single fault. Those that test something other than --db itself also pass a
    // valid --db, so a missing database cannot be what refuses them.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "1"},                                // no --db
        {"--db", "x.db", "--port", "70000"},            // port out of range
        {"--db", "x.db", "--body-limit", "lots"},       // not a size
        {"--db", "x.db", "--promo", "1=CODE"},          // not one of the game's slots
        {"--db", "x.db", "--promo", "CODE"},            // no slot
        {"--db", "x.db", "--colour", "blue"},           // unknown setting
        {"--db", "x.db", "--log-level", "loud"},        // unknown level
        {"--db", "x.db", "--config", "/no/such/file"},  // unreadable config
        {"--db", "x.db", "stray"},                      // not a flag
        {"--db"},                                       // flag without a value
    };
    for (const auto& args : cases) {
        auto cl = parse(args);
        EXPECT_FALSE(cl) << testing::PrintToString(args);
    }
}

TEST(SettingsTest, ConfigLineErrorsNameTheLine) {
    Settings s;
    auto st = applyConfigText(s, "port = 1\nnot a setting line\n");
    ASSERT_FALSE(st);
    EXPECT_NE(st.error().find("line 2"), std::string::npos) << st.error();
}

}  // namespace
}  // namespace caseroll::server::test
