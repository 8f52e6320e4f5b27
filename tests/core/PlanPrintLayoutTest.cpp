#include <gtest/gtest.h>

#include <memory>

#include "plan/DayNumber.h"
#include "reports/PlanPrintLayout.h"

using namespace veldrin;

namespace {

Plan PlanOf(int projects, int processesOfFirst) {
    Plan plan;
    plan.NrProjects = projects;
    for (int p = 0; p < projects; ++p) plan.Projects[static_cast<size_t>(p)].Name = "P" + std::to_string(p);
    plan.Projects[0].NrProcesses = processesOfFirst;
    for (int q = 0; q < processesOfFirst; ++q) plan.Projects[0].Processes[static_cast<size_t>(q)].Name = "Q" + std::to_string(q);
    return plan;
}

// 1000 wide, 10 margin, 180 for names: 800 for the bars. 600 high: 10 + 40 title + 20
// date line, then rows of 50 down to 590: ten rows a page.
PlanPrintMetrics Metrics(int minPitch) { return {1000, 600, 10, 40, 20, 50, 180, minPitch}; }

}  // namespace

TEST(PlanPrintLayoutTest, RowsAndDaysOverPages) {
    struct Case {
        const char* Name;
        int Projects, Days, MinPitch;
        int DaysPerPage, Pitch, RowsPerPage, Pages;
    } cases[] = {
        {"fits one page", 4, 31, 20, 31, 25, 4, 1},
        // 25 rows of which ten fit a page: 9, 8 and 8, not 10, 10 and 5.
        {"rows go on", 25, 31, 20, 31, 25, 9, 3},
        // 93 days of which 40 fit a page: three of 31, each day wider than the least.
        {"days go on", 4, 93, 20, 31, 25, 4, 3},
        {"both", 25, 93, 20, 31, 25, 9, 9},
        {"empty plan", 0, 14, 20, 14, 57, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ViewState view;
        view.FirstDate = *EncodeDate(2026, 12, 1);
        view.ViewDays = c.Days;
        Plan plan = PlanOf(c.Projects, 0);
        PlanPrintLayout layout = LayOutPlanPrint(Metrics(c.MinPitch), view, plan);
        EXPECT_EQ(layout.DaysPerPage, c.DaysPerPage);
        EXPECT_EQ(layout.DayPitch, c.Pitch);
        EXPECT_EQ(layout.RowsPerPage, c.RowsPerPage);
        ASSERT_EQ(static_cast<int>(layout.Pages.size()), c.Pages);
        // Every (day, row) pair is on exactly one page.
        std::vector<int> seen(static_cast<size_t>(c.Days * std::max(1, c.Projects)), 0);
        for (const PlanPrintPage& page : layout.Pages) {
            EXPECT_LE(layout.RowTop(Metrics(c.MinPitch), page.Rows), 600 - 10);
            EXPECT_LE(layout.BarLeft(Metrics(c.MinPitch)) + page.Days * layout.DayPitch, 1000 - 10);
            for (int d = page.FirstDay; d < page.FirstDay + page.Days; ++d)
                for (int r = page.FirstRow; r < page.FirstRow + std::max(1, page.Rows); ++r)
                    ++seen[static_cast<size_t>(d * std::max(1, c.Projects) + r)];
        }
        for (int n : seen) EXPECT_EQ(n, 1);
    }
}

TEST(PlanPrintLayoutTest, OrderIsRowsFirstThenTheNextDays) {
    ViewState view;
    view.ViewDays = 93;
    PlanPrintLayout layout = LayOutPlanPrint(Metrics(20), view, PlanOf(25, 0));
    ASSERT_EQ(layout.Pages.size(), 9u);
    EXPECT_EQ(layout.Pages[0].FirstRow, 0);
    EXPECT_EQ(layout.Pages[1].FirstRow, 9);
    EXPECT_EQ(layout.Pages[2].FirstRow, 17);
    EXPECT_EQ(layout.Pages[2].Rows, 8);
    EXPECT_EQ(layout.Pages[3].FirstDay, 31);
    EXPECT_EQ(layout.Pages[8].FirstDay, 62);
    EXPECT_EQ(layout.Pages[8].Days, 31);
    ViewState last = PageView(view, layout.Pages[8]);
    EXPECT_EQ(last.FirstDate, view.FirstDate + 62);
    EXPECT_EQ(last.ViewDays, 31);
}

TEST(PlanPrintLayoutTest, SingleProjectViewPrintsTheProcesses) {
    ViewState view;
    view.FirstDate = *EncodeDate(2026, 12, 21);
    view.ViewDays = 14;
    view.SingleProjectView = true;
    view.CurrentProject = 0;
    Plan plan = PlanOf(3, 12);
    PlanPrintLayout layout = LayOutPlanPrint(Metrics(20), view, plan);
    ASSERT_EQ(layout.Items.size(), 12u);
    EXPECT_EQ(layout.Pages.size(), 2u);
    EXPECT_EQ(PlanPrintRowName(view, plan, 11), "Q11");
    RegionalSettings regional = RegionalSettings::EnUs();
    EXPECT_EQ(PlanPrintTitle(view, plan, regional, 1, 2),
              "Plan of P0: Monday, December 21, 2026 - Sunday, January 3, 2027  (page 1 of 2)");
    view.SingleProjectView = false;
    EXPECT_EQ(PlanPrintTitle(view, plan, regional, 1, 1), "Plan: Monday, December 21, 2026 - Sunday, January 3, 2027");
    EXPECT_EQ(PlanPrintRowName(view, plan, 2), "P2");
}

TEST(PlanPrintLayoutTest, PagesAreBalancedAndNoMoreThanNeeded) {
    // Whatever the plan's size: as few pages as the least pitch and the rows allow, and the
    // pages of a run differ by one day or one row at most, so none is left nearly empty.
    auto plan = std::make_unique<Plan>(PlanOf(1, 0));
    for (int days : {1, 7, 40, 41, 79, 80, 81, 93}) {
        for (int projects : {0, 1, 10, 11, 19, 21, 40, 100}) {
            SCOPED_TRACE(std::to_string(days) + " days, " + std::to_string(projects) + " projects");
            plan->NrProjects = projects;
            ViewState view;
            view.ViewDays = days;
            PlanPrintMetrics m = Metrics(20);
            m.LegendHeight = 50;  // one row fewer: nine a page
            PlanPrintLayout layout = LayOutPlanPrint(m, view, *plan);
            const int across = (days + 39) / 40, down = std::max(1, (projects + 8) / 9);
            EXPECT_EQ(static_cast<int>(layout.Pages.size()), across * down);
            int fewestDays = days, mostDays = 0, fewestRows = projects, mostRows = 0;
            for (const PlanPrintPage& page : layout.Pages) {
                fewestDays = std::min(fewestDays, page.Days);
                mostDays = std::max(mostDays, page.Days);
                fewestRows = std::min(fewestRows, page.Rows);
                mostRows = std::max(mostRows, page.Rows);
                EXPECT_LE(layout.RowTop(m, page.Rows), 600 - 10 - 50);  // above the legend
            }
            EXPECT_LE(mostDays - fewestDays, 1);
            EXPECT_LE(mostRows - fewestRows, 1);
        }
    }
}

TEST(PlanPrintLayoutTest, EveryMonthAndTheDaysThatFit) {
    const double first = *EncodeDate(2026, 12, 21);
    std::vector<MonthSpan> months = MonthSpans(first, 93);  // to 23 March
    ASSERT_EQ(months.size(), 4u);
    EXPECT_EQ(months[0].FirstDay, 0);
    EXPECT_EQ(months[0].Days, 11);
    EXPECT_EQ(months[1].FirstDay, 11);
    EXPECT_EQ(months[1].Days, 31);
    EXPECT_EQ(months[1].Date, *EncodeDate(2027, 1, 1));
    EXPECT_EQ(months[3].Days, 23);

    auto numbers = [&](int days, int pitch, int width) {
        std::vector<bool> on = LabelledDays(first, days, pitch, width);
        std::vector<int> out;
        for (int k = 0; k < days; ++k)
            if (on[static_cast<size_t>(k)]) out.push_back(DecodeDate(first + k).Day);
        return out;
    };
    // Room for every number.
    EXPECT_EQ(numbers(14, 30, 20).size(), 14u);
    // Room for every second: odd days, and the 1st of each month; the 31st would touch it.
    EXPECT_EQ(numbers(14, 12, 20), (std::vector<int>{21, 23, 25, 27, 29, 1, 3}));
    // Every fifth day.
    EXPECT_EQ(numbers(20, 5, 20), (std::vector<int>{21, 26, 1, 6}));
    // No two labels are closer than a label is wide, whatever the room.
    for (int pitch = 1; pitch <= 30; ++pitch) {
        std::vector<bool> on = LabelledDays(first, 93, pitch, 20);
        int last = -1000;
        for (int k = 0; k < 93; ++k)
            if (on[static_cast<size_t>(k)]) {
                EXPECT_GE((k - last) * pitch, pitch >= 20 ? pitch : 20) << "pitch " << pitch << " day " << k;
                last = k;
            }
        // Every month's 1st is named.
        for (const MonthSpan& month : MonthSpans(first, 93))
            if (DecodeDate(month.Date).Day == 1) EXPECT_TRUE(on[static_cast<size_t>(month.FirstDay)]) << pitch;
    }
}

TEST(PlanPrintLayoutTest, TheLegendNamesTheCategoriesShown) {
    auto plan = std::make_unique<Plan>(PlanOf(3, 2));
    const double dec1 = *EncodeDate(2026, 12, 1);
    plan->Projects[0].Processes[0].NrEvents = 2;
    plan->Projects[0].Processes[0].Events[0] = {"", 4, dec1 + 2, dec1 + 3};
    plan->Projects[0].Processes[0].Events[1] = {"", 9, dec1 + 40, dec1 + 41};  // after the days printed
    plan->Projects[0].Processes[1].NrEvents = 1;
    plan->Projects[0].Processes[1].Events[0] = {"", 2, dec1 - 5, dec1};  // ends on the first day
    plan->Projects[2].NrProcesses = 1;
    plan->Projects[2].Processes[0].NrEvents = 1;
    plan->Projects[2].Processes[0].Events[0] = {"", 7, dec1 + 10, dec1 + 10};
    ViewState view;
    view.FirstDate = dec1;
    view.ViewDays = 31;
    EXPECT_EQ(PrintedCategories(view, *plan, {0, 1, 2}), (std::vector<int>{2, 4, 7}));
    EXPECT_EQ(PrintedCategories(view, *plan, {1, 2}), (std::vector<int>{7}));
    view.SingleProjectView = true;
    view.CurrentProject = 0;
    EXPECT_EQ(PrintedCategories(view, *plan, {1}), (std::vector<int>{2}));
}
