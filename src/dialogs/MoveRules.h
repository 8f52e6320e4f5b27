#pragma once
// The move rules without Qt: which events a move of a project or process shifts, and from which day.
#include <optional>
#include <string>

#include "plan/Plan.h"

namespace veldrin {

// Which events a move concerns: all of a project (the overview), or of one of its
// processes (the single-project view).
struct MoveTarget {
    int Project = 0;
    std::optional<int> Process;
};

// The move dialog's window title and the label above its date.
struct MoveTexts {
    const char* MoveTitle;
    const char* Label;
};
MoveTexts MoveTextsFor(bool singleProjectView);

inline constexpr const char* kNoEventsInThatProject = "No events in that project";

// The earliest start among the concerned events; empty when there is none.
std::optional<double> FirstUsedDate(const Plan& plan, const MoveTarget& target);

// Shifts every concerned event by the same number of days, so lengths and gaps stay. No
// collision test: the events of one row all move together and rows are apart.
void MoveEvents(Plan& plan, const MoveTarget& target, double deltaDays);

}  // namespace veldrin
