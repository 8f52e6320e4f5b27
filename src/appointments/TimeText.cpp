// Times of day and moments read as the appointment fields and file write them.
#include "appointments/TimeText.h"

#include <cmath>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/TextScan.h"

namespace veldrin {

namespace {

// 0 for the morning, 12 for the afternoon, -1 when no designator stands at pos.
int ScanDesignator(std::string_view s, size_t& pos, const RegionalSettings& r) {
    SkipBlanks(s, pos);
    if (ScanWordNoCase(s, pos, r.TimeAMString) || ScanWordNoCase(s, pos, "AM")) return 0;
    if (ScanWordNoCase(s, pos, r.TimePMString) || ScanWordNoCase(s, pos, "PM")) return 12;
    return -1;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The designator as a word of its own at pos, so that the letters of a zone name after
// the time are not taken for one.
int DesignatorWordAt(std::string_view s, size_t& pos, const RegionalSettings& r) {
    if (pos > 0 && IsAsciiLetter(s[pos - 1])) return -1;
    size_t at = pos;
    int base = ScanDesignator(s, at, r);
    if (base < 0 || (at < s.size() && IsAsciiLetter(s[at]))) return -1;
    pos = at;
    return base;
}

std::optional<double> HoursMinutesSeconds(int base, int hour, int minute, int second) {
    if (base >= 0) {
        if (hour == 0 || hour > 12) return std::nullopt;
        hour = hour % 12 + base;
    }
    return EncodeTime(hour, minute, second);
}

// Whether c is part of the long time form's own text rather than of one of its fields:
// quoted text, or a sign that is no pattern letter.
bool InLongTimeText(char c, const RegionalSettings& regional) {
    if (c == ' ') return true;
    if (regional.TimeSeparator.find(c) != std::string::npos) return true;
    const std::string& pattern = regional.LongTimeFormat;
    char quote = 0;
    for (char p : pattern) {
        if (quote) {
            if (p == quote) quote = 0;
            else if (p == c) return true;
        } else if (p == '"' || p == '\'') {
            quote = p;
        } else if (p == c && !IsAsciiLetter(p)) {
            return true;
        }
    }
    return false;
}

// A long time form may put words between and after the numbers ("15時00分00秒", "오후
// 3시 0분 0초", "15:00:00 (CET)"), which the strict reading refuses. Here the numbers are
// taken in order as hours, minutes and seconds, the designator wherever it stands, and
// the form's own text is passed over; anything else is no time.
std::optional<double> ParseTimeWithWords(std::string_view s, const RegionalSettings& regional) {
    int numbers[3] = {0, 0, 0};
    int count = 0;
    int base = -1;
    size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] >= '0' && s[pos] <= '9') {
            if (count == 3) return std::nullopt;
            if (!ScanNumber(s, pos, numbers[count])) return std::nullopt;
            ++count;
            continue;
        }
        if (base < 0) {
            base = DesignatorWordAt(s, pos, regional);
            if (base >= 0) continue;
        }
        if (!InLongTimeText(s[pos], regional)) return std::nullopt;
        ++pos;
    }
    if (count == 0) return std::nullopt;
    return HoursMinutesSeconds(base, numbers[0], numbers[1], numbers[2]);
}

}  // namespace

std::optional<double> ParseWrittenTime(std::string_view text, const RegionalSettings& regional) {
    if (auto time = ParseTime(text, regional)) return time;
    return ParseTimeWithWords(text, regional);
}

std::optional<double> ParseTime(std::string_view s, const RegionalSettings& regional) {
    size_t pos = 0;
    int base = ScanDesignator(s, pos, regional);
    int hour = 0, minute = 0, second = 0;
    if (!ScanNumber(s, pos, hour)) return std::nullopt;
    if (ScanText(s, pos, regional.TimeSeparator)) {
        if (!ScanNumber(s, pos, minute)) return std::nullopt;
        if (ScanText(s, pos, regional.TimeSeparator) && !ScanNumber(s, pos, second))
            return std::nullopt;
    }
    if (base < 0) base = ScanDesignator(s, pos, regional);
    SkipBlanks(s, pos);
    if (pos != s.size()) return std::nullopt;
    return HoursMinutesSeconds(base, hour, minute, second);
}

std::optional<double> ParseDateTime(std::string_view s, const RegionalSettings& regional,
                                    int currentYear) {
    if (auto date = ParseDate(s, regional, currentYear)) return date;
    // The date is the longest leading part that reads as one; a short date form may itself
    // contain blanks, so every blank is a candidate for the split, from the right.
    // The strict reading of the time is tried at every split before the one that allows
    // words, so that a file the strict reading understands is read as it always was.
    for (auto readTime : {ParseTime, ParseTimeWithWords}) {
        for (size_t cut = s.size(); cut-- > 0;) {
            if (s[cut] != ' ') continue;
            auto time = readTime(s.substr(cut + 1), regional);
            if (!time) continue;
            if (auto date = ParseDate(s.substr(0, cut), regional, currentYear))
                return CombineDateAndTime(*date, *time);
        }
    }
    return std::nullopt;
}

double CombineDateAndTime(double date, double time) {
    return date >= 0 ? date + time : date - time;
}

std::string InvalidTimeMessage(std::string_view text) {
    std::string out = "'";
    out += text;
    out += "' is not a valid time";
    return out;
}

}  // namespace veldrin
