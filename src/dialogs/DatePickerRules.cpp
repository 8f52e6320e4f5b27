// The date picker's rules without Qt: the scroll bar's month steps and the invalid-date message.
#include "dialogs/DatePickerRules.h"

namespace veldrin {

bool ScrollMovesBack(int lastPosition, int newPosition) {
    // 64-bit so that no pair of positions can overflow the difference.
    return static_cast<long long>(lastPosition) - newPosition > 0;
}

CivilDate StepMonth(const CivilDate& from, bool forward) {
    CivilDate to = from;
    to.Month += forward ? 1 : -1;
    if (to.Month > 12) {
        to.Month = 1;
        ++to.Year;
    } else if (to.Month < 1) {
        to.Month = 12;
        --to.Year;
    }
    const int last = DaysInMonth(to.Year, to.Month);
    if (to.Day > last) to.Day -= 2;
    if (to.Day > last) to.Day = last;
    return to;
}

std::string InvalidDateMessage(std::string_view text) {
    std::string out = "'";
    out += text;
    out += "' is not a valid date";
    return out;
}

}  // namespace veldrin
