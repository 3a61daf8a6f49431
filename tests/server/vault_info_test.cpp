/*
 * Checks the small read-only answers under /vault/db: the server time, the newest version and the
 * promo codes. Each test starts its own SQLite server with the clock or settings it needs, sends
 * requests through the loopback client and compares the body text exactly or by pattern. No player
 * signs in, so these paths must answer without a session.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>

#include "support/test_server.hpp"

namespace caseroll::server::test {
namespace {

// tm counts years from 1900 and months from 0, so 2024-02-29 is stored as 124, 1, 29. timegm reads
// the fields as UTC, where mktime would apply the machine's time zone.
std::chrono::system_clock::time_point utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi,
    tm.tm_sec = s;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

TEST(ServerTimeTest, AnswersUtcInTheFixedForm) {
    // The cases cover a leap day, fields that need zero padding, and a fraction: 999 milliseconds
    // past 09:05:03 must still read 09:05:03, cut and not rounded up.
    const std::pair<std::chrono::system_clock::time_point, const char*> cases[] = {
        {utc(2024, 2, 29, 23, 59, 7), "2024-02-29 23:59:07"},
        {utc(2031, 1, 1, 0, 0, 0), "2031-01-01 00:00:00"},
        {utc(1999, 12, 31, 9, 5, 3) + std::chrono::milliseconds(999), "1999-12-31 09:05:03"},
    };
    for (const auto& [when, text] : cases) {
        // The server's clock stands still at the case's time, so the answer can be compared
        // exactly.
        auto s = TestServer::start(Backend::Sqlite, {}, [t = when] { return t; });
        ASSERT_TRUE(s);
        auto c = s->client();
        auto r = c.get("/vault/db/time.php");
        ASSERT_EQ(statusOf(r), 200);
        EXPECT_EQ(r->body, text);
        EXPECT_EQ(r->header("content-type"), "text/plain; charset=utf-8");
    }
}

TEST(ServerTimeTest, RealClockIsNowInUtc) {
    auto s = TestServer::start(Backend::Sqlite);
    ASSERT_TRUE(s);
    auto c = s->client();
    // The server reads the system clock; time() may read a coarser one that lags it by a tick.
    const auto now = [] {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    // Taken on both sides of the request: the answer has whole seconds, as these do, so it must
    // lie between them, ends included.
    const std::time_t before = now();
    auto r = c.get("/vault/db/time.php");
    const std::time_t after = now();
    ASSERT_EQ(statusOf(r), 200);
    ASSERT_TRUE(std::regex_match(r->body, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << r->body;
    std::tm tm{};
    ASSERT_TRUE(strptime(r->body.c_str(), "%Y-%m-%d %H:%M:%S", &tm));
    // Reading the text as UTC makes the check fail if the server answers in local time on a
    // machine whose zone differs.
    const std::time_t answered = timegm(&tm);
    EXPECT_GE(answered, before);
    EXPECT_LE(answered, after);
}

TEST(VersionTest, AnswersTheNewestVersionSetting) {
    for (std::int64_t version : {0LL, 25LL, 1234567LL}) {
        auto s = TestServer::start(Backend::Sqlite,
                                   [version](Settings& st) { st.newestVersion = version; });
        ASSERT_TRUE(s);
        auto c = s->client();
        auto r = c.postForm("/vault/db/version4.php", {});
        ASSERT_EQ(statusOf(r), 200);
        EXPECT_EQ(r->body, std::to_string(version));
    }
}

// Slot names are compared as text and not as numbers, so 15 and 015 are two slots with their own
// codes.
TEST(PromoTest, SlotsAnswerTheirCodesByExactSlotText) {
    auto s = TestServer::start(Backend::Sqlite, [](Settings& st) {
        st.promo["4"] = "SPRING5000";
        st.promo["15"] = "FIFTEEN";
        st.promo["015"] = "ZERO-FIFTEEN";
        st.promo["25"] = "";
    });
    ASSERT_TRUE(s);
    const std::pair<const char*, const char*> cases[] = {
        {"4", "SPRING5000"},
        {"15", "FIFTEEN"},
        {"015", "ZERO-FIFTEEN"},
        {"25", ""},
    };
    auto c = s->client();
    for (const auto& [slot, code] : cases) {
        auto r = c.postForm("/vault/db/getdata6.php", {{"Promo", slot}, {"Idpromo", "1"}});
        ASSERT_EQ(statusOf(r), 200) << slot;
        EXPECT_EQ(r->body, code) << slot;
    }
    // A slot without a code answers a fresh unguessable text each time, so no input matches it.
    auto first = c.postForm("/vault/db/getdata6.php", {{"Promo", "5"}, {"Idpromo", "1"}});
    auto second = c.postForm("/vault/db/getdata6.php", {{"Promo", "5"}, {"Idpromo", "1"}});
    ASSERT_EQ(statusOf(first), 200);
    EXPECT_TRUE(std::regex_match(first->body, std::regex("[0-9a-f]{32}"))) << first->body;
    // Two requests for the same unset slot must differ, so the text cannot be learned from one
    // answer and used for the next.
    EXPECT_NE(first->body, bodyOf(second));
    // Names that are no slot at all get 404 instead of a random text. 04 is refused though slot 4
    // exists, and a trailing space is not trimmed.
    for (const char* notASlot : {"1", "0", "04", "145 ", ""})
        EXPECT_EQ(
            statusOf(c.postForm("/vault/db/getdata6.php", {{"Promo", notASlot}, {"Idpromo", "1"}})),
            404)
            << notASlot;
}

}  // namespace
}  // namespace caseroll::server::test
