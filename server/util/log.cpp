/*
 * Builds key=value log lines and writes them to one stream. A request line passes the level check,
 * then the per-second sampling, and only then is formatted; a message needs the level check alone.
 * The sampling counters have their own mutex, separate from the one that guards the stream, and
 * the two are not held together.
 */
#include "util/log.hpp"

#include <chrono>
#include <cstdio>

#include "util/clock_text.hpp"

namespace caseroll::server {
namespace {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            break;
    }
    return "off";
}

// Quotes a value when it holds spaces, quotes or control bytes, so a line always splits cleanly.
void appendValue(std::string& line, std::string_view value) {
    // An empty value counts as not plain and is written as "", so its key still has something
    // after the equals sign.
    bool plain = !value.empty();
    for (unsigned char c : value)
        if (c <= ' ' || c == '"' || c == '\\' || c == '=' || c == 0x7f) plain = false;
    if (plain) {
        line.append(value);
        return;
    }
    line.push_back('"');
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            line.push_back('\\');
            line.push_back(static_cast<char>(c));
        } else if (c < ' ' || c == 0x7f) {
            char hex[8];
            // Control bytes become visible escapes: a newline is written as \x0a and cannot break
            // the line in two.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            line.append(hex);
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    line.push_back('"');
}

std::string start(LogLevel level, std::string_view event) {
    std::string line = "time=";
    // Position 10 is the space between date and time; putting T there, and Z after the seconds,
    // keeps the time free of spaces and so unquoted.
    line += formatUtc(std::chrono::system_clock::now()).replace(10, 1, "T");
    line += "Z level=";
    line += levelName(level);
    line += " event=";
    appendValue(line, event);
    return line;
}

}  // namespace

std::optional<LogLevel> parseLogLevel(std::string_view text) {
    for (LogLevel l :
         {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error, LogLevel::Off})
        if (text == levelName(l)) return l;
    return std::nullopt;
}

bool Logger::sampled(int status) {
    // A limit of 0 means no sampling. Server errors return before the counters, so they use up
    // none of the second's allowance.
    if (requestsPerSecond_ == 0 || status >= 500) return true;
    // The steady clock keeps the windows intact when the wall clock is adjusted.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::string summary;
    bool keep = false;
    {
        std::lock_guard lock(sampleMutex_);
        if (now != second_) {
            if (suppressed_) {
                summary = start(LogLevel::Info, "requests_not_logged");
                summary += " count=" + std::to_string(suppressed_);
                summary += " status_4xx=" + std::to_string(suppressed4xx_);
                // The summary waits for the next sampled request, so the span can exceed one
                // second: counts from second 100 reported at 107 give seconds=7.
                summary += " seconds=" + std::to_string(now - second_);
            }
            second_ = now;
            written_ = 0;
            suppressed_ = suppressed4xx_ = 0;
        }
        // With a limit of 5, written_ values 0 to 4 let five lines through; the sixth request is
        // counted as suppressed.
        keep = written_ < requestsPerSecond_;
        if (keep) {
            ++written_;
        } else {
            ++suppressed_;
            if (status >= 400) ++suppressed4xx_;
        }
    }
    // Written after the sampling lock is released, so slow output does not hold up other threads'
    // counting. It also comes before the line of the request that opened the new second.
    if (!summary.empty()) write(summary);
    return keep;
}

void Logger::request(const RequestLine& r) {
    // The level is tested first, so with request lines switched off nothing is counted and no
    // summary appears.
    if (!enabled(LogLevel::Info) || !sampled(r.status)) return;
    std::string line = start(LogLevel::Info, "request");
    line += " method=";
    appendValue(line, r.method);
    line += " path=";
    appendValue(line, r.path);
    line += " status=" + std::to_string(r.status);
    line += " bytes_in=" + std::to_string(r.bytesIn);
    line += " bytes_out=" + std::to_string(r.bytesOut);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", r.milliseconds);
    line += " ms=";
    line += ms;
    line += " account=";
    appendValue(line, r.account.empty() ? std::string_view("-") : r.account);
    write(line);
}

void Logger::message(LogLevel level, std::string_view event, std::string_view detail) {
    if (!enabled(level)) return;
    std::string line = start(level, event);
    if (!detail.empty()) {
        line += " detail=";
        appendValue(line, detail);
    }
    write(line);
}

void Logger::write(const std::string& line) {
    // The lock covers both print and flush, so lines from different threads do not mix.
    std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

}  // namespace caseroll::server
