#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/log/debug_log.hpp"

namespace caseroll {
namespace {

// A logged answer of any size holds at most a bounded line, ends on a whole UTF-8 character and
// says what it left out; short lines stay as written.
TEST(DebugLog, LongLinesKeepTheirStartAndSayWhatWasLeftOut) {
    const std::string cyrillic = "Сервер ответил: ";  // two bytes a letter
    const struct {
        const char* what;
        std::string line;
        std::string expected;
    } cases[] = {
        {"short", "LOADED", "LOADED"},
        {"exactly the longest", std::string(DebugLog::kLongestLine, 'x'),
         std::string(DebugLog::kLongestLine, 'x')},
        {"a 10 MB record", std::string(10 << 20, '{'),
         std::string(DebugLog::kLongestLine, '{') + "... (" +
             std::to_string((10 << 20) - DebugLog::kLongestLine) + " more bytes)"},
        {"a letter across the cut", std::string(DebugLog::kLongestLine - 1, 'a') + "ж" + "tail",
         std::string(DebugLog::kLongestLine - 1, 'a') + "... (6 more bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugLog log;
        log.write(c.line);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().back(), c.expected);
        // Written as a heading and a text, cut anywhere, the line is the same.
        for (std::size_t at : {std::size_t{0}, std::size_t{3}, c.line.size() / 2,
                               std::size_t{DebugLog::kLongestLine}, c.line.size()}) {
            at = std::min(at, c.line.size());
            std::string_view whole = c.line;
            log.write(whole.substr(0, at), whole.substr(at));
            EXPECT_EQ(log.lines().back(), c.expected) << "heading of " << at;
        }
    }
    DebugLog log;
    log.write(cyrillic + std::string(1 << 20, 'x'));
    EXPECT_TRUE(log.contains("Сервер ответил: xxx")) << "the start stays searchable";
}

}  // namespace
}  // namespace caseroll
