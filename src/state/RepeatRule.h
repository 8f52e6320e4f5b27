#pragma once
// How an appointment repeats, as the appointment record holds it; its occurrences are the appointments room's.
#include <vector>

namespace veldrin {

enum class RepeatKind { None, Daily, Weekdays, Weekly, MonthlyByDay, MonthlyByWeekday, Yearly };
enum class RepeatEnd { Never, Until, Count };

// A repeat of an appointment whose own time is the first occurrence. Occurrences are wall-clock
// day numbers: 09:00 stays 09:00 across a change of daylight-saving time. A month or a year
// without the day the rule names (the 31st, the 29th of February, a fifth Tuesday) is skipped,
// never moved to a neighbouring day.
struct RepeatRule {
    RepeatKind Kind = RepeatKind::None;
    int Interval = 1;  // every n days, weeks, months or years
    // Weekly: the days, bit 0 Sunday to bit 6 Saturday; none means the first occurrence's day.
    unsigned WeekDays = 0;
    // MonthlyByDay: the day of the month, 0 for the first occurrence's. MonthlyByWeekday: the
    // nth (1 to 5) of a weekday (1 Sunday to 7 Saturday), 0 for the first occurrence's.
    int MonthDay = 0;
    int Nth = 0;
    int Weekday = 0;
    RepeatEnd End = RepeatEnd::Never;
    double UntilDay = 0;  // the last day that may hold an occurrence (whole day number)
    int Count = 0;        // occurrences in all, the skipped ones included
    std::vector<double> Skipped;  // whole day numbers of occurrences left out, ascending

    bool Repeats() const { return Kind != RepeatKind::None; }
    bool operator==(const RepeatRule&) const = default;
};

}  // namespace veldrin
