// The history statistics and the first history page of an account with 100,000 recorded
// openings, asked over loopback from the real server, SQLite and (when CASEROLL_TEST_PG or
// CASEROLL_BENCH_PG holds a URL) PostgreSQL. Other accounts hold history too, so the tables are
// not the one account's alone. Reports the latency percentiles of each request.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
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

// The measured account's 100,000 rows sit beside 5 x 20,000 rows of other accounts, so it owns
// half of what fill() stores.
constexpr int kOpenings = 100000;
constexpr int kOtherAccounts = 5;
constexpr int kOtherOpenings = 20000;
constexpr int kRequests = 400;

// CASEROLL_BENCH_PG wins when both variables are set, and an empty value counts as unset.
// startServer dereferences the result unchecked, so a PostgreSQL run may be registered only when
// this returns a value, as main does.
std::optional<std::string> postgresUrl() {
    for (const char* name : {"CASEROLL_BENCH_PG", "CASEROLL_TEST_PG"})
        if (const char* v = std::getenv(name); v && *v) return std::string(v);
    return std::nullopt;
}

// Kept on the heap because the router and the HTTP server are built from the settings inside it,
// whose address must not change when startServer hands the object over.
struct Server {
    test::TempDir dir;
    std::unique_ptr<test::PgSchema> schema;
    Settings settings;
    std::FILE* logFile = nullptr;
    std::unique_ptr<Logger> log;
    std::unique_ptr<RecordStore> store;
    std::unique_ptr<Router> router;
    std::unique_ptr<HttpServer> http;
    std::uint16_t port = 0;

    // Users go before what they use: HTTP server, router, then store. The remaining members follow
    // in reverse order of declaration, so the schema and the folder outlive the open store. A
    // start that fails halfway also ends here, perhaps before the log file was opened.
    ~Server() {
        http.reset();
        router.reset();
        store.reset();
        if (logFile) std::fclose(logFile);
    }
};

std::unique_ptr<Server> startServer(bool postgres, std::string& error) {
    auto s = std::make_unique<Server>();
    // Port 0 lets the system pick a free port; the real one comes back from start().
    s->settings.port = 0;
    if (postgres) {
        s->schema = std::make_unique<test::PgSchema>(*postgresUrl());
        if (!s->schema->ok()) {
            error = "cannot make a schema in the PostgreSQL database";
            return nullptr;
        }
        s->settings.db = s->schema->url();
    } else {
        s->settings.db = (s->dir.path() / "records.db").string();
    }
    s->logFile = std::fopen("/dev/null", "w");
    s->log = std::make_unique<Logger>(s->logFile, s->settings.logLevel);
    auto store = openStore(s->settings);
    if (!store) {
        error = store.error();
        return nullptr;
    }
    s->store = std::move(store.value());
    s->router = std::make_unique<Router>(ApiContext{*s->store, s->settings, *s->log});
    s->http = std::make_unique<HttpServer>(s->settings, *s->router, *s->log);
    auto port = s->http->start();
    if (!port) {
        error = port.error();
        return nullptr;
    }
    s->port = port.value();
    return s;
}

// A run of openings of the four cases with the roll's rarity shares, straight into storage.
bool fill(RecordStore& store, const std::string& account, int openings) {
    const char* sprites[] = {"fang", "rose", "crown"};
    std::vector<HistoryEntry> batch;
    for (int i = 0; i < openings; ++i) {
        // 7919 shares no factor with 1000, so any 1,000 consecutive openings meet each value of a
        // once: 901 purple, 98 pink and 1 red. For example, i = 321 gives 2541999 % 1000 = 999, a
        // red crown. The product fits an int up to i = 271181, which limits how far kOpenings can
        // grow.
        const int a = (i * 7919) % 1000;
        const int cls = a <= 900 ? 0 : (a <= 998 ? 1 : 2);
        const char* rarity[] = {"purple", "pink", "red"};
        HistoryEntry e{"e" + std::to_string(i),
                       i % 10 == 9 ? "sale" : "open",
                       1700000000 + i,
                       i % 4,
                       sprites[cls],
                       sprites[cls],
                       rarity[cls],
                       cls == 2,
                       (i % 4) * 200,
                       50 + (i * 31) % 900,
                       std::nullopt};
        batch.push_back(std::move(e));
        // Rows go in 1,000 at a time; the second condition flushes a shorter last batch. On a
        // failure the batches already added stay in the store.
        if (batch.size() == 1000 || i + 1 == openings) {
            if (!store.addHistory(account, batch)) return false;
            batch.clear();
        }
    }
    return true;
}

// Gives the token and the account id joined by a newline, which history() splits at the first one,
// so the token must not contain a newline.
std::optional<std::string> signIn(LoopbackClient& c) {
    auto r = c.request("POST", "/services/signin",
                       nlohmann::json{{"credential", "bench-history-credential"}}.dump(), {},
                       "application/json");
    if (!r || r->status != 200) return std::nullopt;
    auto j = nlohmann::json::parse(r->body, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j.value("token", "") + "\n" + j.value("id", "");
}

// Takes its own copy because nth_element reorders it. The rank is rounded down: with 400 samples,
// p = 0.99 gives 395.01, so the value at index 395 of the sorted order. The empty check also keeps
// size() - 1 from wrapping.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void history(benchmark::State& state, bool postgres, const char* target) {
    std::string error;
    auto server = startServer(postgres, error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Declared after the server, so the client is destroyed before the server stops.
    LoopbackClient client(server->port);
    // Signing in comes before filling, because the measured account's rows must be stored under
    // the id that the server returns.
    auto who = signIn(client);
    if (!who) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const std::string token = who->substr(0, who->find('\n'));
    const std::string id = who->substr(who->find('\n') + 1);
    for (int k = 0; k < kOtherAccounts; ++k)
        if (!fill(*server->store, "other" + std::to_string(k), kOtherOpenings)) {
            state.SkipWithError("filling storage failed");
            return;
        }
    if (!fill(*server->store, id, kOpenings)) {
        state.SkipWithError("filling storage failed");
        return;
    }
    const HeaderList auth{{"Authorization", "Bearer " + token}};
    std::vector<double> ms;
    for (auto _ : state) {
        // Each iteration starts its samples afresh, so the counters describe the last one; main
        // asks for a single iteration of 400 requests.
        ms.clear();
        for (int i = 0; i < kRequests; ++i) {
            const auto t0 = Clock::now();
            auto r = client.get(target, auth);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (!r || r->status != 200) {
                state.SkipWithError("a request failed");
                return;
            }
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = percentile(ms, 1.0);
}

}  // namespace

// Benchmarks are registered at run time because the list depends on the environment. The names
// combine request and backend, such as HistoryStats/sqlite.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, bool>> backends{{"sqlite", false}};
    if (postgresUrl()) backends.emplace_back("postgres", true);
    for (const auto& [name, pg] : backends) {
        // The lambda runs after these loops have ended, so it captures plain copies; the path
        // points at a string literal, which stays valid.
        const bool postgres = pg;
        for (const auto& [what, target] :
             {std::pair{"Stats", "/services/history/stats"},
              std::pair{"FirstPage", "/services/history?offset=0&limit=10"}}) {
            const char* path = target;
            benchmark::RegisterBenchmark(
                ("History" + std::string(what) + "/" + name).c_str(),
                [postgres, path](benchmark::State& s) { history(s, postgres, path); })
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
