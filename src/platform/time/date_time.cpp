/*
 * Converts between calendar fields, the stored text form and a count of milliseconds since
 * 1970-01-01 00:00. No zone is applied in either direction, so the count stands for wall-clock
 * time; SystemClock is where the machine's zone enters. fromCivil is the common way in for both
 * parse and the clock, and it does not check its fields, so parse does that first.
 */
#include "platform/time/date_time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace caseroll {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Accepts digits only, so a sign or a space is refused where std::stoi would take it. `out` is
// written only on success.
bool parseDigits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    using namespace std::chrono;
    const auto days =
        sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day))
            .time_since_epoch()
            .count();
    // The LL factors widen the sum to 64 bits. 1970-01-02 00:00:01 gives 86'400'000 + 1000 =
    // 86'401'000.
    return DateTime(days * kMsPerDay + ((hour * 60LL + minute) * 60LL + second) * 1000LL +
                    millisecond);
}

std::string DateTime::toText() const {
    using namespace std::chrono;
    std::int64_t days = ms_ / kMsPerDay;
    std::int64_t rem = ms_ % kMsPerDay;
    // Division truncates toward zero, so a time before 1970 must borrow a day. For ms_ = -1, days
    // 0 and rem -1 become -1 and 86'399'999, which prints 1969-12-31 23:59:59.
    if (rem < 0) {
        rem += kMsPerDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    const std::int64_t secs = rem / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!parseDigits(t, 0, 4, y) || !parseDigits(t, 5, 2, mo) || !parseDigits(t, 8, 2, d) ||
        !parseDigits(t, 11, 2, h) || !parseDigits(t, 14, 2, mi) || !parseDigits(t, 17, 2, s))
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(mo),
                                          std::chrono::day(d)};
    // ok() knows month lengths and leap years: 2025-02-29 is refused, 2024-02-29 passes.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return fromCivil(y, mo, d, h, mi, s);
}

DateTime SystemClock::now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&tt, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // The local fields are counted as if they had no zone, so the result differs from Unix time by
    // the zone's offset.
    return DateTime::fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, static_cast<int>(ms));
}

}  // namespace caseroll
