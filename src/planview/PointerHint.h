#pragma once
// What the hint says about the day under the pointer, and where the hint stands.
#include <string>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"
#include "planview/ViewState.h"

namespace veldrin {

// What the hint says about one day of the row under the pointer.
struct DayHint {
    bool Found = false;  // false: no event covers the day and the hint stays as it was
    std::string Text;    // lines joined by a carriage return
    int Event = -1;      // single-project view: the event under the pointer
};

// All-projects view: the category names of every event of the current project that covers
// the day, process by process. Single-project view: the first event of the current process
// that covers it, as "category - description".
DayHint HintForDay(const Plan& plan, const CategoryTable& catagories, const ViewState& view, double day);

// The hint's left edge: centred under day k of a bar whose panel starts at panelLeft, and
// moved left where it would pass rightLimit.
int HintLeft(int panelLeft, int hintWidth, int k, int pitch, int rightLimit);

}  // namespace veldrin
