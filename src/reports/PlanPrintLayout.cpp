// The printed plan's layout: sizes in the device's pixels and the sheets the days and rows fill.
#include "reports/PlanPrintLayout.h"

#include <algorithm>

#include "plan/DateText.h"
#include "plan/TextCase.h"

namespace veldrin {

PlanPrintLayout LayOutPlanPrint(const PlanPrintMetrics& m, const ViewState& view, const Plan& plan) {
    PlanPrintLayout layout;
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    if (!view.SingleProjectView) {
        for (int p = 0; p < projects; ++p) layout.Items.push_back(p);
    } else if (view.CurrentProject >= 0 && view.CurrentProject < projects) {
        const Project& project = plan.Projects[static_cast<size_t>(view.CurrentProject)];
        for (int q = 0; q < std::clamp(project.NrProcesses, 0, kProcessSlots); ++q) layout.Items.push_back(q);
    }
    const int days = std::max(1, view.ViewDays);
    const int barWidth = std::max(1, m.PageWidth - 2 * m.Margin - m.NameWidth);
    const int minPitch = std::max(1, m.MinDayPitch);
    layout.DaysPerPage = std::clamp(barWidth / minPitch, 1, days);
    // The days of a page share its width; the last page of a long period keeps the pitch
    // of the others, so that a day is as wide on every sheet.
    layout.DayPitch = std::max(1, barWidth / layout.DaysPerPage);
    const int rowSpace = m.PageHeight - 2 * m.Margin - m.TitleHeight - m.DateLineHeight;
    layout.RowsPerPage = std::max(1, m.RowHeight > 0 ? rowSpace / m.RowHeight : 1);

    const int items = static_cast<int>(layout.Items.size());
    for (int first = 0; first < days; first += layout.DaysPerPage) {
        const int span = std::min(layout.DaysPerPage, days - first);
        if (items == 0) {
            layout.Pages.push_back({first, span, 0, 0});
            continue;
        }
        for (int row = 0; row < items; row += layout.RowsPerPage)
            layout.Pages.push_back({first, span, row, std::min(layout.RowsPerPage, items - row)});
    }
    return layout;
}

ViewState PageView(const ViewState& view, const PlanPrintPage& page) {
    ViewState out = view;
    out.FirstDate = view.FirstDate + page.FirstDay;
    out.ViewDays = page.Days;
    return out;
}

std::string PlanPrintTitle(const ViewState& view, const Plan& plan, const RegionalSettings& regional, int page,
                           int pages) {
    std::string title = "Plan";
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    if (view.SingleProjectView && view.CurrentProject >= 0 && view.CurrentProject < projects)
        title += " of " + plan.Projects[static_cast<size_t>(view.CurrentProject)].Name;
    const double last = view.FirstDate + std::max(1, view.ViewDays) - 1;
    title += ": " + CapitalizeFirst(FormatDateTime("dddddd", view.FirstDate, regional)) + " - " +
             CapitalizeFirst(FormatDateTime("dddddd", last, regional));
    if (pages > 1) title += "  (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    return title;
}

std::string PlanPrintRowName(const ViewState& view, const Plan& plan, int item) {
    if (item < 0) return {};
    if (!view.SingleProjectView)
        return item < kProjectSlots ? plan.Projects[static_cast<size_t>(item)].Name : std::string();
    if (view.CurrentProject < 0 || view.CurrentProject >= kProjectSlots || item >= kProcessSlots) return {};
    return plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(item)].Name;
}

}  // namespace veldrin
