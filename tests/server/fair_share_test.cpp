// One account or one address may hold only a share of what every client shares: the body
// budget and the connection slots.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/backend_test.hpp"
#include "support/raw_socket.hpp"

namespace caseroll::server::test {
namespace {

using nlohmann::json;

// A connection from `source` (an address of 127.0.0.0/8) to the server; -1 when it fails.
int connectFrom(const char* source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

using FairShareTest = BackendTest;

// Sixteen connections of one account promise 32 MB each and send 5 KB a second; a client at
// its address's connection limit keeps reconnecting. Another account is served throughout.
TEST_P(FairShareTest, ATricklingAccountAndAReconnectingClientStarveNobody) {
    raiseFileLimit();
    // Room for the trickles and the held connections, and little more: refused connections
    // that kept their slots while they drain would fill the rest.
    auto s = TestServer::start(GetParam(), [](Settings& st) {
        st.maxConnections = 64;
        st.maxConnectionsPerAddress = 20;
        st.bodyBudget = 512ull << 20;
        st.bodyLimit = 32ull << 20;
    });
    ASSERT_TRUE(s);
    auto attacker = s->newPlayer();
    auto player = s->newPlayer();
    ASSERT_TRUE(attacker && player);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, port = s->port()] {
            const int fd = connectFrom("127.0.0.2", port);
            if (fd < 0) return;
            const std::string head =
                "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\n"
                "Authorization: Bearer " +
                attacker->token + "\r\nX-Record-Revision: 1\r\nContent-Length: 33554432\r\n\r\n";
            bool open = sendAll(fd, head);
            while (open && !stop) {
                open = sendAll(fd, std::string(500, 'a'));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ::close(fd);
        });
    std::vector<int> held;
    for (int i = 0; i < 20; ++i) held.push_back(connectFrom("127.0.0.3", s->port()));
    threads.emplace_back([&, port = s->port()] {
        while (!stop) {
            const int fd = connectFrom("127.0.0.3", port);
            if (fd >= 0) ::close(fd);
        }
    });
    // The trickles are under way before the other account comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // A new connection for every request: each needs a slot of its own.
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto save =
            s->client().postForm("/vault/db/getdata5.php", saveFields(player->id, "a record"),
                                 saveHeaders(player->token, round));
        EXPECT_EQ(statusOf(save), 200) << bodyOf(save);
        auto signIn = s->client().request("POST", "/services/signin",
                                          json{{"credential", "fair-share-credential"}}.dump(), {},
                                          "application/json");
        EXPECT_EQ(statusOf(signIn), 200) << bodyOf(signIn);
        auto roll = s->client().request("POST", "/services/fair/roll", json{{"count", 1}}.dump(),
                                        bearer(player->token), "application/json");
        EXPECT_EQ(statusOf(roll), 200) << bodyOf(roll);
    }
    stop = true;
    for (auto& t : threads) t.join();
    for (int fd : held)
        if (fd >= 0) ::close(fd);
}

// A body is charged as it arrives, and one account or one address holds at most its share of
// the budget: beyond it that account or address is told to come back, and others still fit.
TEST_P(FairShareTest, AnAccountOrAnAddressHoldsOnlyItsShareOfTheBudget) {
    auto s = TestServer::start(GetParam(), [](Settings& st) {
        st.bodyBudget = 800 << 10;
        st.bodyShare = 100 << 10;
    });
    ASSERT_TRUE(s);
    auto p = s->newPlayer();
    auto other = s->newPlayer();
    ASSERT_TRUE(p && other);
    // From 127.0.0.1: ninety kilobytes arrived of a body of p not done yet, most of the share
    // of p and of that address. Its declared size is beyond every share.
    IdleConnection slow(s->port(),
                        "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\n"
                        "Authorization: Bearer " +
                            p->token +
                            "\r\nX-Record-Revision: 1\r\nContent-Length: "
                            "10000000\r\n\r\nId=" +
                            std::string(90 << 10, 'a'));
    ASSERT_EQ(slow.received(300), "");
    struct Case {
        const char* what;
        const char* source;
        const Player& who;
        int status;
    };
    for (const Case& c : {Case{"the same account elsewhere", "127.0.0.2", *p, 503},
                          Case{"another account at the same address", "127.0.0.1", *other, 503},
                          Case{"another account elsewhere", "127.0.0.3", *other, 200}}) {
        LoopbackClient client(s->port(), c.source);
        auto r =
            client.postForm("/vault/db/getdata5.php", saveFields(c.who.id, std::string(40000, 'b')),
                            saveHeaders(c.who.token, 5));
        EXPECT_EQ(statusOf(r), c.status) << c.what << ": " << bodyOf(r);
        if (c.status == 503) {
            EXPECT_EQ(r ? r->header("retry-after") : "", "1") << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FairShareTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
