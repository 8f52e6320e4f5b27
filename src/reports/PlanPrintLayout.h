#pragma once
// The printed plan's layout: sizes in the device's pixels and the sheets the days and rows fill.
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "planview/ViewState.h"
#include "plan/RegionalSettings.h"

namespace veldrin {

// Sizes of the printed plan in the device's own pixels.
struct PlanPrintMetrics {
    int PageWidth = 0;
    int PageHeight = 0;
    int Margin = 0;
    int TitleHeight = 0;
    int DateLineHeight = 0;
    int RowHeight = 0;
    int NameWidth = 0;
    // The narrowest a day may be printed; a period wider than the page then goes on.
    int MinDayPitch = 1;
};

// One sheet: a run of the shown days and a run of the rows.
struct PlanPrintPage {
    int FirstDay = 0;  // offset from the view's first date
    int Days = 0;
    int FirstRow = 0;  // index into PlanPrintLayout::Items
    int Rows = 0;
};

struct PlanPrintLayout {
    // What the rows show, in order: project indexes in the all-projects view, the current
    // project's process indexes in the single-project view.
    std::vector<int> Items;
    int DayPitch = 1;
    int DaysPerPage = 1;
    int RowsPerPage = 1;
    // Every row run of the first days, then of the next days, and so on.
    std::vector<PlanPrintPage> Pages;

    // Places on every page, from its top-left corner.
    int BarLeft(const PlanPrintMetrics& m) const { return m.Margin + m.NameWidth; }
    int DateLineTop(const PlanPrintMetrics& m) const { return m.Margin + m.TitleHeight; }
    int RowTop(const PlanPrintMetrics& m, int rowOnPage) const {
        return DateLineTop(m) + m.DateLineHeight + rowOnPage * m.RowHeight;
    }
};

// Every item of the view the screen shows (not only the eight rows in sight) over the
// view's days, cut into pages that the metrics allow. There is always at least one page,
// so an empty plan still prints its title and time line.
PlanPrintLayout LayOutPlanPrint(const PlanPrintMetrics& metrics, const ViewState& view, const Plan& plan);

// The view for one page: its days, for the date line and the bars to draw from.
ViewState PageView(const ViewState& view, const PlanPrintPage& page);

// "Plan: Monday, December 21, 2026 - Saturday, January 2, 2027", with the project's name
// in the single-project view, and the page number when there are several.
std::string PlanPrintTitle(const ViewState& view, const Plan& plan, const RegionalSettings& regional, int page,
                           int pages);

// The name shown at the start of a row of the print.
std::string PlanPrintRowName(const ViewState& view, const Plan& plan, int item);

}  // namespace veldrin
