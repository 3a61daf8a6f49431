/*
 * Holds a duration as one signed 64-bit millisecond count, from which the other figures are
 * derived on demand. The component getters give the part left over after the larger units, while
 * the total getters give the whole span in one unit as a fraction.
 */
#pragma once

#include <cstdint>

namespace caseroll {

// A signed duration with millisecond resolution. Components truncate toward zero, so every
// component of a negative span is zero or negative, as the game's elapsed-time tests expect.
class TimeSpan {
public:
    constexpr TimeSpan() = default;
    static constexpr TimeSpan fromMilliseconds(std::int64_t ms) { return TimeSpan(ms); }
    static constexpr TimeSpan fromSeconds(double s) {
        // The cast drops any fraction of a millisecond toward zero: 1.5 ms becomes 1 and -1.5 ms
        // becomes -1.
        return TimeSpan(static_cast<std::int64_t>(s * 1000.0));
    }
    // Minutes and hours pass through fromSeconds, so they are cut to whole milliseconds in one
    // place.
    static constexpr TimeSpan fromMinutes(double m) { return fromSeconds(m * 60.0); }
    static constexpr TimeSpan fromHours(double h) { return fromSeconds(h * 3600.0); }

    constexpr int days() const { return static_cast<int>(ms_ / kDay); }
    // The remainder removes whole days before hours are taken. For -5'400'000 ms, hours() is -1
    // and minutes() is -30, while totalHours() is -1.5.
    constexpr int hours() const { return static_cast<int>(ms_ % kDay / kHour); }
    constexpr int minutes() const { return static_cast<int>(ms_ % kHour / kMinute); }
    constexpr int seconds() const { return static_cast<int>(ms_ % kMinute / kSecond); }
    constexpr int milliseconds() const { return static_cast<int>(ms_ % kSecond); }

    constexpr double totalDays() const { return static_cast<double>(ms_) / kDay; }
    constexpr double totalHours() const { return static_cast<double>(ms_) / kHour; }
    constexpr double totalMinutes() const { return static_cast<double>(ms_) / kMinute; }
    constexpr double totalSeconds() const { return static_cast<double>(ms_) / kSecond; }
    constexpr std::int64_t totalMilliseconds() const { return ms_; }

    constexpr TimeSpan operator-() const { return TimeSpan(-ms_); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ms_ + o.ms_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ms_ - o.ms_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    constexpr explicit TimeSpan(std::int64_t ms) : ms_(ms) {}
    static constexpr std::int64_t kSecond = 1000;
    static constexpr std::int64_t kMinute = 60 * kSecond;
    static constexpr std::int64_t kHour = 60 * kMinute;
    static constexpr std::int64_t kDay = 24 * kHour;
    std::int64_t ms_ = 0;
};

}  // namespace caseroll
