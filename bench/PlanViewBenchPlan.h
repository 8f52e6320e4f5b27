#pragma once
#include <memory>
#include <string>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"
#include "planview/ViewState.h"

namespace veldrin::bench {

// A bar of the main window's start size at the 93-day scale: four columns a day.
inline constexpr int kBarWidth = 350;
inline constexpr int kBarHeight = 16;

// Eight projects of 31 processes with 21 events each, every process busy on every shown
// day, so each cell holds the most bands a project can give it.
struct DensePlan {
    std::unique_ptr<Plan> plan = std::make_unique<Plan>();
    CategoryTable catagories;
    ViewState view;

    DensePlan() {
        view.FirstDate = 46000;
        view.ViewDays = 93;
        plan->NrProjects = 8;
        for (int p = 0; p < 8; ++p) {
            Project& project = plan->Projects[p];
            project.Name = "Project " + std::to_string(p);
            project.NrProcesses = kProcessSlots;
            for (int q = 0; q < kProcessSlots; ++q) {
                Process& process = project.Processes[q];
                process.NrEvents = kEventSlots;
                for (int e = 0; e < kEventSlots; ++e) {
                    double start = view.FirstDate - 2 + e * 5 + (q % 3);
                    process.Events[e] = {"Event", static_cast<std::int8_t>((p + q + e) % 51), start, start + 4};
                }
            }
        }
    }
};

inline DensePlan& SharedDensePlan() {
    static DensePlan f;
    return f;
}

}  // namespace veldrin::bench
