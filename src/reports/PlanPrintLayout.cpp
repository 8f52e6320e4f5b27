// The printed plan's layout: sizes in the device's pixels and the sheets the days and rows fill.
#include "reports/PlanPrintLayout.h"

#include <algorithm>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/TextCase.h"

namespace veldrin {

// Cuts the plan into printed sheets by arithmetic alone, without drawing. LayOutPlanPrint comes
// first: it lists the items to show as rows, then fixes the day pitch and the page list. The other
// functions supply what goes on those sheets: each page's own view, the title, the row names, the
// categories in use, the month runs and the days that carry a number. An item number is a project
// index or a process index depending on SingleProjectView, so it must be read with a view of the
// same mode as the one that was laid out.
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
    // The upper bound is at least 1 because days is, and std::clamp needs its bounds in order.
    // With 2758 pixels for the bars and 33 for the narrowest day, 83 days fit.
    const int mostDays = std::clamp(barWidth / minPitch, 1, std::min(days, kMaxPrintDaysPerPage));
    // As few pages across as the days need, the days shared evenly between them: 93 days
    // that fit 83 to a page go 47 and 46, not 83 and a page of 10.
    const int across = (days + mostDays - 1) / mostDays;
    layout.DaysPerPage = (days + across - 1) / across;
    // The days of a page share its width; the last page keeps the pitch of the others, so
    // that a day is as wide on every sheet.
    layout.DayPitch = std::max(1, barWidth / layout.DaysPerPage);
    // This goes negative on a page too low for its fixed parts; one row is then still allowed, so
    // the divisions below never meet a zero.
    const int rowSpace = m.PageHeight - 2 * m.Margin - m.TitleHeight - m.DateLineHeight - m.LegendHeight;
    const int mostRows = std::max(1, m.RowHeight > 0 ? rowSpace / m.RowHeight : 1);
    const int items = static_cast<int>(layout.Items.size());
    // Both divisions round up: 25 items with room for 10 need 3 pages, and RowsPerPage becomes 9,
    // the size of the fullest.
    const int down = std::max(1, (items + mostRows - 1) / mostRows);
    layout.RowsPerPage = std::max(1, (items + down - 1) / down);

    // A run of n over k pages: the first n % k pages one more than the others.
    auto share = [](int n, int k, int j) { return n / k + (j < n % k ? 1 : 0); };
    // The step adds the run just laid out before j moves on, so the runs join without gap or
    // overlap: 50 days over 3 pages start at 0, 17 and 34.
    for (int j = 0, first = 0; j < across; first += share(days, across, j), ++j) {
        const int span = share(days, across, j);
        if (items == 0) {
            layout.Pages.push_back({first, span, 0, 0});
            continue;
        }
        for (int i = 0, row = 0; i < down; row += share(items, down, i), ++i)
            layout.Pages.push_back({first, span, row, share(items, down, i)});
    }
    return layout;
}

// Everything but the days is copied, so the mode and the current project stay as they were and the
// item numbers keep their meaning.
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
    // The last day is included, hence the minus one: 13 days from December 21 end on January 2.
    const double last = view.FirstDate + std::max(1, view.ViewDays) - 1;
    title += ": " + CapitalizeFirst(FormatDateTime("dddddd", view.FirstDate, regional)) + " - " +
             CapitalizeFirst(FormatDateTime("dddddd", last, regional));
    if (pages > 1) title += "  (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    return title;
}

// The checks are against the slot counts, not NrProjects or NrProcesses: they keep the indexes in
// range but do not tell whether a slot is in use.
std::string PlanPrintRowName(const ViewState& view, const Plan& plan, int item) {
    if (item < 0) return {};
    if (!view.SingleProjectView)
        return item < kProjectSlots ? plan.Projects[static_cast<size_t>(item)].Name : std::string();
    if (view.CurrentProject < 0 || view.CurrentProject >= kProjectSlots || item >= kProcessSlots) return {};
    return plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(item)].Name;
}

std::vector<int> PrintedCategories(const ViewState& view, const Plan& plan, const std::vector<int>& items) {
    const double first = view.FirstDate, last = view.FirstDate + std::max(1, view.ViewDays) - 1;
    // One flag for each value an unsigned char can hold, so the cast below can never index
    // outside, and the result comes out ascending with each category once.
    std::vector<bool> used(256, false);
    auto scan = [&](const Process& process) {
        for (int e = 0; e < std::clamp(process.NrEvents, 0, kEventSlots); ++e) {
            const Event& ev = process.Events[static_cast<size_t>(e)];
            // An event touching either edge counts. With 106 as the last day, one starting at
            // 106.5 is kept and one starting at 107 is not; one ending exactly on the first day is
            // kept.
            if (ev.EndDate < first || ev.StartDate > last + 0.999) continue;
            used[static_cast<unsigned char>(ev.Catagory)] = true;
        }
    };
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    for (int item : items) {
        if (!view.SingleProjectView) {
            if (item < 0 || item >= projects) continue;
            const Project& project = plan.Projects[static_cast<size_t>(item)];
            for (int q = 0; q < std::clamp(project.NrProcesses, 0, kProcessSlots); ++q)
                scan(project.Processes[static_cast<size_t>(q)]);
        } else if (view.CurrentProject >= 0 && view.CurrentProject < projects && item >= 0 && item < kProcessSlots) {
            scan(plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(item)]);
        }
    }
    std::vector<int> out;
    for (int c = 0; c < 256; ++c)
        if (used[static_cast<size_t>(c)]) out.push_back(c);
    return out;
}

std::vector<MonthSpan> MonthSpans(double firstDate, int days) {
    std::vector<MonthSpan> out;
    for (int k = 0; k < days; ++k) {
        const CivilDate d = DecodeDate(firstDate + k);
        // A run starting in mid-month opens its span on the first pass. December 21 with 13 days
        // gives 11 days from offset 0 and 2 from offset 11.
        if (out.empty() || d.Day == 1) out.push_back({k, 0, firstDate + k});
        ++out.back().Days;
    }
    return out;
}

std::vector<bool> LabelledDays(double firstDate, int days, int pitch, int labelWidth) {
    std::vector<bool> out(static_cast<size_t>(std::max(0, days)), false);
    int step = 1;
    if (pitch < labelWidth) {
        step = 15;
        // With a pitch of 6 and a label of 20, steps 2 and 3 give 12 and 18, too little, so 5 is
        // taken. If none is enough, 15 stays.
        for (int s : {2, 3, 5, 7, 10, 15})
            if (s * pitch >= labelWidth) {
                step = s;
                break;
            }
    }
    for (int k = 0; k < days; ++k) {
        const CivilDate d = DecodeDate(firstDate + k);
        // Steps count from the 1st of the month, not from the first shown day, so the same dates
        // are labelled on every sheet: step 5 gives 1, 6, 11 and so on.
        if ((d.Day - 1) % step != 0 && !(k == 0 && step > 1)) continue;
        // The next month's 1st, and the next label of this month, need their room.
        const int daysInMonth = static_cast<int>(*EncodeDate(d.Month == 12 ? d.Year + 1 : d.Year, d.Month % 12 + 1, 1) -
                                                 *EncodeDate(d.Year, d.Month, 1));
        const int toNextFirst = daysInMonth - d.Day + 1;
        if (step > 1 && d.Day != 1 && toNextFirst * pitch < labelWidth) continue;
        if (k == 0 && step > 1 && d.Day != 1) {
            // The first shown day carries its number when the next label leaves room.
            const int toNextLabel = std::min(toNextFirst, step - (d.Day - 1) % step);
            if ((d.Day - 1) % step != 0 && toNextLabel * pitch < labelWidth) continue;
        }
        out[static_cast<size_t>(k)] = true;
    }
    return out;
}

}  // namespace veldrin
