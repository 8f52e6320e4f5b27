/*
 * Checks which events a day's hint names and where the hint stands. The fixture builds one small
 * plan of four overlapping events in the second project, and HintForDay is asked about single days
 * of it, first across the whole project and then for one chosen process. The view decides the form
 * of the answer: catagory names joined by carriage returns, or one catagory name with the event's
 * own text and index. HintLeft is plain arithmetic and needs no plan.
 */
#include <gtest/gtest.h>

#include <memory>

#include "planview/PointerHint.h"

using namespace veldrin;

namespace {

struct HintFixture : ::testing::Test {
    std::unique_ptr<Plan> plan = std::make_unique<Plan>();
    CategoryTable catagories;
    ViewState view;
    void SetUp() override {
        plan->NrProjects = 2;
        Project& p = plan->Projects[1];
        p.NrProcesses = 3;
        // Day numbers are small made-up values. Both end days count as covered, so this event
        // holds on 100 and on 104 but not on 105.
        Add(p.Processes[0], "Design", 0, 100, 104);
        Add(p.Processes[0], "Review", 3, 102, 102);
        Add(p.Processes[1], "Second", 2, 101, 103);
        Add(p.Processes[2], "Art", 1, 103, 103);
        view.CurrentProject = 1;
    }
    static void Add(Process& process, const char* text, int catagory, double start, double end) {
        process.Events[process.NrEvents++] = {text, static_cast<std::int8_t>(catagory), start, end};
    }
};

}  // namespace

TEST_F(HintFixture, AllProjectsViewListsEveryCoveringEventInProcessOrder) {
    struct Case {
        double day;
        bool found;
        const char* text;
    } cases[] = {
        {99, false, ""},
        {100, true, "Programming"},
        {102, true, "Programming\rBetatesting\rDebugging"},
        {103, true, "Programming\rDebugging\rGraphics"},
        {105, false, ""},
    };
    for (const Case& c : cases) {
        DayHint hint = HintForDay(*plan, catagories, view, c.day);
        EXPECT_EQ(hint.Found, c.found) << c.day;
        EXPECT_EQ(hint.Text, c.text) << c.day;
        // A list of several events has no single index, so -1 stands here whether or not the day
        // was found.
        EXPECT_EQ(hint.Event, -1);
    }
}

TEST_F(HintFixture, SingleProjectViewNamesTheFirstEventAndItsIndex) {
    view.SingleProjectView = true;
    view.CurrentProcess = 0;
    DayHint hint = HintForDay(*plan, catagories, view, 102);
    EXPECT_EQ(hint.Text, "Programming - Design");
    EXPECT_EQ(hint.Event, 0);
    // Ending "Design" a day earlier uncovers day 102, so the search moves on to the event at index
    // 1.
    plan->Projects[1].Processes[0].Events[0].EndDate = 101;
    hint = HintForDay(*plan, catagories, view, 102);
    EXPECT_EQ(hint.Text, "Betatesting - Review");
    EXPECT_EQ(hint.Event, 1);
    EXPECT_FALSE(HintForDay(*plan, catagories, view, 103).Found);
    view.CurrentProcess = 7;  // no such process
    EXPECT_FALSE(HintForDay(*plan, catagories, view, 102).Found);
}

TEST_F(HintFixture, UnknownCategoriesHaveNoName) {
    view.SingleProjectView = true;
    view.CurrentProcess = 2;
    plan->Projects[1].Processes[2].Events[0].Catagory = -5;
    EXPECT_EQ(HintForDay(*plan, catagories, view, 103).Text, " - Art");
}

TEST(HintPlace, CentredUnderTheDayAndClampedAtTheRight) {
    struct Case {
        int panelLeft, width, k, pitch, limit, left;
    } cases[] = {
        {170, 60, 0, 11, 500, 170 - 30 + 6},          // 145.5 -> 146 (half to even)
        {170, 60, 1, 11, 500, 156},                   // 156.5 -> 156 (half to even)
        {170, 61, 2, 24, 500, 170 - 30 + 48 + 12},    // even pitch: exact
        {170, 60, 30, 11, 474, 474 - 60},             // would pass the limit
    };
    // The unrounded place is panelLeft - width/2 + k*pitch + pitch/2. In the last row that is 170
    // - 30 + 330 + 5.5 = 475.5, and the hint's right edge would pass 474, so it is held at 474 -
    // 60 = 414.
    for (const Case& c : cases) EXPECT_EQ(HintLeft(c.panelLeft, c.width, c.k, c.pitch, c.limit), c.left) << c.k;
}
