#pragma once
// How an appointment repeats, its occurrences, and the text form of a rule (the RRULE value).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/RepeatRule.h"

namespace veldrin {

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
