/*
 * Checks what the plan view shows and how it moves: its first date, its scale in days, its first
 * row and the texts of the status bar. The scrolling functions change a ViewState in place, so
 * within a test the order of calls matters: a horizontal scroll counts from the position stored by
 * the one before.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "planview/ViewState.h"

using namespace veldrin;

namespace {

// Projects are named P0 upwards. The processes, Q0 upwards, go to the first project alone.
std::unique_ptr<Plan> PlanOf(int projects, int processesOfFirst = 0) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = projects;
    for (int p = 0; p < projects; ++p) plan->Projects[p].Name = "P" + std::to_string(p);
    plan->Projects[0].NrProcesses = processesOfFirst;
    for (int q = 0; q < processesOfFirst; ++q) plan->Projects[0].Processes[q].Name = "Q" + std::to_string(q);
    return plan;
}

}  // namespace

TEST(ViewState, StartsThreeDaysBeforeTodayInTheAllProjectsView) {
    ViewState view;
    view.TopProject = 5;
    view.LastScrollPos = 9;
    // The time of day is cut off: 46082.75 counts as day 46082, and three days less is 46079.
    PreparePlanView(view, 46082.75);
    EXPECT_EQ(view.FirstDate, 46079);
    EXPECT_EQ(view.TopProject, 0);
    EXPECT_EQ(view.LastScrollPos, 0);
    EXPECT_EQ(view.ViewDays, 31);
    EXPECT_FALSE(view.SingleProjectView);
}

TEST(ViewState, ScaleButtonsStepAlongTheFiveScalesAndStopAtTheEnds) {
    struct Case {
        int from, up, down;
    } cases[] = {{7, 14, 7}, {14, 21, 7}, {21, 31, 14}, {31, 93, 21}, {93, 93, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextViewDaysUp(c.from), c.up) << c.from;
        EXPECT_EQ(NextViewDaysDown(c.from), c.down) << c.from;
    }
}

TEST(ViewState, HorizontalBarMovesTheViewByItsOwnMovement) {
    ViewState view;
    view.FirstDate = 46000;
    // The view moves by the difference to the stored position: from 8 to -200 is -208, so 46008
    // becomes 45800. The second 200 in a row moves nothing.
    struct Step {
        int position;
        double firstDate;
    } steps[] = {{1, 46001}, {8, 46008}, {-200, 45800}, {200, 46200}, {200, 46200}, {0, 46000}};
    for (const Step& s : steps) {
        ScrollHorizontal(view, s.position);
        EXPECT_EQ(view.FirstDate, s.firstDate) << s.position;
        EXPECT_EQ(view.LastScrollPos, s.position);
    }
}

TEST(ViewState, TodayLeavesTheScrollPositionAlone) {
    ViewState view;
    ScrollHorizontal(view, 40);
    TodayJump(view, 46082.3);
    EXPECT_EQ(view.FirstDate, 46079);
    EXPECT_EQ(view.LastScrollPos, 40);
    // One step from the stored 40, so one day on. Had the jump reset the position to 0, this would
    // move the view 41 days.
    ScrollHorizontal(view, 41);
    EXPECT_EQ(view.FirstDate, 46080);
}

TEST(ViewState, VerticalRange) {
    // Eight rows are on show, so the maximum is the number of items less 7, and at least 1: 9
    // items give 2.
    struct Case {
        int items, maximum;
    } cases[] = {{0, 1}, {3, 1}, {8, 1}, {9, 2}, {30, 23}, {100, 93}};
    for (const Case& c : cases) EXPECT_EQ(VerticalScrollMaximum(c.items), c.maximum) << c.items;
}

TEST(ViewState, RowsShowConsecutiveItemsThenEmptyRows) {
    auto plan = PlanOf(9, 3);
    ViewState view;
    view.TopProject = 2;
    for (int r = 0; r < 7; ++r) EXPECT_EQ(ItemOfRow(view, *plan, r), 2 + r);
    EXPECT_EQ(ItemOfRow(view, *plan, 7), -1);

    plan = PlanOf(8);
    view.TopProject = 1;
    EXPECT_EQ(ItemOfRow(view, *plan, 6), 7);
    EXPECT_EQ(ItemOfRow(view, *plan, 7), -1);

    // In the single-project view the items are the processes of CurrentProject, and the rows start
    // at TopProcess.
    plan = PlanOf(9, 3);
    view.SingleProjectView = true;
    view.CurrentProject = 0;
    view.TopProcess = 1;
    EXPECT_EQ(ItemsInView(view, *plan), 3);
    EXPECT_EQ(ItemOfRow(view, *plan, 0), 1);
    EXPECT_EQ(ItemOfRow(view, *plan, 1), 2);
    EXPECT_EQ(ItemOfRow(view, *plan, 2), -1);
}

TEST(ViewState, VerticalBarMovesTheFirstRowOfTheViewAtHand) {
    ViewState view;
    ScrollVertical(view, 4);
    EXPECT_EQ(view.TopProject, 4);
    view.SingleProjectView = true;
    ScrollVertical(view, 2);
    EXPECT_EQ(view.TopProcess, 2);
    EXPECT_EQ(view.TopProject, 4);
}

TEST(ViewState, StatusNamesTheView) {
    ViewState view;
    EXPECT_EQ(ViewStatusText(view), "Current view: All projects");
    view.SingleProjectView = true;
    EXPECT_EQ(ViewStatusText(view), "Current view: Single project");
}

TEST(ViewState, CapitalizeFirstTouchesOnlyAnAsciiLetter) {
    // The accented letter begins with the byte 0xC3, which is no ASCII letter and has to stay as
    // it is. The character '{' comes right after 'z', so it tries the upper end of the range.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"monday", "Monday"}, {"Monday", "Monday"}, {"z", "Z"}, {"", ""},
                 {"1 mars", "1 mars"}, {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"{a", "{a"}};
    for (const Case& c : cases) EXPECT_EQ(CapitalizeFirst(c.in), c.out) << c.in;
}

TEST(ViewState, LongDateOfTheStatusBar) {
    RegionalSettings us = RegionalSettings::EnUs();
    double day = *EncodeDate(2026, 3, 1);
    EXPECT_EQ(LongDateText(day, us), "Sunday, March 1, 2026");
    RegionalSettings fr = us;
    fr.LongDateFormat = "dddd d mmmm yyyy";
    fr.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    // Months count from January at index 0, days from Sunday. The month keeps its small letter
    // because it does not open the text.
    fr.LongMonthNames[2] = "mars";
    EXPECT_EQ(LongDateText(day, fr), "Dimanche 1 mars 2026");
}
