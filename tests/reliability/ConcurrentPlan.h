#pragma once
#include <optional>

#include "plan/Plan.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin::reliability {

// The plan the concurrent workers share: one project per worker, whose first process
// name counts that worker's saves. Every save rewrites all projects, so a save made
// over another copy's save unseen shows as a count that went back.
void MakeSharedPlan(Plan& plan, int workers);
// Adds one to the worker's count; false when the plan has no project for it.
bool CountSave(Plan& plan, int worker);
std::optional<long> SavesOf(const Plan& plan, int worker);

// The n-th usage record a worker commits; every one differs from every other.
UsageRecord UsageRecordOf(int worker, int n);

}  // namespace veldrin::reliability
