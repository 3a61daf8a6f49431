#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/curl_http.hpp"
#include "support/bad_server.hpp"

namespace caseroll {
namespace {

using namespace std::chrono_literals;
using test::Answer;
using test::BadServer;
using test::residentKb;

struct Case {
    const char* name;
    Answer answer;
    RequestLimits limits;
    const char* error;  // empty: the answer arrives
};

// Each limit trips for the server that breaks it and says which one it was, and a refused
// answer never holds more than the body limit in memory. The only bound on time is the loop's
// own, far above every time-out here, so a loaded machine changes nothing.
TEST(RequestLimits, EachMisbehavingServerEndsWithTheLimitItBroke) {
    const Case cases[] = {
        {"fine", Answer::Fine, {5'000, 1, 60, 1 << 20}, ""},
        {"4 GB said up front",
         Answer::HugeLength,
         {60'000, 1, 60, 1 << 20},
         "the answer was larger than 1 MB"},
        {"4 GB without a length",
         Answer::HugeStream,
         {60'000, 1, 60, 1 << 20},
         "the answer was larger than 1 MB"},
        {"1 byte a second",
         Answer::Drip,
         {60'000, 100, 2, 1 << 20},
         "the answer stalled: under 100 bytes a second for 2 s"},
        {"never", Answer::Never, {2'000, 1, 60, 1 << 20}, "no answer within 2 s"},
    };
    auto made = CurlHttp::create();
    ASSERT_TRUE(made) << made.error();
    CurlHttp& http = **made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadServer server(c.answer);
        const long before = residentKb();
        long peak = before;
        auto r = http.get(server.url(), {}, c.limits);
        const auto giveUp = std::chrono::steady_clock::now() + 5min;
        while (!r->done && std::chrono::steady_clock::now() < giveUp) {
            http.step();
            peak = std::max(peak, residentKb());
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(r->done) << "no end to the request";
        EXPECT_EQ(r->error, c.error);
        if (*c.error) {
            EXPECT_TRUE(r->body.empty());
        }
        EXPECT_LT(peak - before, 100 << 10) << "kB more held while the answer came";
    }
}

}  // namespace
}  // namespace caseroll
