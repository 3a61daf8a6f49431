/*
 * Builds the server inside the test process and gives tests short ways to sign in, save, and look
 * into its log and files. start() fills in the settings, lets the test change them, and then
 * builds the log, the store, the router and the listener in that order, since the later ones are
 * made from the earlier. The destructor takes them down from the listener back. stopListening()
 * and listenAgain() replace the listener alone, while signIn() and newPlayer() go through HTTP
 * like any client.
 */
#include "support/test_server.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "store/open_store.hpp"

namespace caseroll::server::test {

std::string backendName(Backend b) {
    return b == Backend::Sqlite ? "sqlite" : "postgres";
}

std::unique_ptr<TestServer> TestServer::start(Backend backend, const Tweak& tweak, Clock clock) {
    std::unique_ptr<TestServer> s(new TestServer());
    // An early return from here on destroys a half-built server, so the destructor has to cope
    // with a null listener and log file.
    if (s->dir_.path().empty()) {
        ADD_FAILURE() << "no temporary folder";
        return nullptr;
    }
    // Port 0 lets the system pick a free port; the number it picked ends up in port_.
    s->settings_.port = 0;
    s->settings_.threads = 4;
    s->settings_.logLevel = LogLevel::Info;
    s->settings_.storeSecret = "store-secret-of-the-tests";
    s->settings_.logRequestsPerSecond = 0;  // tests read the log line of every request
    // Every test client comes from 127.0.0.1; the tests of the limit set it lower.
    s->settings_.maxConnectionsPerAddress = 1024;
    if (backend == Backend::Postgres) {
        const auto url = testPostgresUrl();
        // A missing URL is not recorded as a failure; the caller just gets null.
        if (!url) return nullptr;
        s->schema_ = std::make_unique<PgSchema>(*url);
        if (!s->schema_->ok()) {
            ADD_FAILURE() << "cannot make a schema in CASEROLL_TEST_PG";
            return nullptr;
        }
        s->settings_.db = s->schema_->url();
    } else {
        s->settings_.db = (s->dir_.path() / "records.db").string();
    }
    // Runs after the defaults and before anything is built from them, so a test can override every
    // value set above, db included.
    if (tweak) tweak(s->settings_);

    s->logFile_ = std::tmpfile();
    s->log_ = std::make_unique<Logger>(s->logFile_, s->settings_.logLevel,
                                       s->settings_.logRequestsPerSecond);
    auto store = openStore(s->settings_);
    if (!store) {
        ADD_FAILURE() << store.error();
        return nullptr;
    }
    s->store_ = std::move(store.value());
    ApiContext ctx{*s->store_, s->settings_, *s->log_};
    if (clock) ctx.now = std::move(clock);
    s->router_ = std::make_unique<Router>(std::move(ctx));
    s->http_ = std::make_unique<HttpServer>(s->settings_, *s->router_, *s->log_);
    auto port = s->http_->start();
    if (!port) {
        ADD_FAILURE() << port.error();
        return nullptr;
    }
    s->port_ = port.value();
    return s;
}

void TestServer::stopListening() {
    http_.reset();
}

bool TestServer::listenAgain() {
    if (http_) return true;
    // The settings may still say 0, which would pick a new port and strand clients made with the
    // old one.
    settings_.port = port_;
    http_ = std::make_unique<HttpServer>(settings_, *router_, *log_);
    auto port = http_->start();
    if (!port) {
        ADD_FAILURE() << port.error();
        http_.reset();
        return false;
    }
    return true;
}

TestServer::~TestServer() {
    // The listener stops first, so that no request is still using the router or the store when
    // they go. The schema and the folder are members, so they are removed only after this body,
    // when the store has let go of them.
    if (http_) http_->stop();
    http_.reset();
    router_.reset();
    store_.reset();
    if (logFile_) std::fclose(logFile_);
}

std::string TestServer::logText() {
    // Lines still in the stream's buffer have to reach the file before it is read back.
    std::fflush(logFile_);
    std::string text;
    std::rewind(logFile_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, logFile_)) > 0) text.append(buf, n);
    // Reads and writes share one position, so it is left at the end for the logger's next line.
    std::fseek(logFile_, 0, SEEK_END);
    return text;
}

std::string TestServer::sqliteBytes() const {
    std::string all;
    // In WAL mode SQLite keeps recent commits in the -wal file until a checkpoint, so the main
    // file alone could miss them. A file that does not exist adds nothing.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::ifstream in(settings_.db + suffix, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
    }
    return all;
}

std::optional<Player> TestServer::signIn(const std::string& credential) {
    auto c = client();
    auto r = c.request("POST", "/services/signin",
                       nlohmann::json{{"credential", credential}}.dump(), {}, "application/json");
    if (!r || r->status != 200) {
        ADD_FAILURE() << "sign-in failed: "
                      << (r ? std::to_string(r->status) + " " + r->body : r.error());
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; malformed JSON comes back as a discarded
    // value.
    auto j = nlohmann::json::parse(r->body, nullptr, false);
    if (j.is_discarded() || !j.contains("id") || !j.contains("token")) {
        ADD_FAILURE() << "sign-in answer " << r->body;
        return std::nullopt;
    }
    return Player{j["id"].get<std::string>(), j["name"].get<std::string>(),
                  j["token"].get<std::string>()};
}

std::optional<Player> TestServer::newPlayer() {
    // The counter makes each call a new account: the third player on port 40123 signs in with
    // test-device-credential-3-40123. It is atomic because tests call this from several threads at
    // once.
    auto p = signIn("test-device-credential-" + std::to_string(++players_) + "-" +
                    std::to_string(port_));
    if (!p) return std::nullopt;
    auto c = client();
    auto r =
        c.postForm("/vault/db/regcase3.php", {{"Id", p->id}, {"SaveFile", ""}}, bearer(p->token));
    if (!r || r->status != 200) {
        ADD_FAILURE() << "register failed";
        return std::nullopt;
    }
    return p;
}

HeaderList bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

int statusOf(const Result<ClientReply>& r) {
    return r ? r->status : -1;
}

std::string bodyOf(const Result<ClientReply>& r) {
    return r ? r->body : r.error();
}

FieldList saveFields(const std::string& id, const std::string& record, long long coins) {
    return {{"Id", id},
            {"SaveFile", record},
            {"LastSeen", "2024-05-01 10:00:00"},
            {"Coins", std::to_string(coins)},
            {"Donate", "0"},
            {"DonateTime", "5"}};
}

HeaderList saveHeaders(const std::string& token, long long revision) {
    return {{"Authorization", "Bearer " + token}, {"X-Record-Revision", std::to_string(revision)}};
}

}  // namespace caseroll::server::test
