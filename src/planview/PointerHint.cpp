// What the hint says about the day under the pointer, and where the hint stands.
#include "planview/PointerHint.h"

#include <algorithm>
#include <cmath>

namespace veldrin {
namespace {
// EndDate is itself a covered day: an event from 10 to 12 covers 12.5 but not 13.
bool Covers(const Event& e, double day) { return e.StartDate <= day && day < e.EndDate + 1; }
}  // namespace

DayHint HintForDay(const Plan& plan, const CategoryTable& catagories, const ViewState& view, double day) {
    DayHint hint;
    // An index outside the plan returns with Found false, so the caller leaves the hint as it was.
    if (view.CurrentProject < 0 || view.CurrentProject >= plan.NrProjects) return hint;
    const Project& project = plan.Projects[static_cast<size_t>(view.CurrentProject)];
    // The clamp keeps the loop and the index check below within the process slots, whatever count
    // the plan holds.
    const int processes = std::clamp(project.NrProcesses, 0, kProcessSlots);
    if (!view.SingleProjectView) {
        for (int q = 0; q < processes; ++q) {
            const Process& process = project.Processes[static_cast<size_t>(q)];
            for (int e = 0; e < std::clamp(process.NrEvents, 0, kEventSlots); ++e) {
                const Event& event = process.Events[static_cast<size_t>(e)];
                if (!Covers(event, day)) continue;
                // Found is still false at the first match, so the separator only goes between
                // names.
                if (hint.Found) hint.Text += '\r';
                hint.Text += catagories.NameFor(event.Catagory);
                hint.Found = true;
            }
        }
        // Event stays -1 here, since the text may join several events.
        return hint;
    }
    if (view.CurrentProcess < 0 || view.CurrentProcess >= processes) return hint;
    const Process& process = project.Processes[static_cast<size_t>(view.CurrentProcess)];
    for (int e = 0; e < std::clamp(process.NrEvents, 0, kEventSlots); ++e) {
        const Event& event = process.Events[static_cast<size_t>(e)];
        if (!Covers(event, day)) continue;
        hint.Found = true;
        hint.Text = catagories.NameFor(event.Catagory) + " - " + event.Description;
        hint.Event = e;
        // Where events overlap, the lowest index wins, and a click then opens that one.
        break;
    }
    return hint;
}

int HintLeft(int panelLeft, int hintWidth, int k, int pitch, int rightLimit) {
    // Half a pitch is kept exact; nearbyint then takes a half to the even neighbour.
    double exact = panelLeft - hintWidth / 2 + k * pitch + pitch / 2.0;
    int left = static_cast<int>(std::nearbyint(exact));
    // With limit 260 and width 80, a left of 200 would end at 280, so it becomes 180.
    if (left + hintWidth > rightLimit) left = rightLimit - hintWidth;
    return left;
}

}  // namespace veldrin
