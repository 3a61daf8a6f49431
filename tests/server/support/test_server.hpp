#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/router.hpp"
#include "client/loopback_client.hpp"
#include "config/settings.hpp"
#include "http/server.hpp"
#include "store/record_store.hpp"
#include "support/pg_schema.hpp"
#include "support/temp_dir.hpp"
#include "util/log.hpp"

namespace caseroll::server::test {

enum class Backend { Sqlite, Postgres };

std::string backendName(Backend b);

struct Player {
    std::string id;
    std::string name;
    std::string token;
};

// The real server in this process on a free loopback port, with its own empty storage and
// its log captured for inspection.
class TestServer {
public:
    using Tweak = std::function<void(Settings&)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Nothing (and a test failure) when the storage or the listener cannot be set up.
    static std::unique_ptr<TestServer> start(Backend backend, const Tweak& tweak = {},
                                             Clock clock = {});
    ~TestServer();

    std::uint16_t port() const { return port_; }
    RecordStore& store() { return *store_; }
    const Settings& settings() const { return settings_; }
    LoopbackClient client() const { return LoopbackClient(port_); }
    // Closes the listener and every open connection, as a server that went down would; the
    // storage stays. listenAgain() comes back on the same port.
    void stopListening();
    bool listenAgain();
    // Everything the server has logged so far.
    std::string logText();
    // The storage files (SQLite only) read as bytes, to look for text that must not be there.
    std::string sqliteBytes() const;

    // Signs in with a device credential through the services API.
    std::optional<Player> signIn(const std::string& credential);
    // A new player with a registered, empty record.
    std::optional<Player> newPlayer();

private:
    TestServer() = default;

    TempDir dir_;
    std::unique_ptr<PgSchema> schema_;
    Settings settings_;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<Logger> log_;
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HttpServer> http_;
    std::uint16_t port_ = 0;
    std::atomic<int> players_{0};
};

HeaderList bearer(const std::string& token);

// The answer's status and body, or -1 and the error text when the request itself failed.
int statusOf(const Result<ClientReply>& r);
std::string bodyOf(const Result<ClientReply>& r);

// The six fields of a save post, as the game sends them.
FieldList saveFields(const std::string& id, const std::string& record, long long coins = 10);

HeaderList saveHeaders(const std::string& token, long long revision);

}  // namespace caseroll::server::test
