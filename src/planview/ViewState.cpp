// What the plan view shows and what the pointer last touched.
#include "planview/ViewState.h"

#include <array>
#include <cmath>

#include "plan/DateText.h"
#include "plan/TextCase.h"

namespace veldrin {
namespace {
// Keeps the plan view's dates, scale and scroll positions and works out which item a row shows.
// Each view has its own vertical position, TopProject or TopProcess; ItemOfRow adds the row to the
// one in use and checks the sum against ItemsInView.
constexpr std::array<int, 5> kScales{7, 14, 21, 31, 93};
}

void PreparePlanView(ViewState& view, double today) {
    view.TopProject = 0;
    view.LastScrollPos = 0;
    view.FirstDate = std::floor(today) - 3;
}

// LastScrollPos stays as it is, so the next ScrollHorizontal counts on from the new date by the
// bar's movement alone.
void TodayJump(ViewState& view, double today) { view.FirstDate = std::floor(today) - 3; }

int NextViewDaysUp(int viewDays) {
    for (int scale : kScales)
        if (scale > viewDays) return scale;
    return viewDays;
}

int NextViewDaysDown(int viewDays) {
    for (auto it = kScales.rbegin(); it != kScales.rend(); ++it)
        if (*it < viewDays) return *it;
    return viewDays;
}

void ScrollHorizontal(ViewState& view, int position) {
    // A bar going from 5 to 8 adds three days. The old position must be read before the next line
    // replaces it.
    view.FirstDate += position - view.LastScrollPos;
    view.LastScrollPos = position;
}

void ScrollVertical(ViewState& view, int position) {
    if (view.SingleProjectView)
        view.TopProcess = static_cast<std::int8_t>(position);
    else
        view.TopProject = static_cast<std::int8_t>(position);
}

int ItemsInView(const ViewState& view, const Plan& plan) {
    if (!view.SingleProjectView) return plan.NrProjects;
    if (view.CurrentProject < 0 || view.CurrentProject >= plan.NrProjects) return 0;
    return plan.Projects[static_cast<size_t>(view.CurrentProject)].NrProcesses;
}

// With 12 items the maximum is 5: the eight rows then show items 5 to 11 and the empty slot 12.
int VerticalScrollMaximum(int items) { return items > kRowCount ? items - 7 : 1; }

int ItemOfRow(const ViewState& view, const Plan& plan, int row) {
    int index = (view.SingleProjectView ? view.TopProcess : view.TopProject) + row;
    return index >= 0 && index < ItemsInView(view, plan) ? index : -1;
}

std::string ViewStatusText(const ViewState& view) {
    return view.SingleProjectView ? "Current view: Single project" : "Current view: All projects";
}

std::string LongDateText(double day, const RegionalSettings& regional) {
    return CapitalizeFirst(FormatDateTime("dddddd", day, regional));
}

}  // namespace veldrin
