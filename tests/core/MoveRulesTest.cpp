/*
 * Checks the rules for moving a whole project or one process by a number of days. A target is a
 * project index with an optional process index; leaving the process out means the whole project.
 * FirstUsedDate finds the earliest start within the target, and MoveEvents shifts the target's
 * events in place. The tests share a small plan whose first project has its processes out of date
 * order and one of them empty.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/MoveRules.h"
#include "plan/DayNumber.h"

using namespace veldrin;

namespace {

// Days of March 2026 as day numbers, so adding a count of days gives a later date directly.
double Day(int d) { return *EncodeDate(2026, 3, d); }

// Two processes of one project, starting on the 10th and the 3rd, and a second project.
std::unique_ptr<Plan> TwoProjects() {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 2;
    Project& a = plan->Projects[0];
    a.NrProcesses = 3;
    a.Processes[0].NrEvents = 2;
    a.Processes[0].Events[0] = {"late", 1, Day(10), Day(12)};
    a.Processes[0].Events[1] = {"later", 1, Day(20), Day(20)};
    a.Processes[1].NrEvents = 1;
    a.Processes[1].Events[0] = {"early", 2, Day(3), Day(4)};
    // Process 2 has no events.
    plan->Projects[1].NrProcesses = 1;
    plan->Projects[1].Processes[0].NrEvents = 1;
    plan->Projects[1].Processes[0].Events[0] = {"other", 3, Day(1), Day(2)};
    return plan;
}

}  // namespace

TEST(MoveProjectOrProcess, TextsFollowTheView) {
    EXPECT_STREQ(MoveTextsFor(false).MoveTitle, "Move entire project");
    EXPECT_STREQ(MoveTextsFor(false).Label, "First used date of entire project");
    EXPECT_STREQ(MoveTextsFor(true).MoveTitle, "Move process");
    EXPECT_STREQ(MoveTextsFor(true).Label, "First used date of process");
}

// Project 0 starts on the 3rd through its second process, although its first process starts on the
// 10th. An empty process and a project index past the count both give no date, so a caller must
// check before using the result.
TEST(MoveProjectOrProcess, EarliestStartWinsAcrossProcesses) {
    auto plan = TwoProjects();
    EXPECT_EQ(FirstUsedDate(*plan, {0, std::nullopt}), Day(3));
    EXPECT_EQ(FirstUsedDate(*plan, {0, 0}), Day(10));
    EXPECT_EQ(FirstUsedDate(*plan, {0, 2}), std::nullopt);
    EXPECT_EQ(FirstUsedDate(*plan, {1, std::nullopt}), Day(1));
    EXPECT_EQ(FirstUsedDate(*plan, {5, std::nullopt}), std::nullopt);
}

TEST(MoveProjectOrProcess, WholeProjectMovesTogether) {
    struct Case {
        double delta;
    } cases[] = {{2}, {-40}, {0}};
    for (const Case& c : cases) {
        auto plan = TwoProjects();
        // A full copy taken before the move, since MoveEvents changes the plan it is given.
        auto before = std::make_unique<Plan>(*plan);
        MoveEvents(*plan, {0, std::nullopt}, c.delta);
        // Two processes are enough here: the third has no events to compare.
        for (int q = 0; q < 2; ++q)
            for (int e = 0; e < before->Projects[0].Processes[q].NrEvents; ++e) {
                const Event& was = before->Projects[0].Processes[q].Events[e];
                const Event& now = plan->Projects[0].Processes[q].Events[e];
                EXPECT_EQ(now.StartDate, was.StartDate + c.delta);
                EXPECT_EQ(now.EndDate, was.EndDate + c.delta);
                EXPECT_EQ(now.Description, was.Description);
            }
        // The other project stays where it was.
        EXPECT_EQ(plan->Projects[1].Processes[0].Events[0], before->Projects[1].Processes[0].Events[0]);
    }
}

TEST(MoveProjectOrProcess, OneProcessMovesAloneEvenIntoOverlap) {
    auto plan = TwoProjects();
    // 3 + 7 = 10 and 4 + 7 = 11, which falls inside the other process's 10 to 12. The move neither
    // refuses this nor pushes the other events away.
    MoveEvents(*plan, {0, 1}, 7);  // the early process now overlaps the late one
    EXPECT_EQ(plan->Projects[0].Processes[1].Events[0].StartDate, Day(10));
    EXPECT_EQ(plan->Projects[0].Processes[1].Events[0].EndDate, Day(11));
    EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].StartDate, Day(10));
    EXPECT_EQ(plan->Projects[1].Processes[0].Events[0].StartDate, Day(1));
}
