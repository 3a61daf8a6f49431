#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/store_products.hpp"
#include "util/log.hpp"
#include "util/result.hpp"

namespace caseroll::server {

struct Settings {
    // The share of the body budget one account or one address may hold.
    std::uint64_t bodyShareBytes() const { return bodyShare ? bodyShare : bodyBudget / 8; }

    std::string bind = "127.0.0.1";
    std::uint16_t port = 8480;
    std::string db;        // a file path (SQLite) or a postgresql:// URL
    unsigned threads = 0;  // network threads; 0: up to four, one per core
    // Threads that wait on storage. A batch holds at most this many writes: fewer threads than
    // clients saving at once split them into commits one after another.
    unsigned storageThreads = 256;
    std::uint64_t bodyLimit = 32ull << 20;  // url-encoding a 10,000-item record can triple it
    std::uint32_t headerLimit = 16 << 10;
    // Every request body being read at once, together; beyond it new requests get 503.
    std::uint64_t bodyBudget = 512ull << 20;
    std::chrono::milliseconds headerTimeout{10'000};  // from a request's first byte
    // The most of the body budget one account or one client address may hold; 0: an eighth.
    std::uint64_t bodyShare = 0;
    // Bytes a second, after headerTimeout. A slow mobile uplink carries tens of kilobytes a
    // second; a trickle of a few kilobytes only holds a connection.
    std::uint64_t minBodyRate = 16 << 10;
    std::chrono::milliseconds readTimeout{30'000};  // longest pause in a body or a write
    std::chrono::milliseconds idleTimeout{60'000};
    std::size_t maxConnections = 1024;
    std::size_t maxConnectionsPerAddress = 64;
    std::size_t maxRequestsPerAccount = 16;  // being read or handled at once
    std::int64_t newestVersion = 0;
    std::map<std::string, std::string> promo;  // "Promo" slot text -> its current code
    LogLevel logLevel = LogLevel::Info;
    unsigned logRequestsPerSecond = 20;  // request lines beyond it are summed up; 0: all
    std::chrono::seconds sessionTtl{std::chrono::hours(24 * 30)};
    std::size_t sessionsPerAccount = 4;  // a sign-in ends the account's older sessions beyond it
    std::size_t pgPool = 4;
    std::vector<StoreProduct> products = defaultProducts();
    // The key that signs store receipts; read from store-secret-file, never logged.
    std::string storeSecret;
};

// Without a configured key the receipts of this run are signed with a random one, so they
// stop verifying when the server restarts; the warning says so.
Status ensureStoreSecret(Settings& s, Logger& log);

// One "key = value" setting, as written in a config file or as --key value on the command line.
Status applySetting(Settings& s, std::string_view key, std::string_view value);

// Config file text: one setting a line, '#' starts a comment line, blank lines are skipped.
Status applyConfigText(Settings& s, std::string_view text);

// --config FILE is read first, then every other flag overrides it. --help sets `help`.
struct CommandLine {
    Settings settings;
    bool help = false;
};
Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

}  // namespace caseroll::server
