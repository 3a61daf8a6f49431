// Record saves (getdata5.php) against the real server over loopback: 8, 64 and 256 client
// threads, each its own account, posting records of 1 KB, 100 KB and 1 MB back to back.
// Reports saves per second and the latency percentiles of the saves answered 200; every
// other answer is counted as failed and printed. In the same run, raw SQLite commits
// on the same disk (the same table and record sizes, one connection, one commit a save) give
// the rate the server's group commit is measured against; the ratios are printed at the end.
// PostgreSQL runs when CASEROLL_TEST_PG (or CASEROLL_BENCH_PG) holds a connection URL.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/router.hpp"
#include "client/loopback_client.hpp"
#include "config/settings.hpp"
#include "http/server.hpp"
#include "store/open_store.hpp"
#include "support/pg_schema.hpp"
#include "support/temp_dir.hpp"
#include "util/log.hpp"

namespace {

using namespace caseroll::server;
using Clock = std::chrono::steady_clock;

// The deadline is checked before a request or commit starts, so the last one may finish a little
// after the three seconds; the rates divide by the time really taken, not by this figure.
constexpr auto kRunFor = std::chrono::seconds(3);

// Saves per second by benchmark name, for the ratios printed after the run.
using Rates = std::map<std::string, double>;

// CASEROLL_BENCH_PG wins when both are set, and a variable set to an empty string counts as not
// set.
std::optional<std::string> postgresUrl() {
    for (const char* name : {"CASEROLL_BENCH_PG", "CASEROLL_TEST_PG"})
        if (const char* v = std::getenv(name); v && *v) return std::string(v);
    return std::nullopt;
}

// The server as main() wires it, on a free port, with fresh storage of its own.
class BenchServer {
public:
    // Builds the parts in the order they depend on each other: settings, log, store, router, then
    // the HTTP server. On failure it fills `error` and returns null, and the destructor then runs
    // on a half-built object. With `postgres` true, postgresUrl() must hold a value, because it is
    // dereferenced here; main() registers those runs only when it does.
    static std::unique_ptr<BenchServer> start(bool postgres, std::string& error) {
        std::unique_ptr<BenchServer> s(new BenchServer());
        // Port 0 lets the system pick a free port; the number it picked comes back from start()
        // and is what port() returns.
        s->settings_.port = 0;
        // The load generator's clients all come from 127.0.0.1, as behind a reverse proxy.
        s->settings_.maxConnectionsPerAddress = 1024;
        s->settings_.bodyShare = s->settings_.bodyBudget;
        if (postgres) {
            s->schema_ = std::make_unique<test::PgSchema>(*postgresUrl());
            if (!s->schema_->ok()) {
                error = "cannot make a schema in the PostgreSQL database";
                return nullptr;
            }
            s->settings_.db = s->schema_->url();
        } else {
            s->settings_.db = (s->dir_.path() / "records.db").string();
        }
        s->logFile_ = std::fopen("/dev/null", "w");
        s->log_ = std::make_unique<Logger>(s->logFile_, s->settings_.logLevel);
        auto store = openStore(s->settings_);
        if (!store) {
            error = store.error();
            return nullptr;
        }
        s->store_ = std::move(store.value());
        // The router and the HTTP server are handed the store, settings and log that this object
        // owns. The object lives on the heap, so returning the unique_ptr does not move them.
        s->router_ = std::make_unique<Router>(ApiContext{*s->store_, s->settings_, *s->log_});
        s->http_ = std::make_unique<HttpServer>(s->settings_, *s->router_, *s->log_);
        auto port = s->http_->start();
        if (!port) {
            error = port.error();
            return nullptr;
        }
        s->port_ = port.value();
        return s;
    }
    // Tears down in the reverse order of start(): the HTTP server goes before the router it was
    // given, and the router before the store.
    ~BenchServer() {
        http_.reset();
        router_.reset();
        store_.reset();
        // Still null when start() gave up on the schema before opening the log.
        if (logFile_) std::fclose(logFile_);
    }
    std::uint16_t port() const { return port_; }

private:
    BenchServer() = default;
    // Members are destroyed from last to first, so the directory and the schema, declared ahead of
    // the store, outlast the database opened in them.
    test::TempDir dir_;
    std::unique_ptr<test::PgSchema> schema_;
    Settings settings_;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<Logger> log_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpServer> http_;
    std::uint16_t port_ = 0;
};

// One signed-in client: the id goes in the form fields, the token in the Authorization header.
struct Account {
    std::string id, token;
};

// Takes two requests: a sign-in that yields the id and token, then a registration of that id with
// an empty save file. Each `n` makes a different credential, so clients numbered 0 to 255 ask for
// separate accounts. Any answer but 200 gives nullopt.
std::optional<Account> newAccount(LoopbackClient& c, int n) {
    auto r = c.request(
        "POST", "/services/signin",
        nlohmann::json{{"credential", "bench-device-credential-" + std::to_string(n)}}.dump(), {},
        "application/json");
    if (!r || r->status != 200) return std::nullopt;
    // The false turns exceptions off, so a body that is not JSON comes back as a discarded value.
    auto j = nlohmann::json::parse(r->body, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    Account a{j.value("id", ""), j.value("token", "")};
    auto reg = c.postForm("/vault/db/regcase3.php", {{"Id", a.id}, {"SaveFile", ""}},
                          {{"Authorization", "Bearer " + a.token}});
    if (!reg || reg->status != 200) return std::nullopt;
    return a;
}

// A record of about `size` bytes built from item entries, so its url-encoding grows as a real
// record's does.
std::string recordOf(std::size_t size) {
    // For 1024 bytes: the opening is 13 bytes and an entry 151, so six entries reach 919, where
    // the loop stops because 919 + 200 is not below 1024. The ending adds 60, making 979, and 45
    // spaces fill the rest.
    std::string r = "{\"shopList\":[";
    for (int i = 0; r.size() + 200 < size; ++i)
        r += "{\"knifeID\":" + std::to_string(i % 34) +
             ",\"SpriteName\":\"tack_pistol_tarpaper\",\"knifePrice\":120,\"bought\":false,"
             "\"stattrack\":true,\"type\":\"simple\",\"weapName\":\"Tack Pistol | Tarpaper\"},";
    // Each entry ends in a comma, so an empty object closes the list to keep the JSON valid.
    r += "{}],\"rank\":2,\"exp\":5,\"money\":1000,\"name\":\"\",\"timetwelve\":\"\"}";
    // The entries and ending can overshoot `size` by a few bytes; taking the larger length keeps
    // resize from cutting off the closing brace. Spaces after the JSON do not change its meaning.
    r.resize(std::max(r.size(), size), ' ');
    return r;
}

// Takes the value at rank p * (n - 1), rounded down: for 200 values and p = 0.99 that is 197.01,
// so index 197 in sorted order. nth_element reorders the caller's vector, which is harmless here
// as only the values matter. An empty vector gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// range(0) is the record size in bytes and range(1) the number of clients. The server starts and
// the accounts are made before the timed loop, so neither counts in the rate.
void saves(benchmark::State& state, bool postgres, Rates& rates, const std::string& name) {
    const int clients = static_cast<int>(state.range(1));
    std::string error;
    auto server = BenchServer::start(postgres, error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string record = recordOf(static_cast<std::size_t>(state.range(0)));
    std::vector<Account> accounts;
    {
        LoopbackClient c(server->port());
        for (int i = 0; i < clients; ++i) {
            auto a = newAccount(c, i);
            if (!a) {
                state.SkipWithError("sign-in failed");
                return;
            }
            accounts.push_back(*a);
        }
    }
    std::vector<double> latencies;  // milliseconds, of saves answered 200
    std::mutex latenciesLock;
    std::atomic<long> failures{0};
    std::map<std::string, long> failedBy;  // what the failed requests were answered
    // Called from several threads: the count is atomic, while the map shares the latencies' lock.
    // Cutting the body to 60 characters keeps the printed lines short and groups answers that
    // begin alike.
    const auto failed = [&](const Result<ClientReply>& r) {
        ++failures;
        const std::string why =
            r ? std::to_string(r->status) + " " + r->body.substr(0, 60) : "error " + r.error();
        std::lock_guard lock(latenciesLock);
        ++failedBy[why];
    };
    long total = 0;
    double seconds = 0;
    double newcomerMs = 0;
    for (auto _ : state) {
        // Inside the loop this name hides the integer `clients`, which the reports below use
        // again.
        std::vector<std::thread> clients;
        const auto begin = Clock::now();
        for (const Account& a : accounts)
            clients.emplace_back([&, a] {
                LoopbackClient c(server->port());
                std::vector<double> mine;
                // The revision rises after a failed save too, since `continue` still runs the
                // increment, so an account never sends the same number twice.
                for (long revision = 1; Clock::now() - begin < kRunFor; ++revision) {
                    const auto t0 = Clock::now();
                    auto r = c.postForm("/vault/db/getdata5.php",
                                        {{"Id", a.id},
                                         {"SaveFile", record},
                                         {"LastSeen", "2026-01-01 12:00:00"},
                                         {"Coins", "1000"},
                                         {"Donate", "0"},
                                         {"DonateTime", "5"}},
                                        {{"Authorization", "Bearer " + a.token},
                                         {"X-Record-Revision", std::to_string(revision)}});
                    // Only a stored save counts, in the rate and in the latencies.
                    if (!r || r->status != 200) {
                        failed(r);
                        continue;
                    }
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
                // Each thread gathers its own times and merges them once at its end, so the lock
                // does not slow the saves being measured.
                std::lock_guard lock(latenciesLock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        // Meanwhile a new client every 100 ms: how long its first answer takes while the
        // others save shows whether accepting keeps up.
        std::thread newcomer([&] {
            // Stopping 200 ms early, with a 100 ms sleep before each request, makes the last
            // newcomer normally start while the others are still saving.
            while (Clock::now() - begin < kRunFor - std::chrono::milliseconds(200)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                LoopbackClient fresh(server->port());
                const auto t0 = Clock::now();
                auto r = fresh.get("/vault/db/time.php");
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (!r || r->status != 200) failed(r);
                // The slowest answer is kept, failed ones included. Only this thread writes it,
                // and it is read after the join, so it needs no lock.
                newcomerMs = std::max(newcomerMs, ms);
            }
        });
        for (auto& t : clients) t.join();
        newcomer.join();
        // Measured after the joins, so saves still under way at the deadline count in both the
        // total and the time.
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        total = static_cast<long>(latencies.size());
    }
    state.counters["saves_per_s"] = static_cast<double>(total) / seconds;
    // The key has the form sqlite/1024/8; main() cuts the size out of the middle to find the
    // matching raw rate.
    rates[name + "/" + std::to_string(state.range(0)) + "/" + std::to_string(clients)] =
        static_cast<double>(total) / seconds;
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    // Counts the record's own bytes before url-encoding, in units of a million.
    state.counters["MB_per_s"] =
        static_cast<double>(total) * static_cast<double>(record.size()) / seconds / 1e6;
    state.counters["failed"] = static_cast<double>(failures.load());
    state.counters["new_client_max_ms"] = newcomerMs;
    state.SetLabel(std::to_string(clients) + " clients");
    for (const auto& [why, n] : failedBy)
        std::printf("%s/%ld/%d: %ld failed: %s\n", name.c_str(), static_cast<long>(state.range(0)),
                    clients, n, why.c_str());
}

// The server's record upsert on one SQLite connection of its own, in WAL mode with
// synchronous=FULL as the server opens it, one commit a save.
void rawCommits(benchmark::State& state, Rates& rates) {
    test::TempDir dir;
    const std::string path = (dir.path() / "raw.db").string();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open SQLite");
        // SQLite can hand back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE records(id TEXT PRIMARY KEY, save_file BLOB NOT NULL,"
                 " last_seen BLOB NOT NULL, coins INTEGER NOT NULL, donate INTEGER NOT NULL,"
                 " donate_time BLOB NOT NULL, revision INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    // Prepared once and reused, so the loop times binding and committing, not parsing SQL. The
    // WHERE clause skips a row whose stored revision is not lower.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO records(id, save_file, last_seen, coins, donate, donate_time, revision)"
        " VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET save_file = "
        "excluded.save_file, last_seen = excluded.last_seen, coins = excluded.coins,"
        " donate = excluded.donate, donate_time = excluded.donate_time,"
        " revision = excluded.revision WHERE excluded.revision > records.revision",
        -1, &up, nullptr);
    const std::string record = recordOf(static_cast<std::size_t>(state.range(0)));
    long commits = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (long revision = 1; Clock::now() - begin < kRunFor; ++revision) {
            // Eight ids take turns: revision 1 inserts g1, and revision 9 comes back to g1 and
            // updates it because 9 > 1. Rising revisions make every step a real write.
            const std::string id = "g" + std::to_string(revision % 8);
            // TRANSIENT makes SQLite copy the id, which dies with this pass; the record and the
            // literals outlive the statement's use of them, so STATIC avoids a copy.
            sqlite3_bind_text(up, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(up, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
            sqlite3_bind_blob(up, 3, "2026-01-01 12:00:00", 19, SQLITE_STATIC);
            sqlite3_bind_int64(up, 4, 1000);
            sqlite3_bind_int64(up, 5, 0);
            sqlite3_bind_blob(up, 6, "5", 1, SQLITE_STATIC);
            sqlite3_bind_int64(up, 7, revision);
            // No transaction is open, so each step commits by itself before it returns.
            if (sqlite3_step(up) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            // A statement must be reset before it can be bound again for the next save.
            sqlite3_reset(up);
            ++commits;
        }
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(up);
    sqlite3_close(db);
    state.counters["commits_per_s"] = static_cast<double>(commits) / seconds;
    rates["raw/" + std::to_string(state.range(0))] = static_cast<double>(commits) / seconds;
    state.SetLabel("one connection");
}

// Adds eight runs to a benchmark: three sizes by three client counts, less one. One iteration is a
// whole timed window, and real time is used because the main thread mostly waits in join while
// others work.
void serverRuns(benchmark::internal::Benchmark* b) {
    for (long size : {1l << 10, 100l << 10, 1l << 20})
        for (long clients : {8l, 64l, 256l}) {
            // A megabyte from 256 clients at once is a quarter gigabyte in flight: left out.
            if (size == (1l << 20) && clients == 256) continue;
            b->Args({size, clients});
        }
    b->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The registered lambdas hold this by reference, so it must outlive RunSpecifiedBenchmarks().
    Rates rates;
    // These sizes must match those in serverRuns(), or a save rate finds no raw rate to be
    // compared with.
    benchmark::RegisterBenchmark("RawSqliteCommit",
                                 [&](benchmark::State& s) { rawCommits(s, rates); })
        ->Arg(1 << 10)
        ->Arg(100 << 10)
        ->Arg(1 << 20)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    serverRuns(benchmark::RegisterBenchmark(
        "Save/sqlite", [&](benchmark::State& s) { saves(s, false, rates, "sqlite"); }));
    if (postgresUrl())
        serverRuns(benchmark::RegisterBenchmark(
            "Save/postgres", [&](benchmark::State& s) { saves(s, true, rates, "postgres"); }));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server's saves against raw single-connection commits of the same size.
    for (const auto& [name, rate] : rates) {
        if (name.starts_with("raw/")) continue;
        // In sqlite/102400/64 the slashes are at 6 and 13, so this takes 6 characters from index
        // 7: 102400.
        const std::string size =
            name.substr(name.find('/') + 1, name.rfind('/') - name.find('/') - 1);
        const auto raw = rates.find("raw/" + size);
        // A raw run left out by a benchmark filter, or one that committed nothing, has no ratio;
        // this also avoids dividing by zero.
        if (raw == rates.end() || raw->second <= 0) continue;
        // 3000 saves/s against 1500 raw commits/s prints 2.00. PostgreSQL runs are compared with
        // the raw SQLite rate as well.
        std::printf("ratio %-22s saves/s %10.0f  raw SQLite commits/s %10.0f  ratio %.2f\n",
                    name.c_str(), rate, raw->second, rate / raw->second);
    }
    return 0;
}
