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

}  // namespace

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
