#include <gtest/gtest.h>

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
        int DaysPerPage, Pitch, Pages;
    } cases[] = {
        {"fits one page", 4, 31, 20, 31, 25, 1},
        {"rows go on", 25, 31, 20, 31, 25, 3},
        {"days go on", 4, 93, 20, 40, 20, 3},
        {"both", 25, 93, 20, 40, 20, 9},
        {"empty plan", 0, 14, 20, 14, 57, 1},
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
        EXPECT_EQ(layout.RowsPerPage, 10);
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
    EXPECT_EQ(layout.Pages[1].FirstRow, 10);
    EXPECT_EQ(layout.Pages[2].FirstRow, 20);
    EXPECT_EQ(layout.Pages[2].Rows, 5);
    EXPECT_EQ(layout.Pages[3].FirstDay, 40);
    EXPECT_EQ(layout.Pages[8].FirstDay, 80);
    EXPECT_EQ(layout.Pages[8].Days, 13);
    ViewState last = PageView(view, layout.Pages[8]);
    EXPECT_EQ(last.FirstDate, view.FirstDate + 80);
    EXPECT_EQ(last.ViewDays, 13);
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
