// The move rules without Qt: which events a move of a project or process shifts, and from which day.
#include "dialogs/MoveRules.h"

#include <algorithm>

namespace veldrin {
namespace {

// Finds the earliest start of a move's target and shifts its events. Both go through this one
// walk, so the date shown to the user comes from exactly the events that move. A project out of
// range visits nothing.
template <typename Fn>
void ForConcernedEvents(const Plan& plan, const MoveTarget& target, Fn&& fn) {
    if (target.Project < 0 || target.Project >= plan.NrProjects) return;
    const Project& project = plan.Projects[target.Project];
    int from = 0, to = project.NrProcesses;
    if (target.Process) {
        // Leaves without a visit; falling through would take in the whole project.
        if (*target.Process < 0 || *target.Process >= project.NrProcesses) return;
        from = *target.Process;
        to = from + 1;
    }
    for (int q = from; q < to; ++q)
        for (int e = 0; e < project.Processes[q].NrEvents; ++e) fn(q, e);
}

}  // namespace

MoveTexts MoveTextsFor(bool singleProjectView) {
    if (singleProjectView) return {"Move process", "First used date of process"};
    return {"Move entire project", "First used date of entire project"};
}

std::optional<double> FirstUsedDate(const Plan& plan, const MoveTarget& target) {
    std::optional<double> first;
    ForConcernedEvents(plan, target, [&](int q, int e) {
        double start = plan.Projects[target.Project].Processes[q].Events[e].StartDate;
        // The first event seen sets the value, so no start date has to stand for "none".
        first = first ? std::min(*first, start) : start;
    });
    return first;
}

void MoveEvents(Plan& plan, const MoveTarget& target, double deltaDays) {
    ForConcernedEvents(plan, target, [&](int q, int e) {
        Event& event = plan.Projects[target.Project].Processes[q].Events[e];
        // Start and end get the same shift: 103 to 105 moved by 7 becomes 110 to 112.
        event.StartDate += deltaDays;
        event.EndDate += deltaDays;
    });
}

}  // namespace veldrin
