// The server under hostile or heavy use: bodies that would cost memory, connections held for
// free, a crowd larger than the connection limit, and the session and log rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "client/form_encode.hpp"
#include "support/backend_test.hpp"
#include "support/crowd.hpp"
#include "support/raw_socket.hpp"

namespace caseroll::server::test {
namespace {

// Builds the whole request as raw bytes, for senders that do not go through the client class.
// Content-Length is taken from the encoded body, since form encoding can make it longer than the
// record. The default "close" asks the server to end the connection after its answer, so a reader
// can take end of stream as the end of the answer.
std::string savePost(const Player& p, long long revision, const std::string& record,
                     std::string_view connection = "close") {
    const std::string body = encodeForm(saveFields(p.id, record));
    return "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nConnection: " +
           std::string(connection) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nAuthorization: Bearer " +
           p.token + "\r\nX-Record-Revision: " + std::to_string(revision) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

using UnderLoadTest = BackendTest;

// Covers two defences: oversized bodies must be refused by size (413), whether the length is
// announced or chunked, and bodies of allowed size that nest too deeply must be refused as bad
// input (400). Memory is compared once, after all the cases, so growth in any of them counts.
TEST_P(UnderLoadTest, NestedBracketSignInsCostLittleMemory) {
    // Each sent once by eight clients at the same time; the payloads exist before the
    // measurement starts, so only the server's share is counted.
    // Sixteen megabytes announced, one sent: the answer comes before the rest would.
    const std::string sized =
        "POST /services/signin HTTP/1.1\r\nHost: x\r\nContent-Length: 16777216\r\n\r\n" +
        std::string(1 << 20, '[');
    std::string chunked =
        "POST /services/signin HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hexadecimal: 4000 is 16384 bytes, the same as 16 << 10, and 64 such chunks
    // make one megabyte. The two numbers must change together or the framing breaks.
    for (int i = 0; i < 64; ++i) chunked += "4000\r\n" + std::string(16 << 10, '[') + "\r\n";
    chunked += "0\r\n\r\n";
    // 7168 bytes is small enough to pass the size check, so the 400 expected below comes from the
    // content.
    const std::string withinLimit(7 << 10, '[');
    const std::string small = "POST /services/signin HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                              std::to_string(withinLimit.size()) + "\r\n\r\n" + withinLimit;
    // A history post takes a longer body, under a session.
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    // The 11 characters of the opening key and 61440 brackets make a body of 61451 bytes.
    const std::string deepList = "{\"entries\":" + std::string(60 << 10, '[');
    const std::string history =
        "POST /services/history HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p->token +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(deepList.size()) +
        "\r\n\r\n" + deepList;
    const struct {
        const char* name;
        // A reference, so the table does not hold second copies of the megabyte payloads.
        const std::string& bytes;
        const char* statusLine;
    } cases[] = {
        {"sixteen_megabytes_announced", sized, "HTTP/1.1 413"},
        {"a_megabyte_chunked", chunked, "HTTP/1.1 413"},
        {"seven_kilobytes_deep", small, "HTTP/1.1 400"},
        {"a_history_post_sixty_kilobytes_deep", history, "HTTP/1.1 400"},
    };
    const std::size_t before = residentBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized before the threads start: each thread writes its own element without a lock, which
        // holds only while the vector does not grow.
        std::vector<std::string> answers(8);
        std::vector<std::thread> senders;
        for (auto& a : answers)
            senders.emplace_back([&, port = server().port()] { a = rawExchange(port, c.bytes); });
        for (auto& t : senders) t.join();
        // The first 12 characters are the protocol and the status code. A sender that got no
        // answer leaves a shorter string, which fails the comparison without throwing.
        for (const auto& a : answers) EXPECT_EQ(a.substr(0, 12), c.statusLine) << a.substr(0, 100);
    }
    // Sixteen megabytes of brackets parsed took more than a gigabyte.
    EXPECT_LT(residentBytes(), before + (32u << 20));
    // The server must still do ordinary work after the refusals.
    EXPECT_TRUE(server().signIn("a-credential-after-the-attack"));
}

TEST_P(UnderLoadTest, HalfSentRequestsFromOneAddressDoNotStopAnother) {
    raiseFileLimit();
    auto s = TestServer::start(GetParam(), [](Settings& st) {
        // start() raises this limit to 1024, which would let all 1000 connections in; the default
        // from Settings puts the real limit back.
        st.maxConnectionsPerAddress = Settings{}.maxConnectionsPerAddress;
    });
    ASSERT_TRUE(s);
    auto p = s->newPlayer();
    ASSERT_TRUE(p);
    std::vector<std::unique_ptr<IdleConnection>> idle;
    for (int i = 0; i < 1000; ++i)
        idle.push_back(std::make_unique<IdleConnection>(
            s->port(), "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\n"));
    // Those beyond the address's share are told at once.
    EXPECT_EQ(idle.back()->received(5000).substr(0, 12), "HTTP/1.1 503");

    LoopbackClient other(s->port(), "127.0.0.2");
    // Each save carries the next revision, so all twenty are expected to be accepted rather than
    // turned down as conflicts.
    for (int rev = 1; rev <= 20; ++rev) {
        auto r = other.postForm("/vault/db/getdata5.php", saveFields(p->id, "from elsewhere"),
                                saveHeaders(p->token, rev));
        ASSERT_EQ(statusOf(r), 200) << bodyOf(r);
    }
}

// Sends 100 players times 20 saves, 2000 requests, at one moment. Each must end in a real answer:
// a save result or a 503, never a dropped connection or some other status.
TEST_P(UnderLoadTest, EveryClientOfACrowdIsServedOrToldToComeBack) {
    raiseFileLimit();
    auto s = TestServer::start(GetParam(), [](Settings& st) {
        st.maxConnections = Settings{}.maxConnections;
        // All clients share one address, so its limit is set above 2000 and only the total
        // connection limit can turn them away.
        st.maxConnectionsPerAddress = 4096;
    });
    ASSERT_TRUE(s);
    constexpr int kPlayers = 100, kEach = 20;
    std::vector<Player> players(kPlayers);
    {
        std::vector<std::thread> signIns;
        std::atomic<int> failed{0};
        for (int t = 0; t < 10; ++t)
            signIns.emplace_back([&, t] {
                // Ten threads split the players by stride: thread 3 makes players 3, 13, up to 93.
                // No two write the same element, so the vector needs no lock.
                for (int i = t; i < kPlayers; i += 10) {
                    auto pl = s->newPlayer();
                    // Failures are counted and checked after the join, because a fatal assertion
                    // in a thread would leave only that thread's function and not the test.
                    if (!pl) ++failed;
                    if (pl) players[i] = *pl;
                }
            });
        for (auto& t : signIns) t.join();
        ASSERT_EQ(failed.load(), 0);
    }
    std::vector<std::string> requests;
    // Goes round by round, all players with revision 1, then all with revision 2; request 250
    // belongs to player 50 with revision 3.
    for (int k = 0; k < kEach; ++k)
        for (const Player& pl : players) requests.push_back(savePost(pl, k + 1, "crowd record"));

    // The deadline only catches clients left hanging; how fast they are answered is the
    // benchmark's business.
    const auto answers = sendAllAtOnce(s->port(), requests, std::chrono::seconds(10));
    int served = 0, busy = 0, other = 0;
    double slowest = 0;
    // One player's saves race each other, so a lower revision can arrive after a higher one. The
    // 409 it then gets is a proper answer and counts as served.
    for (const auto& a : answers) {
        (a.status == 200 || a.status == 409 ? served : a.status == 503 ? busy : other)++;
        slowest = std::max(slowest, a.milliseconds);
    }
    EXPECT_EQ(other, 0) << served << " served, " << busy << " told to come back";
    std::printf("%d served, %d told to come back, slowest answer %.0f ms\n", served, busy, slowest);
    EXPECT_GT(served, 0);
    // Without a single refusal the crowd never passed the limit and the test would have shown
    // nothing.
    EXPECT_GT(busy, 0);
}

// The budget is 100 << 10, or 102400 bytes, and an eighth of it is 12800, so a 40000-byte body is
// over the account's share though well within the whole. If the 81920 bytes promised by the slow
// connection were charged up front, only 20480 would remain for everyone else.
TEST_P(UnderLoadTest, BodiesBeyondTheBudgetAreToldToComeBack) {
    auto s = TestServer::start(GetParam(), [](Settings& st) { st.bodyBudget = 100 << 10; });
    ASSERT_TRUE(s);
    auto p = s->newPlayer();
    ASSERT_TRUE(p);
    const std::string head =
        "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p->token +
        "\r\nX-Record-Revision: 1\r\nContent-Length: ";
    // Eighty kilobytes promised and not yet sent hold nothing; forty thousand that arrive pass
    // the account's share, an eighth of the budget.
    IdleConnection slow(s->port(), head + "81920\r\n\r\nId=");
    ASSERT_EQ(slow.received(200), "");
    const std::string answer =
        rawExchange(s->port(), head + "40000\r\n\r\n" + std::string(40000, 'a'));
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 503") << answer.substr(0, 200);
    EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
    // A small body still fits.
    auto c = s->client();
    // The slow connection is still open here, and the refused body must not go on counting against
    // the budget.
    EXPECT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(p->id, "small"),
                                  saveHeaders(p->token, 2))),
              200);
}

// The first case stops before the blank line that ends a header, so only the header timeout can
// end it. The second has a complete header but sends 3 of its 5000000 body bytes, so it is the
// minimum body rate that has to catch it.
TEST_P(UnderLoadTest, SlowRequestsAreCutOff) {
    auto s = TestServer::start(GetParam(), [](Settings& st) {
        st.headerTimeout = std::chrono::milliseconds(300);
        st.minBodyRate = 1 << 20;
    });
    ASSERT_TRUE(s);
    auto p = s->newPlayer();
    ASSERT_TRUE(p);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"header_never_ends", "GET /vault/db/time.php HTTP/1.1\r\nHost: x\r\n"},
        {"body_slower_than_the_minimum",
         "POST /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + p->token +
             "\r\nX-Record-Revision: 1\r\nContent-Length: 5000000\r\n\r\nId="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IdleConnection conn(s->port(), c.bytes);
        // The server closes it (an empty read) well before the test's own ten seconds.
        EXPECT_TRUE(conn.closedWithin(10'000));
    }
}

// Runs on a clock the test moves by hand, so an hour passes without waiting. With T as the start,
// the sign-ins happen at T, T+10 and T+20, and two sessions are allowed. The last step reaches
// T+3615, when the second session is 3605 seconds old and over the hour, while the third is 3595
// and still valid.
TEST_P(UnderLoadTest, SessionsEndAfterTheirTimeAndBeyondTheAccountsShare) {
    // Atomic because server threads may read it while the test moves it, and shared so that the
    // clock function keeps it alive as long as the server does.
    auto now = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);
    auto s = TestServer::start(
        GetParam(),
        [](Settings& st) {
            st.sessionTtl = std::chrono::hours(1);
            st.sessionsPerAccount = 2;
        },
        [now] { return std::chrono::system_clock::from_time_t(now->load()); });
    ASSERT_TRUE(s);
    // Tries a session with a harmless request and returns the status: 200 while the token is
    // valid, 401 once it has ended.
    auto works = [&](const Player& p) {
        auto c = s->client();
        return statusOf(
            c.postForm("/vault/db/lognew3.php", {{"Id", p.id}, {"SaveFile", ""}}, bearer(p.token)));
    };
    auto first = s->signIn("one-device-credential-of-a-player");
    ASSERT_TRUE(first);
    ASSERT_EQ(works(*first), 200);
    *now += 10;
    // The same credential as before, so this adds a session to the same account.
    auto second = s->signIn("one-device-credential-of-a-player");
    *now += 10;
    auto third = s->signIn("one-device-credential-of-a-player");
    ASSERT_TRUE(second && third);
    EXPECT_EQ(works(*first), 401);  // the third sign-in ended the oldest
    EXPECT_EQ(works(*second), 200);
    EXPECT_EQ(works(*third), 200);
    *now += 3600 - 5;
    EXPECT_EQ(works(*second), 401);  // an hour old
    EXPECT_EQ(works(*third), 200);
}

TEST_P(UnderLoadTest, RevisionsUpToTheBoundAreStored) {
    auto p = server().newPlayer();
    ASSERT_TRUE(p);
    auto c = server().client();
    // 9007199254740991. The shift has to be done in long long, since 1 << 53 does not fit an int.
    const long long bound = (1ll << 53) - 1;
    EXPECT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(p->id, "at the bound"),
                                  saveHeaders(p->token, bound))),
              200);
    EXPECT_EQ(statusOf(c.postForm("/vault/db/getdata5.php", saveFields(p->id, "beyond"),
                                  saveHeaders(p->token, bound + 1))),
              400);
}

// A HEAD answer must carry the headers of the GET without its body, and a path that takes only
// posts must refuse HEAD with 405.
TEST_P(UnderLoadTest, HeadIsAnsweredWhereGetIs) {
    const std::string answer =
        rawExchange(server().port(),
                    "HEAD /vault/db/time.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
    const auto end = answer.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    // The 4 is the length of the blank-line marker itself; nothing may follow it.
    EXPECT_EQ(end + 4, answer.size());  // no body
    // 19 is the length of a time such as 2024-02-29 23:59:07, the body a GET would have sent.
    EXPECT_NE(answer.find("Content-Length: 19"), std::string::npos) << answer;
    const std::string post =
        rawExchange(server().port(),
                    "HEAD /vault/db/getdata5.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(post.substr(0, 12), "HTTP/1.1 405");
}

// The log does not depend on the storage: one back end is enough.
TEST(RequestLogTest, RequestLinesAreSummedUpAboveTheRate) {
    auto s = TestServer::start(Backend::Sqlite, [](Settings& st) { st.logRequestsPerSecond = 3; });
    ASSERT_TRUE(s);
    auto c = s->client();
    for (int i = 0; i < 30; ++i) ASSERT_EQ(statusOf(c.get("/vault/db/time.php")), 200);
    // The summary is written by the first request of a later second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(statusOf(c.get("/vault/db/time.php")), 200);
    const std::string log = s->logText();
    std::size_t lines = 0;
    // The space after "event=request" matters: without it the summary line,
    // event=requests_not_logged, would be counted as well.
    for (std::size_t at = 0; (at = log.find("event=request ", at)) != std::string::npos; ++at)
        ++lines;
    // Ten leaves room for the thirty requests to spread over three seconds, three lines each, plus
    // the one sent after the pause.
    EXPECT_LE(lines, 10u) << log;
    EXPECT_NE(log.find("event=requests_not_logged count="), std::string::npos) << log;
}

// Runs each UnderLoadTest case once for every back end that allBackends() lists.
INSTANTIATE_TEST_SUITE_P(Backends, UnderLoadTest, allBackends(), backendParamName);

}  // namespace
}  // namespace caseroll::server::test
