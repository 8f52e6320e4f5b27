#pragma once
// The date picker's rules without Qt: the scroll bar's month steps and the invalid-date message.
#include <string>
#include <string_view>

#include "plan/DayNumber.h"

namespace veldrin {

// The date picker's scroll bar moves the calendar one month per change, whatever the
// distance: back when the bar moved left, forward otherwise.
bool ScrollMovesBack(int lastPosition, int newPosition);

// One month back or forward, keeping the day. A day the target month lacks is lowered by
// two and tried again (31 March forward is 29 April); when that fails too (31 January into
// February of a common year) the month's last day is taken. December forward and January
// back roll into the next and the previous year.
CivilDate StepMonth(const CivilDate& from, bool forward);

// The standard error for a date text that does not convert.
std::string InvalidDateMessage(std::string_view text);

}  // namespace veldrin
