// Day numbers (days since 30 December 1899, time of day as the fraction) and calendar dates.
#include "plan/DayNumber.h"

#include <cmath>

namespace veldrin {
namespace {

constexpr std::int64_t kUnixEpochDayNumber = 25569;  // 1 January 1970

// Proleptic Gregorian day counts from 1 January 1970, valid far beyond years 1..9999.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Neri and Schneider's Euclidean affine form: only multiplications and shifts on 32 bits,
// several times faster than the era divisions; the shift by 82 eras covers every
// day number the plan can hold.
CivilDate CivilFromDays(std::int64_t z) {
    constexpr std::uint32_t kEras = 82;
    constexpr std::uint32_t kShift = 719468 + 146097 * kEras;
    constexpr std::uint32_t kYears = 400 * kEras;
    const std::uint32_t n = static_cast<std::uint32_t>(z + kShift);
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t nc = n1 % 146097 / 4;
    const std::uint32_t n2 = 4 * nc + 3;
    const std::uint64_t p2 = std::uint64_t{2939745} * n2;
    const std::uint32_t yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745 / 4;
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const std::uint32_t month = n3 >> 16;
    const std::uint32_t day = (n3 & 0xFFFF) / 2141;
    const std::uint32_t january = dayOfYear >= 306;
    return {static_cast<int>(static_cast<std::int64_t>(100 * century + yearOfCentury) - kYears + january),
            static_cast<int>(january ? month - 12 : month), static_cast<int>(day + 1)};
}

// The date part counts towards zero, so that -1.25 is 29 December 1899 at 06:00,
// which is how the day-number convention has always treated days before day 0.
double WholeDays(double dayNumber) { return std::trunc(dayNumber); }

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<double> EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                             static_cast<unsigned>(day)) +
                               kUnixEpochDayNumber);
}

std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return std::nullopt;
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

CivilDate DecodeDate(double dayNumber) {
    // Outside years 1 to 9999 no text could hold the date; keep the arithmetic defined.
    if (!std::isfinite(dayNumber) || dayNumber < -693593.0 || dayNumber >= 2958466.0) return {};
    return CivilFromDays(static_cast<std::int64_t>(WholeDays(dayNumber)) - kUnixEpochDayNumber);
}

TimeOfDay DecodeTime(double dayNumber) {
    if (!std::isfinite(dayNumber)) return {};
    double fraction = std::fabs(dayNumber - WholeDays(dayNumber));
    auto ms = static_cast<std::int64_t>(std::llround(fraction * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    TimeOfDay t;
    t.Millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    t.Second = static_cast<int>(ms % 60);
    ms /= 60;
    t.Minute = static_cast<int>(ms % 60);
    t.Hour = static_cast<int>(ms / 60);
    return t;
}

int DayOfWeek(double dayNumber) {
    // Day 0 (30 December 1899) was a Saturday. A value no date can name is day 0, as
    // DecodeDate makes it, rather than an undefined conversion to an integer.
    if (!std::isfinite(dayNumber) || dayNumber < -693593.0 || dayNumber >= 2958466.0) return 7;
    auto days = static_cast<std::int64_t>(WholeDays(dayNumber));
    auto r = static_cast<int>(((days + 6) % 7 + 7) % 7);
    return r + 1;
}

}  // namespace veldrin
