/*
 * Keeps each worker's save count as decimal text in its project's first process name, so the count
 * is part of the plan's own data. MakeSharedPlan sets the counts to zero first, because CountSave
 * and SavesOf only look a project up and never create one.
 */
#include "ConcurrentPlan.h"

#include <string>

#include "plan/DateText.h"

namespace veldrin::reliability {
namespace {

int IndexOf(const Plan& plan, int worker) {
    const std::string name = "Worker " + std::to_string(worker);
    // Matches by name, not slot, so a reordered plan still resolves.
    for (int p = 0; p < plan.NrProjects; ++p)
        if (plan.Projects[p].Name == name && plan.Projects[p].NrProcesses == 1) return p;
    return -1;
}

}  // namespace

void MakeSharedPlan(Plan& plan, int workers) {
    plan.NrProjects = workers;
    for (int w = 0; w < workers; ++w) {
        Project& project = plan.Projects[w];
        project.Name = "Worker " + std::to_string(w);
        project.NrProcesses = 1;
        project.Processes[0].Name = "0";
        project.Processes[0].NrEvents = 0;
    }
}

bool CountSave(Plan& plan, int worker) {
    int p = IndexOf(plan, worker);
    if (p < 0) return false;
    std::string& counter = plan.Projects[p].Processes[0].Name;
    auto count = ParseInteger(counter);
    // Text that doesn't parse also gives false, with the plan unchanged.
    if (!count) return false;
    counter = std::to_string(*count + 1);
    return true;
}

std::optional<long> SavesOf(const Plan& plan, int worker) {
    int p = IndexOf(plan, worker);
    if (p < 0) return std::nullopt;
    auto count = ParseInteger(plan.Projects[p].Processes[0].Name);
    if (!count) return std::nullopt;
    return static_cast<long>(*count);
}

UsageRecord UsageRecordOf(int worker, int n) {
    UsageRecord r;
    // The hyphen keeps ids distinct: worker 1 with n 23 gives "1-23", worker 12 with n 3 gives
    // "12-3".
    const std::string id = std::to_string(worker) + "-" + std::to_string(n);
    // Lengths vary with n, so that a record cut or run into another cannot look whole.
    r.Fields = {"Client " + id, "Project " + std::string(static_cast<size_t>(n % 17), 'p'), "P" + id,
                "12/21/26", "user" + std::to_string(worker), "Design", std::to_string(n % 9) + ",30",
                n % 2 ? "Yes" : "No", "record " + id};
    return r;
}

}  // namespace veldrin::reliability
