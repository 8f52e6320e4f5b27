#pragma once
// The plan as plain lists of what is in use, for the undo steps and the merge to work on.
#include <string>
#include <vector>

#include "plan/Plan.h"

namespace veldrin {

// The plan as lists of what is in use, without the empty slots: small enough to keep
// many versions of a part of it, and comparable item by item.
struct ProcessCopy {
    std::string Name;
    std::vector<Event> Events;
    bool operator==(const ProcessCopy&) const = default;
};
struct ProjectCopy {
    std::string Name;
    std::vector<ProcessCopy> Processes;
    bool operator==(const ProjectCopy&) const = default;
};
using PlanCopy = std::vector<ProjectCopy>;

PlanCopy CopyOfPlan(const Plan& plan);
// As CopyOfPlan, into a copy that is already there: its strings and lists keep their room,
// so a reload of a plan of much the same shape allocates next to nothing.
void CopyOfPlanInto(const Plan& plan, PlanCopy& copy);
// Whether every list of the copy fits the plan's slots.
bool FitsPlanSlots(const PlanCopy& copy);
// False (and the plan untouched) when the copy holds more than the plan's slots.
bool WritePlan(const PlanCopy& copy, Plan& plan);

}  // namespace veldrin
