/*
 * Checks how the name boxes of the plan view create, rename and delete projects and processes.
 * ViewState decides what a row means: a project in the overview, or a process of the current
 * project in the single project view. EnterNameBox picks the editing mode, and LeaveNameBox
 * applies the text and changes the mode it is given by reference. The last two tests take a
 * NameTarget when the box is entered, so that the name still reaches the right item after the view
 * or the plan has changed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "planview/RowEditing.h"

using namespace veldrin;

namespace {

// Fills the first slots and raises the count with each name. Slots past NrProjects exist and can
// be written to, which some tests use to leave old content there.
std::unique_ptr<Plan> PlanOf(std::initializer_list<const char*> names) {
    auto plan = std::make_unique<Plan>();
    for (const char* n : names) plan->Projects[plan->NrProjects++].Name = n;
    return plan;
}

}  // namespace

// A row with a name is renamed. An empty one may be created only if the row above it is filled, or
// if it is row 0, which has none above, so no gap can arise in the list.
TEST(RowEditing, EnteringANameBox) {
    struct Case {
        int row;
        bool empty, aboveEmpty;
        std::optional<EditMode> mode;
    } cases[] = {
        {0, false, false, EditMode::Renaming}, {3, false, true, EditMode::Renaming},
        {0, true, false, EditMode::Creating},  {4, true, false, EditMode::Creating},
        {5, true, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EnterNameBox(c.row, c.empty, c.aboveEmpty), c.mode) << c.row;
}

TEST(RowEditing, StatusTextsWhileNaming) {
    ViewState view;
    EXPECT_EQ(NamingStatusText(view, EditMode::Creating), "Creating new project");
    EXPECT_EQ(NamingStatusText(view, EditMode::Renaming), "Modify project name");
    EXPECT_EQ(NamingStatusText(view, EditMode::Idle), "Current view: All projects");
    view.SingleProjectView = true;
    EXPECT_EQ(NamingStatusText(view, EditMode::Creating), "Creating new process");
    EXPECT_EQ(NamingStatusText(view, EditMode::Renaming), "Modify process name");
}

TEST(RowEditing, LeavingACreatedRowAppendsAfterTheLastItem) {
    auto plan = PlanOf({"A", "B"});
    plan->Projects[2].Name = "leftover";
    // The slot behind the last project still holds a name and a count of four processes. Appending
    // must clear it, or the new project would appear with processes nobody gave it.
    plan->Projects[2].NrProcesses = 4;
    ViewState view;
    EditMode mode = EditMode::Creating;
    EXPECT_EQ(LeaveNameBox(*plan, view, mode, 2, "Alpha").What, LeaveResult::What::Appended);
    EXPECT_EQ(mode, EditMode::Idle);
    EXPECT_EQ(plan->NrProjects, 3);
    EXPECT_EQ(plan->Projects[2].Name, "Alpha");
    EXPECT_EQ(plan->Projects[2].NrProcesses, 0);
}

TEST(RowEditing, EmptyTextStoresNothingAndKeepsTheMode) {
    auto plan = PlanOf({"A"});
    ViewState view;
    for (EditMode start : {EditMode::Creating, EditMode::Renaming}) {
        EditMode mode = start;
        // Nothing is stored and the mode stays as it was, so the box is still being edited.
        EXPECT_EQ(LeaveNameBox(*plan, view, mode, 0, "").What, LeaveResult::What::Nothing);
        EXPECT_EQ(mode, start);
    }
    EXPECT_EQ(plan->NrProjects, 1);
    EXPECT_EQ(plan->Projects[0].Name, "A");
}

TEST(RowEditing, RenameOnlyOnADifferentText) {
    auto plan = PlanOf({"A", "B", "C"});
    ViewState view;
    // Rows count from the first project shown: row 0 is now B and row 1 is C.
    view.TopProject = 1;
    EditMode mode = EditMode::Renaming;
    EXPECT_EQ(LeaveNameBox(*plan, view, mode, 0, "B").What, LeaveResult::What::Nothing);
    EXPECT_EQ(mode, EditMode::Renaming);
    // Upper and lower case count as different, so changing only the case of a name is a rename.
    EXPECT_EQ(LeaveNameBox(*plan, view, mode, 1, "c").What, LeaveResult::What::Renamed);
    EXPECT_EQ(plan->Projects[2].Name, "c");
    EXPECT_EQ(mode, EditMode::Idle);
    // A row past the last item has nothing to rename.
    EXPECT_EQ(LeaveNameBox(*plan, view, mode, 5, "x").What, LeaveResult::What::Nothing);
    EXPECT_EQ(plan->NrProjects, 3);
}

TEST(RowEditing, ProcessesAreNamedInTheShownProject) {
    auto plan = PlanOf({"A", "B"});
    ViewState view;
    view.SingleProjectView = true;
    // Both names must land in project B. The process count of A at the end shows that the first
    // project was not touched.
    view.CurrentProject = 1;
    EditMode mode = EditMode::Creating;
    LeaveNameBox(*plan, view, mode, 0, "Design");
    EXPECT_EQ(plan->Projects[1].NrProcesses, 1);
    EXPECT_EQ(plan->Projects[1].Processes[0].Name, "Design");
    EXPECT_EQ(plan->Projects[1].Processes[0].NrEvents, 0);
    mode = EditMode::Renaming;
    LeaveNameBox(*plan, view, mode, 0, "Build");
    EXPECT_EQ(plan->Projects[1].Processes[0].Name, "Build");
    EXPECT_EQ(plan->Projects[0].NrProcesses, 0);
}

TEST(RowEditing, LimitsOfProjectsAndProcesses) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 100;
    ViewState view;
    EditMode mode = EditMode::Creating;
    // A refused name leaves the mode at Creating and the count at 100, so the entry is not taken
    // as finished.
    EXPECT_EQ(LeaveNameBox(*plan, view, mode, 0, "One more").What, LeaveResult::What::LimitReached);
    EXPECT_EQ(mode, EditMode::Creating);
    EXPECT_EQ(plan->NrProjects, 100);
    EXPECT_EQ(LimitMessage(view), "Maximum number of projects is: 100");

    plan->Projects[3].NrProcesses = 30;
    view.SingleProjectView = true;
    view.CurrentProject = 3;
    EXPECT_FALSE(AppendItem(*plan, view, "p"));
    EXPECT_EQ(plan->Projects[3].NrProcesses, 30);
    EXPECT_EQ(LimitMessage(view), "Maximum number of processes is: 30");
    // One below the limit: the thirtieth process is accepted, while the thirty-first was refused
    // above.
    plan->Projects[3].NrProcesses = 29;
    EXPECT_TRUE(AppendItem(*plan, view, "p"));
    EXPECT_EQ(plan->Projects[3].NrProcesses, 30);
}

// A project moves together with its processes, and the slot that becomes free is emptied, so
// nothing of the old last project is left behind the count.
TEST(RowEditing, DeletingMovesTheLaterItemsDown) {
    auto plan = PlanOf({"A", "B", "C"});
    plan->Projects[2].NrProcesses = 2;
    plan->Projects[2].Processes[1].Name = "kept";
    ViewState view;
    DeleteItem(*plan, view, 1);
    EXPECT_EQ(plan->NrProjects, 2);
    EXPECT_EQ(plan->Projects[0].Name, "A");
    EXPECT_EQ(plan->Projects[1].Name, "C");
    EXPECT_EQ(plan->Projects[1].Processes[1].Name, "kept");
    EXPECT_EQ(plan->Projects[2].Name, "");
    EXPECT_EQ(plan->Projects[2].NrProcesses, 0);

    view.SingleProjectView = true;
    view.CurrentProject = 1;
    // The same call now removes a process, because the view shows project 1. Its second process
    // moves to position 0.
    DeleteItem(*plan, view, 0);
    EXPECT_EQ(plan->Projects[1].NrProcesses, 1);
    EXPECT_EQ(plan->Projects[1].Processes[0].Name, "kept");
    EXPECT_EQ(ItemNames(*plan, view), std::vector<std::string>{"kept"});
    view.SingleProjectView = false;
    EXPECT_EQ(ItemNames(*plan, view), (std::vector<std::string>{"A", "C"}));
}

TEST(RowEditing, EnteringAndLeavingAProject) {
    ViewState view;
    view.TopProject = 9;
    view.TopProcess = 4;
    // An empty row is refused, yet the current row and project are still set: 9 + 6 = 15. Only the
    // switch to the single project view is left out.
    EXPECT_FALSE(EnterProject(view, 6, true, 9));
    EXPECT_EQ(view.CurrentRow, 6);
    EXPECT_EQ(view.CurrentProject, 15);
    EXPECT_FALSE(view.SingleProjectView);

    EXPECT_TRUE(EnterProject(view, 3, false, 9));
    EXPECT_EQ(view.CurrentProject, 12);
    // The overview's scroll position is saved on entering, and the process list starts at its top
    // instead of at the old value of 4.
    EXPECT_EQ(view.SavedTopProject, 9);
    EXPECT_EQ(view.TopProcess, 0);
    EXPECT_TRUE(view.SingleProjectView);
    LeaveProject(view);
    EXPECT_FALSE(view.SingleProjectView);
}

// The target is taken when the box is entered; what happens to the view afterwards does
// not move the name to another item.
TEST(RowEditing, ANameGoesToTheItemItsBoxWasEnteredFor) {
    auto plan = PlanOf({"Office move", "Web site", "Audit"});
    plan->Projects[0].Processes[0].Name = "Build";
    plan->Projects[0].NrProcesses = 1;
    ViewState view;
    view.SingleProjectView = true;
    view.CurrentProject = 0;
    NameTarget process = NameTargetOfRow(*plan, view, 0);
    // Row 1 has no process yet, so this target is for creating one in project 0, not for renaming.
    NameTarget newProcess = NameTargetOfRow(*plan, view, 1);
    view.SingleProjectView = false;
    view.TopProject = 1;
    NameTarget project = NameTargetOfRow(*plan, view, 0);  // "Web site"

    // The view now shows the overview from "Audit" on.
    view.TopProject = 2;
    EditMode mode = EditMode::Renaming;
    EXPECT_EQ(LeaveNameBox(*plan, process, mode, "Build all").What, LeaveResult::What::Renamed);
    EXPECT_EQ(plan->Projects[0].Processes[0].Name, "Build all");
    EXPECT_EQ(plan->Projects[0].Name, "Office move");

    mode = EditMode::Renaming;
    EXPECT_EQ(LeaveNameBox(*plan, project, mode, "Web shop").What, LeaveResult::What::Renamed);
    EXPECT_EQ(plan->Projects[1].Name, "Web shop");
    EXPECT_EQ(plan->Projects[2].Name, "Audit");

    mode = EditMode::Creating;
    // The view still shows the overview, but the target remembers project 0, so the name becomes
    // its second process and no project is added.
    EXPECT_EQ(LeaveNameBox(*plan, newProcess, mode, "Ship").What, LeaveResult::What::Appended);
    EXPECT_EQ(plan->Projects[0].NrProcesses, 2);
    EXPECT_EQ(plan->Projects[0].Processes[1].Name, "Ship");
    EXPECT_EQ(plan->NrProjects, 3);
}

// A target also remembers the name its item had. If that name has changed, or the count no longer
// reaches the item, the rename is dropped without storing anything, and another person's change is
// not overwritten. The mode stays at Renaming each time.
TEST(RowEditing, ARenameWhoseItemWentOrChangedStoresNothing) {
    auto plan = PlanOf({"A", "B"});
    ViewState view;
    NameTarget second = NameTargetOfRow(*plan, view, 1);
    NameTarget empty = NameTargetOfRow(*plan, view, 5);
    EditMode mode = EditMode::Renaming;
    plan->Projects[1].Name = "B by someone else";
    EXPECT_EQ(LeaveNameBox(*plan, second, mode, "Mine").What, LeaveResult::What::Nothing);
    EXPECT_EQ(plan->Projects[1].Name, "B by someone else");
    plan->NrProjects = 1;
    EXPECT_EQ(LeaveNameBox(*plan, second, mode, "Mine").What, LeaveResult::What::Nothing);
    EXPECT_EQ(LeaveNameBox(*plan, empty, mode, "Mine").What, LeaveResult::What::Nothing);
    EXPECT_EQ(mode, EditMode::Renaming);
}
