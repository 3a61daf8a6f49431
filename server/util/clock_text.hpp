#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace caseroll::server {

// "yyyy-MM-dd HH:mm:ss" in UTC: the server clock's text form that the game stores and compares.
std::string formatUtc(std::chrono::system_clock::time_point t);

// Seconds since 1970 in UTC, the form timestamps take in storage.
std::int64_t unixSeconds(std::chrono::system_clock::time_point t);

}  // namespace caseroll::server
