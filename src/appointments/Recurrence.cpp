// How an appointment repeats, its occurrences, and the text form of a rule (the RRULE value).
#include "appointments/Recurrence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "appointments/Appointments.h"
#include "appointments/TimeText.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"

namespace veldrin {

namespace {

// Turns a repeat rule and a first moment into a run of moments, and the rule and its skipped days
// into text and back. StartOf takes the first moment apart, ForEachLaterDay produces the whole
// days the rule names, and ForEachOccurrence applies the end and the skipped days before handing
// moments to a visitor, which returns false to stop. NextOccurrence and Occurrences are two such
// visitors. Fields a rule leaves open are filled from the first occurrence, in the walk and in the
// formatted text alike.
constexpr int kLastYear = 9999;
constexpr unsigned kWorkWeek = 0b0111110;  // Monday to Friday
// Indexed by day number less one, so the order must follow DayBit's numbering: TU is at index 2,
// DayCode gives 3 for it and DayBit(3) is 0b0000100.
constexpr std::array<const char*, 7> kDayCodes{"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// The bit of a day of the week, 1 Sunday to 7 Saturday.
unsigned DayBit(int dayOfWeek) { return 1u << (dayOfWeek - 1); }

struct Start {
    double Day = 0;       // whole day of the first occurrence
    double TimeOfDay = 0; // its time, kept for every occurrence
    CivilDate Date;
    int Weekday = 1;
};

Start StartOf(double first) {
    MomentParts parts = SplitMoment(first);
    Start s;
    s.Day = static_cast<double>(parts.Day);
    s.TimeOfDay = static_cast<double>(parts.MsOfDay) / kMsPerDay;
    s.Date = DecodeDate(s.Day);
    s.Weekday = DayOfWeek(s.Day);
    return s;
}

// Every day the rule names after the first one, in order, until visit says enough or the
// calendar ends. The first occurrence itself always counts, whether or not the rule names it.
template <class Visit>
void ForEachLaterDay(const Start& s, const RepeatRule& rule, Visit visit) {
    // An interval of zero or less would keep the loops below from moving forward, so it counts as
    // 1.
    const int step = std::max(1, rule.Interval);
    switch (rule.Kind) {
        case RepeatKind::None: return;
        case RepeatKind::Daily: {
            const double last = *EncodeDate(kLastYear, 12, 31);
            for (double day = s.Day + step; day <= last; day += step)
                if (!visit(day)) return;
            return;
        }
        case RepeatKind::Weekdays:
        case RepeatKind::Weekly: {
            unsigned mask = rule.Kind == RepeatKind::Weekdays ? kWorkWeek : rule.WeekDays & 0x7F;
            // A weekly rule with no days chosen repeats on the weekday of the first occurrence.
            if (mask == 0) mask = DayBit(s.Weekday);
            // Weeks start on Monday, as an RRULE's do unless it says otherwise.
            const double monday = s.Day - (s.Weekday + 5) % 7;
            const double last = *EncodeDate(kLastYear, 12, 31);
            // Steps from the Monday on or before the first day, so an interval of 2 skips whole
            // Monday to Sunday weeks. For a first day on Wednesday, (4 + 5) % 7 is 2, and that
            // Monday is two days back.
            for (double week = monday; week <= last; week += 7.0 * step) {
                for (int offset = 0; offset < 7; ++offset) {
                    const double day = week + offset;
                    // Offset 0 is Monday, day number 2, and offset 6 wraps to Sunday, day number
                    // 1. The first day is passed over too, as ForEachOccurrence has already
                    // offered it.
                    if (day <= s.Day || !(mask & DayBit((offset + 1) % 7 + 1))) continue;
                    if (day > last || !visit(day)) return;
                }
            }
            return;
        }
        case RepeatKind::MonthlyByDay:
        case RepeatKind::MonthlyByWeekday: {
            const int monthDay = rule.MonthDay > 0 ? rule.MonthDay : s.Date.Day;
            // For a first occurrence on the 15th, (15 - 1) / 7 + 1 is 3: the third such weekday of
            // its month.
            const int nth = rule.Nth > 0 ? rule.Nth : (s.Date.Day - 1) / 7 + 1;
            const int weekday = rule.Weekday > 0 ? rule.Weekday : s.Weekday;
            // Months run as one number, so adding the interval carries over the year end: 2025 *
            // 12 + 11 is December 2025, and one more is January 2026. The walk starts in the first
            // occurrence's own month, since the rule's day may still lie ahead there.
            for (long months = s.Date.Year * 12L + (s.Date.Month - 1);; months += step) {
                const int year = static_cast<int>(months / 12), month = static_cast<int>(months % 12) + 1;
                if (year > kLastYear) return;
                int day = monthDay;
                if (rule.Kind == RepeatKind::MonthlyByWeekday) {
                    const int firstWeekday = DayOfWeek(*EncodeDate(year, month, 1));
                    // Goes from the 1st to the first wanted weekday, then on by whole weeks. For
                    // the second Tuesday of a month that starts on a Friday, (3 - 6 + 7) % 7 is 4,
                    // so the day is 1 + 4 + 7 = 12.
                    day = 1 + (weekday - firstWeekday + 7) % 7 + (nth - 1) * 7;
                }
                // A short month is passed over, not moved to its last day, and uses up none of a
                // count: the 31st goes from March to May.
                if (day > DaysInMonth(year, month)) continue;  // no such day this month
                const double at = *EncodeDate(year, month, day);
                if (at > s.Day && !visit(at)) return;
            }
            return;
        }
        case RepeatKind::Yearly: {
            for (int year = s.Date.Year + step; year <= kLastYear; year += step) {
                // From 29 February 2024 with an interval of 1, the next visit is in 2028.
                if (s.Date.Day > DaysInMonth(year, s.Date.Month)) continue;  // 29 February
                if (!visit(*EncodeDate(year, s.Date.Month, s.Date.Day))) return;
            }
            return;
        }
    }
}

// The occurrences in order, the ends and the skipped days applied; visit says when to stop.
template <class Visit>
void ForEachOccurrence(double first, const RepeatRule& rule, Visit visit) {
    const Start s = StartOf(first);
    int counted = 0;
    auto offer = [&](double day) {
        ++counted;  // a skipped occurrence still uses up one of the count
        // The count includes the first occurrence, and one below 1 acts as 1. With Count 3 on a
        // daily rule whose second day is skipped, visit sees two moments.
        if (rule.End == RepeatEnd::Count && counted > std::max(1, rule.Count)) return false;
        const double moment = CombineDateAndTime(day, s.TimeOfDay);
        if (rule.End == RepeatEnd::Until && day > std::floor(rule.UntilDay)) return false;
        // The binary search needs Skipped in ascending order and made of whole days, as
        // ParseSkippedDays leaves it. Returning true goes on with the walk.
        if (std::binary_search(rule.Skipped.begin(), rule.Skipped.end(), day)) return true;
        return visit(moment);
    };
    if (!offer(s.Day)) return;
    // offer is copied here, but it captures counted by reference, so the first occurrence stays in
    // the count.
    ForEachLaterDay(s, rule, offer);
}

void AppendNumber(std::string& out, long long n) { AppendDecimal(out, n); }

std::string DateDigits(double day) {
    CivilDate d = DecodeDate(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d.Year, d.Month, d.Day);
    return buffer;
}

// Reads the first eight characters and ignores the rest, so callers check the full length. Digits
// that make no date are left to EncodeDate, whose answer may be empty.
std::optional<double> ParseDateDigits(std::string_view v) {
    if (v.size() < 8) return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t widths[3] = {4, 2, 2};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < widths[k]; ++i, ++at) {
            if (v[at] < '0' || v[at] > '9') return std::nullopt;
            parts[k] = parts[k] * 10 + (v[at] - '0');
        }
    }
    return EncodeDate(parts[0], parts[1], parts[2]);
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The pieces are views into text, which must outlive them. Empty pieces are kept, and empty text
// gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == at) {
            parts.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return parts;
}

// The day number, 1 Sunday to 7 Saturday, or 0 for an unknown code. The match is exact, so code
// must be in upper case already.
int DayCode(std::string_view code) {
    for (size_t k = 0; k < kDayCodes.size(); ++k)
        if (code == kDayCodes[k]) return static_cast<int>(k) + 1;
    return 0;
}

std::optional<int> SmallNumber(std::string_view text, int least, int most) {
    std::optional<long long> n = ParseInteger(text);
    // The range is checked on the wide number before it is narrowed to int, so an oversized value
    // is refused rather than cut short.
    if (!n || *n < least || *n > most || text.empty() || text[0] == ' ') return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

std::optional<double> NextOccurrence(double first, const RepeatRule& rule, double from) {
    std::optional<double> found;
    // Compared on the straight scale, minute by minute, so the first occurrence is found at
    // its own minute whatever the rounding of the moment asked about.
    auto key = [](double moment) {
        // Below day zero CombineDateAndTime subtracts the time, so 06:00 on day -2 is -2.25 and
        // 18:00 is -2.75: the raw values run backwards within a day, and comparing them would give
        // the wrong order.
        MomentParts p = SplitMoment(moment);
        return p.Day * kMsPerDay + p.MsOfDay;
    };
    const long long wanted = key(from);
    ForEachOccurrence(first, rule, [&](double moment) {
        if (key(moment) < wanted) return true;
        found = moment;
        return false;
    });
    return found;
}

std::vector<double> Occurrences(double first, const RepeatRule& rule, size_t limit) {
    std::vector<double> out;
    // The visitor adds before it compares, so without this a limit of zero would return one
    // moment.
    if (limit == 0) return out;
    ForEachOccurrence(first, rule, [&](double moment) {
        out.push_back(moment);
        return out.size() < limit;
    });
    return out;
}

// Open days are filled in by the same formulas as in ForEachLaterDay. The two must stay alike, or
// the text would name other days than the walk visits.
std::string FormatRepeatRule(double first, const RepeatRule& rule) {
    const Start s = StartOf(first);
    std::string out = "FREQ=";
    auto days = [&](unsigned mask) {
        std::string list;
        // Monday first, as a week is read.
        for (int k = 0; k < 7; ++k) {
            const int dayOfWeek = (k + 1) % 7 + 1;
            if (!(mask & DayBit(dayOfWeek))) continue;
            if (!list.empty()) list += ',';
            list += kDayCodes[static_cast<size_t>(dayOfWeek - 1)];
        }
        return list;
    };
    switch (rule.Kind) {
        case RepeatKind::None: return {};
        case RepeatKind::Daily: out += "DAILY"; break;
        // Written as a weekly rule with five days. ParseRepeatRule turns it back into Weekdays at
        // interval 1, and into Weekly with the same days at a longer one.
        case RepeatKind::Weekdays: out += "WEEKLY;BYDAY=" + days(kWorkWeek); break;
        case RepeatKind::Weekly:
            out += "WEEKLY;BYDAY=" + days(rule.WeekDays & 0x7F ? rule.WeekDays & 0x7F : DayBit(s.Weekday));
            break;
        case RepeatKind::MonthlyByDay:
            out += "MONTHLY;BYMONTHDAY=";
            AppendNumber(out, rule.MonthDay > 0 ? rule.MonthDay : s.Date.Day);
            break;
        case RepeatKind::MonthlyByWeekday:
            out += "MONTHLY;BYDAY=";
            AppendNumber(out, rule.Nth > 0 ? rule.Nth : (s.Date.Day - 1) / 7 + 1);
            out += kDayCodes[static_cast<size_t>((rule.Weekday > 0 ? rule.Weekday : s.Weekday) - 1)];
            break;
        case RepeatKind::Yearly: out += "YEARLY"; break;
    }
    if (rule.Interval > 1) {
        out += ";INTERVAL=";
        AppendNumber(out, rule.Interval);
    }
    if (rule.End == RepeatEnd::Count) {
        out += ";COUNT=";
        AppendNumber(out, std::max(1, rule.Count));
    } else if (rule.End == RepeatEnd::Until) {
        // Floating, as the appointment's own time is; the whole last day is in.
        out += ";UNTIL=" + DateDigits(std::floor(rule.UntilDay)) + "T235959";
    }
    return out;
}

// Collects the parts first and judges most of them after the loop, because they may come in any
// order and the meaning of BYDAY depends on FREQ. Text without FREQ, empty text included, ends in
// the last branch as nothing.
std::optional<RepeatRule> ParseRepeatRule(std::string_view text) {
    RepeatRule rule;
    std::string freq;
    std::string byDay, byMonthDay, byMonth;
    std::string weekStart = "MO";
    bool hasCount = false, hasUntil = false;
    for (std::string_view part : Split(text, ';')) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string name = Upper(part.substr(0, eq));
        const std::string value = Upper(part.substr(eq + 1));
        if (name == "FREQ") freq = value;
        else if (name == "INTERVAL") {
            std::optional<int> n = SmallNumber(value, 1, 1000);
            if (!n) return std::nullopt;
            rule.Interval = *n;
        } else if (name == "COUNT") {
            std::optional<int> n = SmallNumber(value, 1, 100000);
            if (!n) return std::nullopt;
            rule.End = RepeatEnd::Count;
            rule.Count = *n;
            hasCount = true;
        } else if (name == "UNTIL") {
            std::optional<double> day = ParseDateDigits(value);
            if (!day || (value.size() != 8 && value.size() != 15 && value.size() != 16)) return std::nullopt;
            rule.End = RepeatEnd::Until;
            rule.UntilDay = *day;
            hasUntil = true;
        } else if (name == "BYDAY") byDay = value;
        else if (name == "BYMONTHDAY") byMonthDay = value;
        else if (name == "BYMONTH") byMonth = value;
        else if (name == "WKST") weekStart = value;
        else {
            return std::nullopt;  // BYSETPOS, BYHOUR, BYYEARDAY, ...: more than a repeat here says
        }
    }
    if (hasCount && hasUntil) return std::nullopt;
    // Weeks here start on Monday; another start changes which days fall in a skipped week.
    if (weekStart != "MO" && freq == "WEEKLY" && rule.Interval > 1) return std::nullopt;
    if (!byMonth.empty() && freq != "YEARLY") return std::nullopt;
    if (freq == "DAILY") {
        if (!byMonthDay.empty()) return std::nullopt;
        // Monday to Friday equals Weekdays only at interval 1. Every second day that is also a
        // workday is another series, and is refused.
        if (byDay.empty()) rule.Kind = RepeatKind::Daily;
        else if (byDay == "MO,TU,WE,TH,FR" && rule.Interval == 1) rule.Kind = RepeatKind::Weekdays;
        else return std::nullopt;
    } else if (freq == "WEEKLY") {
        if (!byMonthDay.empty()) return std::nullopt;
        unsigned mask = 0;
        if (!byDay.empty())
            for (std::string_view code : Split(byDay, ',')) {
                const int d = DayCode(code);
                if (d == 0) return std::nullopt;  // "1MO" and the like mean nothing weekly
                mask |= DayBit(d);
            }
        if (mask == kWorkWeek && rule.Interval == 1) rule.Kind = RepeatKind::Weekdays;
        else {
            rule.Kind = RepeatKind::Weekly;
            // Without BYDAY the mask is zero, which leaves the weekday to the first occurrence.
            rule.WeekDays = mask;
        }
    } else if (freq == "MONTHLY") {
        if (!byDay.empty() && !byMonthDay.empty()) return std::nullopt;
        if (!byDay.empty()) {
            // One weekday with its place in the month: "2TU". The last ("-1FR") is not kept.
            if (byDay.size() < 3 || byDay.find(',') != std::string::npos) return std::nullopt;
            // Splits "2TU" into 2 and TU. The length check above also keeps size() - 2 from
            // wrapping around.
            std::optional<int> nth = SmallNumber(std::string_view(byDay).substr(0, byDay.size() - 2), 1, 5);
            const int d = DayCode(std::string_view(byDay).substr(byDay.size() - 2));
            if (!nth || d == 0) return std::nullopt;
            rule.Kind = RepeatKind::MonthlyByWeekday;
            rule.Nth = *nth;
            rule.Weekday = d;
        } else {
            rule.Kind = RepeatKind::MonthlyByDay;
            if (!byMonthDay.empty()) {
                std::optional<int> n = SmallNumber(byMonthDay, 1, 31);
                if (!n) return std::nullopt;
                rule.MonthDay = *n;
            }
        }
    } else if (freq == "YEARLY") {
        // Only the first occurrence's own day of its own month: that is what the rule repeats.
        if (!byDay.empty() || !byMonthDay.empty() || !byMonth.empty()) return std::nullopt;
        rule.Kind = RepeatKind::Yearly;
    } else {
        return std::nullopt;
    }
    return rule;
}

std::string FormatSkippedDays(const std::vector<double>& days) {
    std::string out;
    for (double day : days) {
        if (!out.empty()) out += ',';
        out += DateDigits(day);
    }
    return out;
}

std::optional<std::vector<double>> ParseSkippedDays(std::string_view text) {
    std::vector<double> days;
    // Empty text means no skipped days and is no error. Split would give one empty piece, which
    // the length check refuses.
    if (text.empty()) return days;
    for (std::string_view part : Split(text, ',')) {
        // A date-time (an EXDATE of a timed event) names its day.
        if (part.size() != 8 && part.size() != 15 && part.size() != 16) return std::nullopt;
        std::optional<double> day = ParseDateDigits(part);
        if (!day) return std::nullopt;
        days.push_back(*day);
    }
    // ForEachOccurrence searches this list by halves, so it must be in order. Sorting also brings
    // equal days together, which unique needs to drop them.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

}  // namespace veldrin
