// The plan as plain lists of what is in use, and back into its fixed slots.
#include "plan/PlanCopy.h"

#include <algorithm>
#include <cstdint>

namespace veldrin {

// Converts between the plan's fixed slots with their counts and lists whose sizes take the place
// of the counts. The two directions treat bad sizes differently: reading clamps each count to the
// slots there are, while writing refuses the whole copy through FitsPlanSlots. The clamped counts
// keep the loops inside the arrays even when a plan carries a count out of range.
PlanCopy CopyOfPlan(const Plan& plan) {
    PlanCopy copy;
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    copy.reserve(static_cast<size_t>(projects));
    for (int p = 0; p < projects; ++p) {
        const Project& project = plan.Projects[static_cast<size_t>(p)];
        ProjectCopy& to = copy.emplace_back();
        to.Name = project.Name;
        const int processes = std::clamp(project.NrProcesses, 0, kProcessSlots);
        for (int q = 0; q < processes; ++q) {
            const Process& process = project.Processes[static_cast<size_t>(q)];
            // This reference is used only until the next emplace_back, which may move the list's
            // items.
            ProcessCopy& pc = to.Processes.emplace_back();
            pc.Name = process.Name;
            // With 21 event slots, a count of 25 copies 21 events and a count of -1 copies none.
            const int events = std::clamp(process.NrEvents, 0, kEventSlots);
            pc.Events.assign(process.Events.begin(), process.Events.begin() + events);
        }
    }
    return copy;
}

// The copy may hold another plan's content. Each resize drops the surplus but leaves the remaining
// entries as they were, so every name and event in use must be assigned again below.
void CopyOfPlanInto(const Plan& plan, PlanCopy& copy) {
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    copy.resize(static_cast<size_t>(projects));
    for (int p = 0; p < projects; ++p) {
        const Project& project = plan.Projects[static_cast<size_t>(p)];
        ProjectCopy& to = copy[static_cast<size_t>(p)];
        to.Name = project.Name;
        const int processes = std::clamp(project.NrProcesses, 0, kProcessSlots);
        to.Processes.resize(static_cast<size_t>(processes));
        for (int q = 0; q < processes; ++q) {
            const Process& process = project.Processes[static_cast<size_t>(q)];
            ProcessCopy& pc = to.Processes[static_cast<size_t>(q)];
            pc.Name = process.Name;
            const int events = std::clamp(process.NrEvents, 0, kEventSlots);
            pc.Events.resize(static_cast<size_t>(events));
            std::copy(process.Events.begin(), process.Events.begin() + events, pc.Events.begin());
        }
    }
}

bool FitsPlanSlots(const PlanCopy& copy) {
    if (copy.size() > static_cast<size_t>(kProjectSlots)) return false;
    for (const ProjectCopy& p : copy) {
        if (p.Processes.size() > static_cast<size_t>(kProcessSlots)) return false;
        for (const ProcessCopy& q : p.Processes)
            if (q.Events.size() > static_cast<size_t>(kEventSlots)) return false;
    }
    return true;
}

bool WritePlan(const PlanCopy& copy, Plan& plan) {
    // Has to come before the first write: it keeps a refused copy from being half written, and it
    // is the only bound on the indexing and std::copy below.
    if (!FitsPlanSlots(copy)) return false;
    // Lowering a count is enough to remove entries. Slots past it keep their old names and events,
    // which CopyOfPlan and SamePlan do not read.
    plan.NrProjects = static_cast<std::int32_t>(copy.size());
    for (size_t p = 0; p < copy.size(); ++p) {
        Project& project = plan.Projects[p];
        project.Name = copy[p].Name;
        project.NrProcesses = static_cast<std::int32_t>(copy[p].Processes.size());
        for (size_t q = 0; q < copy[p].Processes.size(); ++q) {
            const ProcessCopy& from = copy[p].Processes[q];
            Process& process = project.Processes[q];
            process.Name = from.Name;
            process.NrEvents = static_cast<std::int32_t>(from.Events.size());
            std::copy(from.Events.begin(), from.Events.end(), process.Events.begin());
        }
    }
    return true;
}

}  // namespace veldrin
