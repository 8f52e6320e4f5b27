// Which short date form the program takes from a locale: the locale's own where it reads back.
#include "platform/ShortDateChoice.h"

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "platform/EditMask.h"

namespace veldrin {

bool ShortDateReadsBack(const RegionalSettings& regional) {
    RegionalSettings r = regional;
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    const DateText dates(r, 2026);
    const EditMask mask(DateEditMask(r), r);
    for (double day : {*EncodeDate(2026, 12, 21), *EncodeDate(2001, 1, 5)}) {
        const std::string written = dates.Format(day);
        if (dates.Parse(written) != day || dates.Parse(mask.TextOf(mask.CellsFromText(written))) != day)
            return false;
    }
    return true;
}

std::string NumericShortDate(std::string_view qtPattern) {
    // The letters and the quote looked at are ASCII, and no byte of a longer UTF-8
    // character equals one, so the pattern is read byte by byte.
    std::string order;
    bool longYear = false;
    bool quoted = false;
    for (size_t i = 0; i < qtPattern.size(); ++i) {
        const char c = qtPattern[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        const char field = c == 'd' ? 'd' : c == 'M' ? 'm' : c == 'y' ? 'y' : 0;
        if (field == 'y' && qtPattern.substr(i, 3) == "yyy") longYear = true;
        if (field && order.find(field) == std::string::npos) order += field;
    }
    if (order.size() != 3) order = "mdy";
    std::string out;
    for (char field : order) {
        if (!out.empty()) out += '/';
        out += field == 'y' ? (longYear ? "yyyy" : "yy") : std::string(2, field);
    }
    return out;
}

void ChooseShortDate(RegionalSettings& regional, std::string_view qtPattern, bool cLocale) {
    if (cLocale) {
        regional.ShortDateFormat = "m/d/yy";
        regional.DateSeparator = "/";
    } else if (!ShortDateReadsBack(regional)) {
        regional.ShortDateFormat = NumericShortDate(qtPattern);
        regional.DateSeparator = "/";
    }
}

}  // namespace veldrin
