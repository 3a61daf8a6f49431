#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace caseroll::server {

enum class LogLevel { Debug, Info, Warn, Error, Off };

std::optional<LogLevel> parseLogLevel(std::string_view text);

// What one request line carries. Tokens and record bodies have no field here on purpose.
struct RequestLine {
    std::string_view method;
    std::string_view path;
    int status = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    double milliseconds = 0;
    std::string_view account;  // empty when the request named no signed-in account
};

// Structured lines ("key=value ...") to one stream; safe to use from every worker thread.
// Above `requestsPerSecond` request lines in one second the rest of that second's requests
// are counted and summed up in one line; server errors (5xx) and messages always log.
class Logger {
public:
    Logger(std::FILE* out, LogLevel level, unsigned requestsPerSecond = 0)
        : out_(out), level_(level), requestsPerSecond_(requestsPerSecond) {}

    bool enabled(LogLevel level) const { return level >= level_ && level_ != LogLevel::Off; }
    void request(const RequestLine& line);
    void message(LogLevel level, std::string_view event, std::string_view detail = {});

private:
    void write(const std::string& line);

    // Whether this request line is one of its second's first few; writes the summary of the
    // second before when a new one begins.
    bool sampled(int status);

    std::FILE* out_;
    LogLevel level_;
    unsigned requestsPerSecond_;
    std::mutex mutex_;
    std::mutex sampleMutex_;
    std::int64_t second_ = 0;
    unsigned written_ = 0;
    std::uint64_t suppressed_ = 0;
    std::uint64_t suppressed4xx_ = 0;
};

}  // namespace caseroll::server
