#pragma once
// A plan filled to capacity (100 x 31 x 21 = 65,100 events), the heaviest the file can hold.
#include <cstdint>
#include <memory>
#include <string>

#include "plan/Plan.h"

namespace veldrin::bench {

// The events lie from firstDay on, over some months; the default lies in 2025 and 2026.
inline std::unique_ptr<Plan> FullPlan(double firstDay = 46000) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = kProjectSlots;
    for (int p = 0; p < kProjectSlots; ++p) {
        Project& project = plan->Projects[p];
        project.Name = "Project number " + std::to_string(p);
        project.NrProcesses = kProcessSlots;
        for (int q = 0; q < kProcessSlots; ++q) {
            Process& process = project.Processes[q];
            process.Name = "Process " + std::to_string(q);
            process.NrEvents = kEventSlots;
            for (int e = 0; e < kEventSlots; ++e) {
                double start = firstDay + p + q * 3 + e * 7;
                process.Events[e] = {"Event description " + std::to_string(e), static_cast<std::int8_t>(e % 51),
                                     start, start + 4};
            }
        }
    }
    return plan;
}

}  // namespace veldrin::bench
