#pragma once
// How an appointment repeats, its occurrences, and the text form of a rule (the RRULE value).
#include <optional>
#include <string>
#include <string_view>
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

// The first occurrence at or after the moment from, or nothing when the rule has ended. A rule
// that does not repeat has its one occurrence, first.
std::optional<double> NextOccurrence(double first, const RepeatRule& rule, double from);

// The occurrences from first on, at most limit of them, the skipped ones left out.
std::vector<double> Occurrences(double first, const RepeatRule& rule, size_t limit);

// The rule as an RRULE value ("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10"); the skipped days are not in
// it. first is the first occurrence, whose weekday or day of the month fills in a rule that
// leaves them open.
std::string FormatRepeatRule(double first, const RepeatRule& rule);

// Reads an RRULE value into a rule; nothing when it names a repeat that an appointment here
// cannot keep (hourly, several days of the month, the last weekday, ...). A DATE-TIME UNTIL is
// taken at its day, as the occurrences are whole days apart.
std::optional<RepeatRule> ParseRepeatRule(std::string_view text);

// "20261231" forms for the skipped days, comma separated, and back; nothing when one is wrong.
std::string FormatSkippedDays(const std::vector<double>& days);
std::optional<std::vector<double>> ParseSkippedDays(std::string_view text);

}  // namespace veldrin
