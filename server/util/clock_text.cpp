/*
 * Turns system_clock time points into calendar text and whole epoch seconds, keeping no state
 * between calls.
 */
#include "util/clock_text.hpp"

#include <cstdio>
#include <ctime>

namespace caseroll::server {

std::string formatUtc(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // gmtime_r fills the tm given to it, so threads formatting at once share no buffer.
    gmtime_r(&secs, &tm);
    char text[80];
    // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::int64_t unixSeconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace caseroll::server
