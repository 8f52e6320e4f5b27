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
    // The legend of the categories at the foot of every page; 0 for none.
    int LegendHeight = 0;
};

// The most days one page shows: the bar drawing covers no more.
inline constexpr int kMaxPrintDaysPerPage = 93;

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
// view's days, cut into pages that the metrics allow. The days and the rows are shared out
// evenly over the pages they need, so that no page is left with a few days or rows while
// the others are full. There is always at least one page, so an empty plan still prints
// its title and time line.
PlanPrintLayout LayOutPlanPrint(const PlanPrintMetrics& metrics, const ViewState& view, const Plan& plan);

// The view for one page: its days, for the date line and the bars to draw from.
ViewState PageView(const ViewState& view, const PlanPrintPage& page);

// "Plan: Monday, December 21, 2026 - Saturday, January 2, 2027", with the project's name
// in the single-project view, and the page number when there are several.
std::string PlanPrintTitle(const ViewState& view, const Plan& plan, const RegionalSettings& regional, int page,
                           int pages);

// The name shown at the start of a row of the print.
std::string PlanPrintRowName(const ViewState& view, const Plan& plan, int item);

// The categories of the events the print shows (its rows, its days), by index, for the
// legend; category 0 (no category) among them when such an event is shown.
std::vector<int> PrintedCategories(const ViewState& view, const Plan& plan, const std::vector<int>& items);

// The months a run of days touches: where each starts on the page and how many days it has.
struct MonthSpan {
    int FirstDay = 0;  // offset from the first day
    int Days = 0;
    double Date = 0;  // its first day shown
};
std::vector<MonthSpan> MonthSpans(double firstDate, int days);

// Which days of a run carry their number, when a number is labelWidth wide and a day pitch
// wide: every day where there is room; else the 1st of each month and every step-th day
// after it, the step the smallest of 2, 3, 5, 7, 10 and 15 that leaves room, dropping a
// number that would touch the next month's 1st.
std::vector<bool> LabelledDays(double firstDate, int days, int pitch, int labelWidth);

}  // namespace veldrin
