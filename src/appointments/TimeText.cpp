#include "appointments/TimeText.h"

#include <cmath>

#include "plan/DateText.h"
#include "plan/DayNumber.h"

namespace veldrin {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

bool ScanNumber(std::string_view s, size_t& pos, int& value) {
    SkipBlanks(s, pos);
    size_t start = pos;
    int v = 0;
    // Four digits at most: enough for any field, and no overflow on a long run of digits.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 4) {
        v = v * 10 + (s[pos] - '0');
        ++pos;
    }
    if (pos == start) return false;
    value = v;
    return true;
}

bool ScanSeparator(std::string_view s, size_t& pos, std::string_view separator) {
    if (separator.empty() || s.substr(pos, separator.size()) != separator) return false;
    pos += separator.size();
    return true;
}

bool ScanWordNoCase(std::string_view s, size_t& pos, std::string_view word) {
    if (word.empty() || s.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[pos + i]) != Lower(word[i])) return false;
    pos += word.size();
    return true;
}

// 0 for the morning, 12 for the afternoon, -1 when no designator stands at pos.
int ScanDesignator(std::string_view s, size_t& pos, const RegionalSettings& r) {
    SkipBlanks(s, pos);
    if (ScanWordNoCase(s, pos, r.TimeAMString) || ScanWordNoCase(s, pos, "AM")) return 0;
    if (ScanWordNoCase(s, pos, r.TimePMString) || ScanWordNoCase(s, pos, "PM")) return 12;
    return -1;
}

}  // namespace

std::optional<double> ParseTime(std::string_view s, const RegionalSettings& regional) {
    size_t pos = 0;
    int base = ScanDesignator(s, pos, regional);
    int hour = 0, minute = 0, second = 0;
    if (!ScanNumber(s, pos, hour)) return std::nullopt;
    if (ScanSeparator(s, pos, regional.TimeSeparator)) {
        if (!ScanNumber(s, pos, minute)) return std::nullopt;
        if (ScanSeparator(s, pos, regional.TimeSeparator) && !ScanNumber(s, pos, second))
            return std::nullopt;
    }
    if (base < 0) base = ScanDesignator(s, pos, regional);
    if (base >= 0) {
        if (hour == 0 || hour > 12) return std::nullopt;
        hour = hour % 12 + base;
    }
    SkipBlanks(s, pos);
    if (pos != s.size()) return std::nullopt;
    return EncodeTime(hour, minute, second);
}

std::optional<double> ParseDateTime(std::string_view s, const RegionalSettings& regional,
                                    int currentYear) {
    if (auto date = ParseDate(s, regional, currentYear)) return date;
    // The date is the longest leading part that reads as one; a short date form may itself
    // contain blanks, so every blank is a candidate for the split, from the right.
    for (size_t cut = s.size(); cut-- > 0;) {
        if (s[cut] != ' ') continue;
        auto time = ParseTime(s.substr(cut + 1), regional);
        if (!time) continue;
        if (auto date = ParseDate(s.substr(0, cut), regional, currentYear))
            return CombineDateAndTime(*date, *time);
    }
    return std::nullopt;
}

double CombineDateAndTime(double date, double time) {
    return date >= 0 ? date + time : date - time;
}

}  // namespace veldrin
