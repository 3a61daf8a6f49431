/*
 * Turns the command line and config files into a Settings. parseCommandLine collects the flags,
 * then applies the config files first and the other flags after them, so a flag wins over a file
 * wherever it stands. Both routes end in applySetting, which knows the keys and checks the values,
 * so a setting has the same name and rules in a file and as a flag. The first error stops the work
 * and is returned as text. ensureStoreSecret then supplies a signing key when none was loaded.
 */
#include "config/settings.hpp"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "config/promo_slots.hpp"
#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

// The \r is dropped at the end only, where a line of a CRLF file carries it once split at \n. The
// result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes plain decimal digits, with a minus for signed types: from_chars skips no spaces and
// accepts no plus sign. "80x" stops before the x, so end is not the end of the text and the value
// is refused; an empty text, or a number too large for T, is refused through ec. Both bounds are
// inclusive. out is written only on success, so a bad value leaves the setting as it was.
template <class T>
Status parseNumber(std::string_view key, std::string_view text, T lo, T hi, T& out) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi)
        return Error{"setting " + std::string(key) + ": expected a whole number from " +
                     std::to_string(lo) + " to " + std::to_string(hi)};
    out = v;
    return success();
}

// Bytes, with an optional K, M or G suffix (powers of 1024).
Status parseBytes(std::string_view key, std::string_view text, std::uint64_t& out) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K':
            case 'k':
                unit = 1ull << 10;
                break;
            case 'M':
            case 'm':
                unit = 1ull << 20;
                break;
            case 'G':
            case 'g':
                unit = 1ull << 30;
                break;
            default:
                break;
        }
        // A lone "K" becomes an empty text here, which parseNumber refuses.
        if (unit != 1) text.remove_suffix(1);
    }
    std::uint64_t n = 0;
    // Dividing the bound by the unit keeps n * unit at or below 2^40, so the product cannot
    // overflow. For "32M" the bound is 2^20, n is 32 and out becomes 33554432. Zero is refused.
    if (auto st = parseNumber<std::uint64_t>(key, text, 1, (1ull << 40) / unit, n); !st) return st;
    out = n * unit;
    return success();
}

// The range is 1 millisecond to one day, so 0 cannot be used to switch a timeout off.
Status parseMillis(std::string_view key, std::string_view text, std::chrono::milliseconds& out) {
    std::int64_t n = 0;
    if (auto st = parseNumber<std::int64_t>(key, text, 1, 86'400'000, n); !st) return st;
    out = std::chrono::milliseconds(n);
    return success();
}

}  // namespace

// Finds the setting by its exact key, or by prefix for promo., product. and grant., where the rest
// of the key names the slot or product. Only the value is trimmed here, so the key must arrive
// without spaces around it.
Status applySetting(Settings& s, std::string_view key, std::string_view value) {
    value = trim(value);
    if (key == "bind") {
        if (value.empty()) return Error{"setting bind: expected an address"};
        s.bind = value;
        return success();
    }
    if (key == "port") return parseNumber<std::uint16_t>(key, value, 0, 65535, s.port);
    if (key == "db") {
        if (value.empty()) return Error{"setting db: expected a file path or a postgresql:// URL"};
        s.db = value;
        return success();
    }
    if (key == "threads") return parseNumber<unsigned>(key, value, 0, 1024, s.threads);
    if (key == "storage-threads")
        return parseNumber<unsigned>(key, value, 1, 1024, s.storageThreads);
    if (key == "body-budget") return parseBytes(key, value, s.bodyBudget);
    if (key == "body-share") return parseBytes(key, value, s.bodyShare);
    if (key == "max-requests-per-account")
        return parseNumber<std::size_t>(key, value, 1, 1'000'000, s.maxRequestsPerAccount);
    if (key == "header-timeout-ms") return parseMillis(key, value, s.headerTimeout);
    if (key == "min-body-rate") return parseBytes(key, value, s.minBodyRate);
    if (key == "max-connections-per-address")
        return parseNumber<std::size_t>(key, value, 1, 1'000'000, s.maxConnectionsPerAddress);
    if (key == "log-requests-per-second")
        return parseNumber<unsigned>(key, value, 0, 1'000'000, s.logRequestsPerSecond);
    if (key == "sessions-per-account")
        return parseNumber<std::size_t>(key, value, 1, 1000, s.sessionsPerAccount);
    if (key == "body-limit") return parseBytes(key, value, s.bodyLimit);
    if (key == "header-limit") {
        // Parsed in 64 bits and checked before the cast: 4G is 2^32, which would become 0 in 32
        // bits.
        std::uint64_t n = 0;
        if (auto st = parseBytes(key, value, n); !st) return st;
        if (n < 1024 || n > (1u << 20)) return Error{"setting header-limit: 1K to 1M"};
        s.headerLimit = static_cast<std::uint32_t>(n);
        return success();
    }
    if (key == "read-timeout-ms") return parseMillis(key, value, s.readTimeout);
    if (key == "idle-timeout-ms") return parseMillis(key, value, s.idleTimeout);
    if (key == "max-connections")
        return parseNumber<std::size_t>(key, value, 1, 1'000'000, s.maxConnections);
    if (key == "newest-version")
        return parseNumber<std::int64_t>(key, value, 0, std::numeric_limits<std::int64_t>::max(),
                                         s.newestVersion);
    if (key == "log-level") {
        const auto level = parseLogLevel(value);
        if (!level) return Error{"setting log-level: debug, info, warn, error or off"};
        s.logLevel = *level;
        return success();
    }
    if (key == "session-ttl-hours") {
        // The upper bound is 87600 hours, ten years of 365 days.
        std::int64_t h = 0;
        if (auto st = parseNumber<std::int64_t>(key, value, 1, 24 * 3650, h); !st) return st;
        s.sessionTtl = std::chrono::hours(h);
        return success();
    }
    if (key == "pg-pool") return parseNumber<std::size_t>(key, value, 1, 256, s.pgPool);
    if (key.starts_with("promo.")) {
        const std::string_view slot = key.substr(6);
        // promoCode turns away slots outside the same list, so a code stored under another name
        // could never be served.
        if (!isPromoSlot(slot))
            return Error{"setting " + std::string(key) + ": not one of the game's promotion slots"};
        s.promo[std::string(slot)] = value;
        return success();
    }
    // Product and grant settings work on the same list, so their order matters; they are applied
    // in the order they are given.
    if (key.starts_with("product.")) return applyProductSetting(s.products, key.substr(8), value);
    if (key.starts_with("grant.")) return applyGrantSetting(s.products, key.substr(6), value);
    if (key == "store-secret-file") {
        std::ifstream in{std::string(value), std::ios::binary};
        std::stringstream text;
        if (in) text << in.rdbuf();
        std::string secret = text.str();
        // Line ends at the end of the file are not part of the key, so a key saved with or without
        // a final newline signs alike. The length is checked after this cut: 16 characters and a
        // newline pass, 15 and a newline do not.
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
            secret.pop_back();
        // The message names the file only: the key itself never appears in an error.
        if (!in || secret.size() < 16)
            return Error{"setting store-secret-file: " + std::string(value) +
                         " must be readable and hold at least 16 bytes"};
        s.storeSecret = std::move(secret);
        return success();
    }
    return Error{"unknown setting " + std::string(key)};
}

// Settings applied before a bad line stay in s, so on an error the caller should discard it, as
// parseCommandLine does by returning only the error.
Status applyConfigText(Settings& s, std::string_view text) {
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // Without a newline, substr(0, nl) has already taken the whole rest, so a last line that
        // lacks one is read too and the loop ends.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNo;
        // A # starts a comment only at the head of a line; further on it belongs to the value.
        if (line.empty() || line.front() == '#') continue;
        // The first = splits the line, so "promo.4 = A=B" sets the code "A=B".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return Error{"config line " + std::to_string(lineNo) + ": expected key = value"};
        if (auto st = applySetting(s, trim(line.substr(0, eq)), line.substr(eq + 1)); !st)
            return Error{"config line " + std::to_string(lineNo) + ": " + st.error()};
    }
    return success();
}

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    // Split "--key=value" and "--key value" into pairs first, so --config can go anywhere.
    std::vector<std::pair<std::string, std::string>> flags;
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        // Help does not end the loop: the remaining arguments are still checked, and a bad one is
        // still an error.
        if (a == "--help" || a == "-h") {
            cl.help = true;
            continue;
        }
        if (!a.starts_with("--") || a.size() == 2) return Error{"unexpected argument " + args[i]};
        a.remove_prefix(2);
        const std::size_t eq = a.find('=');
        // This form also allows an empty value, as in "--promo.4=", and further = signs stay in
        // the value.
        if (eq != std::string_view::npos) {
            flags.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like; ++i keeps the loop
            // from reading it again as a flag.
            flags.emplace_back(a, args[++i]);
        } else {
            return Error{"flag --" + std::string(a) + " needs a value"};
        }
    }
    // Several config files are read in the order given, so a later one overrides an earlier one. A
    // file cannot name another: applySetting has no "config" key and reports it as unknown.
    for (const auto& [key, value] : flags) {
        if (key != "config") continue;
        std::ifstream in(value, std::ios::binary);
        if (!in) return Error{"cannot read config file " + value};
        std::stringstream text;
        text << in.rdbuf();
        if (auto st = applyConfigText(cl.settings, text.str()); !st)
            return Error{value + ": " + st.error()};
    }
    for (const auto& [key, value] : flags) {
        if (key == "config") continue;
        if (key == "promo") {
            // --promo SLOT=CODE is the short form of --promo.SLOT CODE.
            const std::size_t eq = value.find('=');
            // "4=AB=C" splits at the first =, into slot "4" and code "AB=C".
            if (eq == std::string::npos) return Error{"flag --promo expects SLOT=CODE"};
            if (auto st =
                    applySetting(cl.settings, "promo." + value.substr(0, eq), value.substr(eq + 1));
                !st)
                return Error{st.error()};
            continue;
        }
        if (auto st = applySetting(cl.settings, key, value); !st) return Error{st.error()};
    }
    // Checked only now because db may come from a config file. With help set it may stay empty, so
    // the usage can be asked for without a database.
    if (!cl.help && cl.settings.db.empty())
        return Error{"--db is required (a file path or a postgresql:// URL)"};
    return cl;
}

// Keeps a key that is already set. A generated key lives only in s, so receipts signed with it
// stop verifying after a restart; storeOrders then signs the unconsumed orders again with the new
// key.
Status ensureStoreSecret(Settings& s, Logger& log) {
    if (!s.storeSecret.empty()) return success();
    auto key = randomHex(32);
    if (!key) return Error{key.error()};
    s.storeSecret = std::move(key.value());
    log.message(LogLevel::Warn, "store",
                "no store-secret-file: receipts are signed with a key of this run only");
    return success();
}

// The keys, ranges and defaults in this text are written by hand, so a change in applySetting or
// in the defaults of Settings has to be repeated here.
std::string usageText() {
    return R"(usage: caseroll-server --db PATH_OR_URL [--port P] [--config FILE] [settings...]

  --db PATH|URL          a file path: SQLite; a postgresql:// URL: PostgreSQL
  --port P               0 picks a free port (default 8480)
  --bind ADDR            listening address (default 127.0.0.1)
  --config FILE          "key = value" lines with the settings below; flags override it
  --threads N            network threads (default: one per core, at most 4)
  --storage-threads N    threads that run storage work; concurrent writes commit together,
                         at most this many in one commit (default 256)
  --body-limit BYTES     largest record request body, K/M/G suffixes allowed (default 32M);
                         other endpoints take a few kilobytes
  --body-budget BYTES    all request bodies being read at once, counted as their bytes
                         arrive; beyond it 503 (default 512M)
  --body-share BYTES     the most of the budget one account or one client address holds;
                         beyond it 503 (default: an eighth of the budget; keep it above
                         --body-limit, and raise it behind a reverse proxy)
  --max-requests-per-account N
                         requests of one account being read or handled at once; beyond it
                         503 (default 16)
  --header-limit BYTES   largest request header (default 16K)
  --header-timeout-ms MS time to send a request's headers (default 10000)
  --min-body-rate BYTES  slowest body upload kept, per second, after the header time
                         (default 16K)
  --read-timeout-ms MS   longest pause while a body is read or an answer written (default 30000)
  --idle-timeout-ms MS   time a kept-alive connection may wait for its next request (default 60000)
  --max-connections N    open connections at once; beyond it 503 (default 1024)
  --max-connections-per-address N
                         open connections from one client address (default 64; raise it
                         behind a reverse proxy, where every client has the proxy's address)
  --newest-version N     what version4.php answers (default 0)
  --promo SLOT=CODE      the code of one promotion slot (also --promo.SLOT CODE)
  --session-ttl-hours H  how long a sign-in token stays valid (default 720)
  --sessions-per-account N
                         sessions one account keeps; a sign-in ends the oldest beyond it
                         (default 4; 1: a new sign-in ends every older one)
  --pg-pool N            PostgreSQL connections (default 4)
  --log-level LEVEL      debug, info, warn, error or off (default info)
  --store-secret-file F  the key that signs store receipts (at least 16 bytes; keep it private)
  --product.ID "PRICE CURRENCY [unavailable]"
                         a product of the store stand-in, e.g. --product.ads "1.99 USD"
  --grant.ID "[coins N] [item NAME] [no-ads] [pass]"
                         what a purchase of the product grants ("nothing" for nothing; the
                         pass comes alone); the receipt check answers it and the save's
                         ledger row keeps it. Defaults: 100000, 500000, 1000000: those
                         coins; 2000000: coins 1500000 no-ads; ads: no-ads; twvh: pass;
                         bundle: coins 15000 item anvil_maul_carnation_engine. A product
                         added with --product.ID grants nothing until its --grant.ID
                         follows it.
  --log-requests-per-second N
                         request lines written each second; the rest are counted in a
                         summary line (default 20; 0: every request). Errors always log.
)";
}

}  // namespace caseroll::server
