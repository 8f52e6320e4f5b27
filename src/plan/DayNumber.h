#pragma once
// Day numbers (days since 30 December 1899, time of day as the fraction) and calendar dates.
#include <cstdint>
#include <optional>

namespace veldrin {

// A day number counts days since 30 December 1899 (day 0); the fraction is the time of day.
struct CivilDate {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    bool operator==(const CivilDate&) const = default;
};

struct TimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Years 1 to 9999 only, as every date text can express.
std::optional<double> EncodeDate(int year, int month, int day);
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond = 0);
CivilDate DecodeDate(double dayNumber);
TimeOfDay DecodeTime(double dayNumber);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(double dayNumber);

}  // namespace veldrin
