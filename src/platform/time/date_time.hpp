#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time/time_span.hpp"

namespace caseroll {

// A local wall-clock date-time (no zone), millisecond resolution.
class DateTime {
public:
    constexpr DateTime() = default;
    static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0, int millisecond = 0);
    static constexpr DateTime fromEpochMilliseconds(std::int64_t ms) { return DateTime(ms); }
    constexpr std::int64_t epochMilliseconds() const { return ms_; }

    // The game's one date-and-time text form, "yyyy-MM-dd HH:mm:ss"; parse accepts exactly
    // what toText writes, so a stored time reads back to the second.
    std::string toText() const;
    static std::optional<DateTime> parse(std::string_view text);

    constexpr DateTime operator+(TimeSpan s) const { return DateTime(ms_ + s.totalMilliseconds()); }
    constexpr TimeSpan operator-(DateTime o) const {
        return TimeSpan::fromMilliseconds(ms_ - o.ms_);
    }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t ms) : ms_(ms) {}
    std::int64_t ms_ = 0;
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual DateTime now() const = 0;
};

// The machine's local time.
class SystemClock final : public LocalClock {
public:
    DateTime now() const override;
};

// A clock that tests set and advance by hand.
class ManualClock final : public LocalClock {
public:
    explicit ManualClock(DateTime start = DateTime::fromCivil(2026, 1, 1, 12, 0, 0))
        : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime t) { now_ = t; }
    void advance(TimeSpan s) { now_ = now_ + s; }

private:
    DateTime now_;
};

}  // namespace caseroll
