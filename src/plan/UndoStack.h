#pragma once
// Undo and redo of plan and category edits, each step found by comparing copies of both.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"
#include "plan/PlanCopy.h"

namespace veldrin {

// One list of the plan (the projects, the processes of one project, or the events of one
// process) where a run of items was replaced by another. A step finds its list again by
// the names of its project and process, and its items by what they are, wherever another
// user's save has moved them, so that it is only ever applied to the items it was made from.
template <class Item>
struct PlanSplice {
    int Project = -1;  // the project whose processes or events these are
    std::string ProjectName;
    int Process = -1;  // the process whose events these are
    std::string ProcessName;
    int At = 0;
    bool NameOnly = false;  // a rename: one item each, only its name counts
    std::vector<Item> Before, After;
    // The unchanged items on either side (only the name of a project or a process); empty
    // at an end of the list. An empty run has nothing else to be found by.
    std::optional<Item> Left, Right;
};

struct CategoryChange {
    std::vector<int> Index;
    std::vector<CatagoryEntry> Before, After;
};

struct UndoStep {
    std::string Name;  // for the menu: "delete event 'Layout'"
    std::variant<PlanSplice<ProjectCopy>, PlanSplice<ProcessCopy>, PlanSplice<Event>, CategoryChange> Change;

    bool TouchesCategories() const { return std::holds_alternative<CategoryChange>(Change); }
    // Projects came or went, so a view of one project may no longer show what it did.
    bool ChangesProjectList() const;
};

// The step that turns before into after, named after what it did; empty when they are
// the same.
std::optional<UndoStep> StepBetween(const PlanCopy& before, const PlanCopy& after);
std::optional<UndoStep> StepBetween(const CategoryTable& before, const CategoryTable& after);

// What an undo or a redo did.
struct UndoOutcome {
    bool Done = false;
    bool Catagories = false;   // the category table changed, else the plan
    bool ProjectList = false;  // projects came or went
    std::string Name;
};

// Undo and redo of the edits of the plan and of the category table. The stack keeps the
// plan and the table as it last saw them: every edit is recorded by comparing the present
// with that, so a form only has to report that it changed something, and an edit that
// went unreported is caught by the next one.
class UndoStack {
public:
    static constexpr std::size_t kMostSteps = 200;

    // Starts over from what was just loaded (another file, or the start).
    void Clear(const Plan& plan, const CategoryTable& table);

    // The name the next recorded plan step gets, where the form knows better than the
    // comparison what the user did ("create event 'Layout'").
    void NameNextStep(std::string name) { nextName_ = std::move(name); }
    // Records what changed since the last look as one step; false when nothing did.
    bool Record(const Plan& plan);
    bool Record(const CategoryTable& table);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // "Undo delete event 'Layout'"; "Undo" alone when there is nothing to undo.
    std::string UndoText() const;
    std::string RedoText() const;
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

    UndoOutcome Undo(Plan& plan, CategoryTable& table);
    UndoOutcome Redo(Plan& plan, CategoryTable& table);

    // After another user's version was loaded: keeps the steps that still apply to it,
    // in order, and drops the rest. Returns how many were dropped.
    int Rebase(const Plan& plan, const CategoryTable& table);
    // The steps dropped by rebases since the last call, for one notice after a reload that
    // reads several files.
    int TakeDropped() { return std::exchange(dropped_, 0); }

    // Runs after every change of the stacks, so that menus can follow.
    std::function<void()> Changed;
    // Goes up with every change of the stacks: every recorded edit, undo, redo and rebase,
    // so whoever copies the plan can tell at a glance whether it may have changed.
    std::uint64_t Generation() const { return generation_; }

private:
    UndoOutcome Step(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool undo, Plan& plan,
                     CategoryTable& table);
    void Push(UndoStep step);
    void Notify() {
        ++generation_;
        if (Changed) Changed();
    }

    std::vector<UndoStep> undo_, redo_;
    PlanCopy plan_;
    PlanCopy scratch_;  // the next look's copy, keeping its room between looks
    CategoryTable table_;
    std::string nextName_;
    int dropped_ = 0;
    std::uint64_t generation_ = 0;
};

// What one version of the plan has that another has not, as the history list shows it:
// "projects +1, processes -2, events +3 -1"; "no change" when they are the same.
std::string PlanChangeSummary(const Plan& from, const Plan& to);

// "1 undo step no longer applies after another user's save and was dropped".
std::string DroppedStepsText(int dropped);

// The name of a move in time of a project (or, in a project's view, of one of its
// processes), by its index in the list the user chose from.
std::string MoveStepName(const Plan& plan, bool singleProjectView, int currentProject, int chosen);

}  // namespace veldrin
