#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "plan/CategoryTable.h"
#include "plan/EventRules.h"
#include "dialogs/MoveRules.h"
#include "plan/UndoStack.h"
#include "planview/RowEditing.h"

using namespace veldrin;

namespace {

Event Ev(const char* text, double start, double end, int catagory = 0) {
    return Event{text, static_cast<std::int8_t>(catagory), start, end};
}

std::unique_ptr<Plan> Build(const PlanCopy& copy) {
    auto plan = std::make_unique<Plan>();
    EXPECT_TRUE(WritePlan(copy, *plan));
    return plan;
}

// Three projects; the last is where "another user" works in the reload cases.
std::unique_ptr<Plan> Fixture() {
    return Build({
        {"Alpha", {{"Design", {Ev("Layout", 10, 12), Ev("Review", 20, 21, 1)}}, {"Build", {Ev("Code", 15, 18)}}}},
        {"Beta", {{"Test", {Ev("Run", 30, 31)}}}},
        {"Gamma", {{"Ops", {}}}},
    });
}

Process& ProcessOf(Plan& plan, const std::string& project, const std::string& process) {
    for (int p = 0; p < plan.NrProjects; ++p) {
        Project& pr = plan.Projects[p];
        if (pr.Name != project) continue;
        for (int q = 0; q < pr.NrProcesses; ++q)
            if (pr.Processes[q].Name == process) return pr.Processes[q];
    }
    ADD_FAILURE() << "no process " << project << "/" << process;
    static Process none;
    return none;
}

// Another user's save: an event added to a process nobody here touches.
void OtherUsersEdit(Plan& plan) {
    Process& ops = ProcessOf(plan, "Gamma", "Ops");
    ops.Events[ops.NrEvents++] = Ev("Backup", 40, 41, 2);
}

ViewState InProject(int project) {
    ViewState view;
    view.SingleProjectView = true;
    view.CurrentProject = static_cast<std::int8_t>(project);
    return view;
}

struct EditCase {
    const char* name;  // as the menu shows it
    std::function<void(Plan&, CategoryTable&)> edit;
    const char* explicitName = nullptr;  // what the form says, where it names the step itself
};

// Every kind of edit the user can make, through the same rules the forms call.
const EditCase kEdits[] = {
    {"add project 'Delta'", [](Plan& p, CategoryTable&) { ASSERT_TRUE(AppendItem(p, ViewState{}, "Delta")); }},
    {"delete project 'Beta'", [](Plan& p, CategoryTable&) { DeleteItem(p, ViewState{}, 1); }},
    {"rename project 'Alpha'",
     [](Plan& p, CategoryTable&) {
         EditMode mode = EditMode::Renaming;
         ASSERT_EQ(LeaveNameBox(p, ViewState{}, mode, 0, "Alpha 2").What, LeaveResult::What::Renamed);
     }},
    {"add process 'QA'", [](Plan& p, CategoryTable&) { ASSERT_TRUE(AppendItem(p, InProject(0), "QA")); }},
    {"delete process 'Design'", [](Plan& p, CategoryTable&) { DeleteItem(p, InProject(0), 0); }},
    {"rename process 'Build'",
     [](Plan& p, CategoryTable&) {
         EditMode mode = EditMode::Renaming;
         ASSERT_EQ(LeaveNameBox(p, InProject(0), mode, 1, "Make").What, LeaveResult::What::Renamed);
     }},
    {"create event 'Demo'",
     [](Plan& p, CategoryTable&) {
         // Ends on Layout's first day, so the collision rule slides the later events along.
         EventChange c{9, 10, "Demo", 3, true, -1, CollisionRule::MoveEvents, ShortenRule::LeaveEvents};
         ASSERT_TRUE(CreateNewEvent(ProcessOf(p, "Alpha", "Design"), c).Accepted);
     }},
    {"change event 'Layout'",
     [](Plan& p, CategoryTable&) {
         EventChange c{9, 12, "Layout", 0, false, 0, CollisionRule::MoveEvents, ShortenRule::LeaveEvents};
         ASSERT_TRUE(CreateNewEvent(ProcessOf(p, "Alpha", "Design"), c).Accepted);
     }},
    {"delete event 'Layout'",
     [](Plan& p, CategoryTable&) { ASSERT_TRUE(DeleteEvent(ProcessOf(p, "Alpha", "Design"), 0)); }},
    {"move project 'Alpha'", [](Plan& p, CategoryTable&) { MoveEvents(p, MoveTarget{0, std::nullopt}, 7); },
     "move project 'Alpha'"},
    {"move process 'Build'", [](Plan& p, CategoryTable&) { MoveEvents(p, MoveTarget{0, 1}, -3); },
     "move process 'Build'"},
    {"change colour of 'Debugging'", [](Plan&, CategoryTable& t) { t[2].Color = ColorOfRgb(1, 2, 3); }},
    {"rename category 'Graphics'", [](Plan&, CategoryTable& t) { t[1].Name = "Artwork"; }},
};

void RecordEdit(UndoStack& stack, const EditCase& c, Plan& plan, CategoryTable& table) {
    c.edit(plan, table);
    if (c.explicitName) stack.NameNextStep(c.explicitName);
    const bool recorded = stack.Record(plan) | stack.Record(table);
    ASSERT_TRUE(recorded);
}

}  // namespace

TEST(UndoStack, EveryKindOfEditIsUndoneAndRedoneExactly) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        auto plan = Fixture();
        CategoryTable table;
        const auto original = Fixture();
        const CategoryTable originalTable;
        UndoStack stack;
        stack.Clear(*plan, table);
        RecordEdit(stack, c, *plan, table);
        const auto edited = std::make_unique<Plan>(*plan);
        const CategoryTable editedTable = table;
        EXPECT_FALSE(SamePlan(*edited, *original) && editedTable == originalTable);
        EXPECT_EQ(stack.UndoText(), std::string("Undo ") + c.name);

        for (int round = 0; round < 2; ++round) {
            UndoOutcome undone = stack.Undo(*plan, table);
            EXPECT_TRUE(undone.Done);
            EXPECT_EQ(undone.Name, c.name);
            EXPECT_TRUE(SamePlan(*plan, *original));
            EXPECT_EQ(table, originalTable);
            EXPECT_FALSE(stack.CanUndo());
            EXPECT_EQ(stack.RedoText(), std::string("Redo ") + c.name);
            EXPECT_TRUE(stack.Redo(*plan, table).Done);
            EXPECT_TRUE(SamePlan(*plan, *edited));
            EXPECT_EQ(table, editedTable);
            EXPECT_FALSE(stack.CanRedo());
        }
    }
}

TEST(UndoStack, AReloadOfAnUnrelatedChangeKeepsTheStepAndItAppliesToTheirVersion) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        auto plan = Fixture();
        CategoryTable table;
        UndoStack stack;
        stack.Clear(*plan, table);
        RecordEdit(stack, c, *plan, table);

        // What this copy would load: the edit was saved, then another user added theirs.
        OtherUsersEdit(*plan);
        EXPECT_EQ(stack.Rebase(*plan, table), 0);
        ASSERT_TRUE(stack.CanUndo());
        ASSERT_TRUE(stack.Undo(*plan, table).Done);
        auto expected = Fixture();
        OtherUsersEdit(*expected);
        EXPECT_TRUE(SamePlan(*plan, *expected));
        EXPECT_EQ(table, CategoryTable{});

        // And again between the undo and the redo.
        ProcessOf(*plan, "Gamma", "Ops").Events[0].EndDate = 45;
        EXPECT_EQ(stack.Rebase(*plan, table), 0);
        ASSERT_TRUE(stack.Redo(*plan, table).Done);
        auto redone = Fixture();
        CategoryTable redoneTable;
        c.edit(*redone, redoneTable);
        OtherUsersEdit(*redone);
        ProcessOf(*redone, "Gamma", "Ops").Events[0].EndDate = 45;
        EXPECT_TRUE(SamePlan(*plan, *redone));
        EXPECT_EQ(table, redoneTable);
    }
}

TEST(UndoStack, AReloadWithoutTheEditDropsItsStep) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        auto plan = Fixture();
        CategoryTable table;
        UndoStack stack;
        stack.Clear(*plan, table);
        RecordEdit(stack, c, *plan, table);
        // Another user's version never had this edit: undoing it there would undo
        // something that is not there (a deleted project would come back twice).
        auto theirs = Fixture();
        OtherUsersEdit(*theirs);
        CategoryTable theirTable;
        EXPECT_EQ(stack.Rebase(*theirs, theirTable), 1);
        EXPECT_FALSE(stack.CanUndo());
        EXPECT_FALSE(stack.Undo(*theirs, theirTable).Done);
    }
}

TEST(UndoStack, RebaseKeepsTheStepsThatStillApplyInOrder) {
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*plan, table);
    ASSERT_TRUE(DeleteEvent(ProcessOf(*plan, "Alpha", "Design"), 0));  // Layout
    ASSERT_TRUE(stack.Record(*plan));
    ProcessOf(*plan, "Beta", "Test").Events[0].Description = "Run all";
    ASSERT_TRUE(stack.Record(*plan));
    table[0].Color = 7;
    ASSERT_TRUE(stack.Record(table));
    EXPECT_EQ(stack.UndoText(), "Undo change colour of 'Programming'");

    // Another user renamed the event again and changed the colour too: those two steps
    // no longer apply; the delete of Layout still does.
    ProcessOf(*plan, "Beta", "Test").Events[0].Description = "Smoke";
    table[0].Color = 9;
    EXPECT_EQ(stack.Rebase(*plan, table), 2);
    EXPECT_EQ(stack.UndoCount(), 1u);
    EXPECT_EQ(stack.UndoText(), "Undo delete event 'Layout'");
    ASSERT_TRUE(stack.Undo(*plan, table).Done);
    EXPECT_EQ(ProcessOf(*plan, "Alpha", "Design").Events[0].Description, "Layout");
    EXPECT_EQ(ProcessOf(*plan, "Beta", "Test").Events[0].Description, "Smoke");
    EXPECT_EQ(table[0].Color, 9);
}

TEST(UndoStack, StepsFindTheirPlaceByNameNotOnlyByIndex) {
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*plan, table);
    ASSERT_TRUE(DeleteEvent(ProcessOf(*plan, "Beta", "Test"), 0));
    ASSERT_TRUE(stack.Record(*plan));
    // Another user put a project in front: Beta is no longer where the step saw it, and
    // the step finds it by its name.
    PlanCopy theirs = CopyOfPlan(*plan);
    theirs.insert(theirs.begin() + 1, ProjectCopy{"Early", {}});
    auto shifted = Build(theirs);
    EXPECT_EQ(stack.Rebase(*shifted, table), 0);
    ASSERT_TRUE(stack.Undo(*shifted, table).Done);
    EXPECT_EQ(ProcessOf(*shifted, "Beta", "Test").NrEvents, 1);
    EXPECT_EQ(ProcessOf(*shifted, "Beta", "Test").Events[0].Description, "Run");
    EXPECT_EQ(shifted->Projects[1].Name, "Early");
    // Renaming the project under the step drops it as well.
    auto renamed = Fixture();
    stack.Clear(*renamed, table);
    ASSERT_TRUE(DeleteEvent(ProcessOf(*renamed, "Beta", "Test"), 0));
    ASSERT_TRUE(stack.Record(*renamed));
    renamed->Projects[1].Name = "Beta 2";
    EXPECT_EQ(stack.Rebase(*renamed, table), 1);
}

// A merge of another user's save puts the events of a process in their order, with this
// copy's own additions last: steps made before it still find their events, and so does a
// step waiting to be redone.
TEST(UndoStack, StepsAndRedoOutliveAMergeThatReordersEvents) {
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*plan, table);
    ProcessOf(*plan, "Alpha", "Design").Events[1].Catagory = 3;  // Review
    ASSERT_TRUE(stack.Record(*plan));
    Process& build = ProcessOf(*plan, "Alpha", "Build");
    build.Events[build.NrEvents++] = Ev("Deploy", 25, 26);
    ASSERT_TRUE(stack.Record(*plan));
    ASSERT_TRUE(stack.Undo(*plan, table).Done);  // Deploy goes, and waits to be redone
    ASSERT_TRUE(stack.CanRedo());

    // Their save: a project in front, an event of theirs first in Design and in Build.
    auto merged = Build({
        {"Theirs", {}},
        {"Alpha",
         {{"Design", {Ev("Kickoff", 1, 2), Ev("Review", 20, 21, 3), Ev("Layout", 10, 12)}},
          {"Build", {Ev("Plan", 5, 6), Ev("Code", 15, 18)}}}},
        {"Beta", {{"Test", {Ev("Run", 30, 31)}}}},
        {"Gamma", {{"Ops", {}}}},
    });
    EXPECT_EQ(stack.Rebase(*merged, table), 0);
    EXPECT_EQ(stack.UndoCount(), 1u);
    EXPECT_EQ(stack.RedoCount(), 1u);

    ASSERT_TRUE(stack.Redo(*merged, table).Done);
    const Process& built = ProcessOf(*merged, "Alpha", "Build");
    ASSERT_EQ(built.NrEvents, 3);
    EXPECT_EQ(built.Events[0].Description, "Plan");
    EXPECT_EQ(built.Events[2].Description, "Deploy");
    ASSERT_TRUE(stack.Undo(*merged, table).Done);  // Deploy again
    ASSERT_TRUE(stack.Undo(*merged, table).Done);  // the colour of Review
    const Process& design = ProcessOf(*merged, "Alpha", "Design");
    ASSERT_EQ(design.NrEvents, 3);
    EXPECT_EQ(design.Events[1].Description, "Review");
    EXPECT_EQ(design.Events[1].Catagory, 1);
    EXPECT_EQ(design.Events[0].Description, "Kickoff");
    EXPECT_EQ(ProcessOf(*merged, "Alpha", "Build").NrEvents, 2);
}

TEST(UndoStack, AStepThatWouldOverflowThePlanIsDropped) {
    // Another user filled the project list while this copy's deleted project waited.
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*plan, table);
    DeleteItem(*plan, ViewState{}, 2);
    ASSERT_TRUE(stack.Record(*plan));
    while (plan->NrProjects < kProjectSlots) plan->Projects[plan->NrProjects++].Name = "Filler";
    EXPECT_EQ(stack.Rebase(*plan, table), 1);
    EXPECT_EQ(plan->NrProjects, kProjectSlots);
}

TEST(UndoStack, ANewEditClearsRedoAndUnreportedEditsBecomeTheirOwnStep) {
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    int changes = 0;
    stack.Changed = [&] { ++changes; };
    stack.Clear(*plan, table);
    ASSERT_TRUE(AppendItem(*plan, ViewState{}, "Delta"));
    ASSERT_TRUE(stack.Record(*plan));
    ASSERT_TRUE(stack.Undo(*plan, table).Done);
    EXPECT_TRUE(stack.CanRedo());
    ASSERT_TRUE(AppendItem(*plan, ViewState{}, "Epsilon"));
    ASSERT_TRUE(stack.Record(*plan));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_GT(changes, 0);
    EXPECT_FALSE(stack.Record(*plan));  // nothing new

    // A change nobody reported is undone on its own first, not together with the last step.
    plan->Projects[0].Name = "Renamed unseen";
    UndoOutcome first = stack.Undo(*plan, table);
    EXPECT_EQ(first.Name, "rename project 'Alpha'");
    EXPECT_EQ(plan->Projects[0].Name, "Alpha");
    EXPECT_EQ(plan->NrProjects, 4);
    EXPECT_EQ(stack.Undo(*plan, table).Name, "add project 'Epsilon'");
    EXPECT_TRUE(SamePlan(*plan, *Fixture()));
}

TEST(UndoStack, TheStackKeepsItsMostRecentSteps) {
    auto plan = Fixture();
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*plan, table);
    for (size_t i = 0; i < UndoStack::kMostSteps + 5; ++i) {
        table[0].Color = static_cast<std::int32_t>(i + 1);
        ASSERT_TRUE(stack.Record(table));
    }
    EXPECT_EQ(stack.UndoCount(), UndoStack::kMostSteps);
    while (stack.CanUndo()) ASSERT_TRUE(stack.Undo(*plan, table).Done);
    EXPECT_EQ(table[0].Color, 5);
}

TEST(UndoStack, MoveAndDroppedTexts) {
    auto plan = Fixture();
    EXPECT_EQ(MoveStepName(*plan, false, 0, 1), "move project 'Beta'");
    EXPECT_EQ(MoveStepName(*plan, true, 0, 1), "move process 'Build'");
    EXPECT_EQ(MoveStepName(*plan, true, 0, 5), "move");
    EXPECT_EQ(DroppedStepsText(1), "1 undo step no longer applies after another user's save and was dropped");
    EXPECT_EQ(DroppedStepsText(3), "3 undo steps no longer apply after another user's save and were dropped");
}

TEST(UndoStack, ChangeSummariesCountWhatCameAndWent) {
    struct Case {
        const char* what;
        std::function<void(Plan&)> edit;
        const char* summary;
    } cases[] = {
        {"nothing", [](Plan&) {}, "no change"},
        {"a project added", [](Plan& p) { p.Projects[p.NrProjects++].Name = "Delta"; }, "projects +1"},
        {"an event deleted", [](Plan& p) { ASSERT_TRUE(DeleteEvent(ProcessOf(p, "Alpha", "Design"), 0)); },
         "events -1"},
        {"an event moved", [](Plan& p) { ProcessOf(p, "Beta", "Test").Events[0].StartDate += 1; }, "events +1 -1"},
        {"a process deleted", [](Plan& p) { DeleteItem(p, InProject(0), 1); }, "processes -1, events -1"},
    };
    for (const Case& c : cases) {
        auto before = Fixture();
        auto after = Fixture();
        c.edit(*after);
        EXPECT_EQ(PlanChangeSummary(*before, *after), c.summary) << c.what;
    }
}

TEST(UndoStack, ReloadsOfSmallerAndLargerPlansStartUndoFromEachOneExactly) {
    // Each reload copies the plan into the room of the copy before it; nothing of a
    // larger plan read earlier may stay behind in a smaller one, nor the other way.
    auto big = Fixture();
    auto small = Build({{"Solo", {{"Only", {Ev("One", 5, 6)}}}}});
    auto empty = Build({});
    CategoryTable table;
    UndoStack stack;
    stack.Clear(*big, table);
    int round = 0;
    for (Plan* loaded : {small.get(), big.get(), empty.get(), big.get(), small.get(), big.get()}) {
        auto plan = Build(CopyOfPlan(*loaded));
        // Another file (the stack starts over) or another version of this one (the step
        // of the round before is kept or dropped, whichever it does).
        if (++round % 2 == 0)
            stack.Clear(*plan, table);
        else
            stack.Rebase(*plan, table);
        const PlanCopy before = CopyOfPlan(*plan);
        plan->Projects[plan->NrProjects].Name = "Added";
        ++plan->NrProjects;
        ASSERT_TRUE(stack.Record(*plan));
        EXPECT_EQ(stack.UndoText(), "Undo add project 'Added'");
        ASSERT_TRUE(stack.Undo(*plan, table).Done);
        EXPECT_EQ(CopyOfPlan(*plan), before);
        ASSERT_TRUE(stack.Redo(*plan, table).Done);
        EXPECT_EQ(plan->NrProjects, static_cast<int>(before.size()) + 1);
        EXPECT_EQ(plan->Projects[plan->NrProjects - 1].Name, "Added");
        // Nothing left to compare against but this plan: no edit, no step.
        EXPECT_FALSE(stack.Record(*plan));
    }
}
