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
class Logger {
public:
    Logger(std::FILE* out, LogLevel level) : out_(out), level_(level) {}

    bool enabled(LogLevel level) const { return level >= level_ && level_ != LogLevel::Off; }
    void request(const RequestLine& line);
    void message(LogLevel level, std::string_view event, std::string_view detail = {});

private:
    void write(const std::string& line);

    std::FILE* out_;
    LogLevel level_;
    std::mutex mutex_;
};

}  // namespace caseroll::server
