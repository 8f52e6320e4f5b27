// Undo and redo of plan and category edits, each step found by comparing copies of both.
#include "plan/UndoStack.h"

#include "plan/EventRules.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <type_traits>
#include <utility>

namespace veldrin {

bool UndoStep::ChangesProjectList() const {
    const auto* projects = std::get_if<PlanSplice<ProjectCopy>>(&Change);
    return projects && !projects->NameOnly;
}

namespace {

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// The run of items that differs: how many lead and how many trail unchanged.
template <class Item>
std::pair<size_t, size_t> ChangedRun(const std::vector<Item>& a, const std::vector<Item>& b) {
    size_t lead = 0;
    while (lead < a.size() && lead < b.size() && a[lead] == b[lead]) ++lead;
    size_t trail = 0;
    while (trail < a.size() - lead && trail < b.size() - lead && a[a.size() - 1 - trail] == b[b.size() - 1 - trail])
        ++trail;
    return {lead, trail};
}

Event Anchor(const Event& e) { return e; }
template <class Item>
Item Anchor(const Item& named) {
    Item a;
    a.Name = named.Name;
    return a;
}

bool SameAnchor(const Event& a, const Event& b) { return a == b; }
template <class Item>
bool SameAnchor(const Item& a, const Item& b) {
    return a.Name == b.Name;
}

template <class Item>
PlanSplice<Item> SpliceOf(const std::vector<Item>& a, const std::vector<Item>& b, size_t lead, size_t trail) {
    PlanSplice<Item> s;
    s.At = static_cast<int>(lead);
    s.Before.assign(a.begin() + static_cast<std::ptrdiff_t>(lead), a.end() - static_cast<std::ptrdiff_t>(trail));
    s.After.assign(b.begin() + static_cast<std::ptrdiff_t>(lead), b.end() - static_cast<std::ptrdiff_t>(trail));
    if (lead > 0) s.Left = Anchor(a[lead - 1]);
    if (trail > 0) s.Right = Anchor(a[a.size() - trail]);
    return s;
}

// What a run of named items (projects or processes) became, in the menu's words.
template <class Item>
std::string NamedRunName(const PlanSplice<Item>& s, const char* kind, const std::string& whole) {
    if (s.NameOnly) return std::string("rename ") + kind + " " + Quoted(s.Before.front().Name);
    if (s.Before.empty() && s.After.size() == 1) return std::string("add ") + kind + " " + Quoted(s.After.front().Name);
    if (s.Before.size() == 1 && s.After.empty())
        return std::string("delete ") + kind + " " + Quoted(s.Before.front().Name);
    if (s.Before.size() == 1 && s.After.size() == 1)
        return std::string("change ") + kind + " " + Quoted(s.After.front().Name);
    return whole;
}

std::string EventRunName(const PlanSplice<Event>& s) {
    // The event that came or went is the one whose text and category are counted more
    // often on one side: creating an event may have moved others along.
    std::map<std::pair<std::string, int>, int> count;
    for (const Event& e : s.After) ++count[{e.Description, e.Catagory}];
    for (const Event& e : s.Before) --count[{e.Description, e.Catagory}];
    std::vector<std::string> added, removed;
    for (const auto& [key, n] : count) {
        if (n > 0) added.push_back(key.first);
        if (n < 0) removed.push_back(key.first);
    }
    if (s.After.size() == s.Before.size() + 1 && added.size() == 1 && removed.empty())
        return "create event " + Quoted(added.front());
    if (s.Before.size() == s.After.size() + 1 && removed.size() == 1 && added.empty())
        return "delete event " + Quoted(removed.front());
    if (s.Before.size() == 1 && s.After.size() == 1) return "change event " + Quoted(s.After.front().Description);
    return "change process " + Quoted(s.ProcessName);
}

}  // namespace

std::optional<UndoStep> StepBetween(const PlanCopy& before, const PlanCopy& after) {
    auto [lead, trail] = ChangedRun(before, after);
    if (lead == before.size() && lead == after.size()) return std::nullopt;
    UndoStep step;
    const bool oneProject = before.size() == after.size() && before.size() - lead - trail == 1;
    if (!oneProject || before[lead].Name != after[lead].Name) {
        PlanSplice<ProjectCopy> s = SpliceOf(before, after, lead, trail);
        s.NameOnly = oneProject && before[lead].Processes == after[lead].Processes;
        step.Name = NamedRunName(s, "project", "change projects");
        step.Change = std::move(s);
        return step;
    }
    const ProjectCopy& pa = before[lead];
    const ProjectCopy& pb = after[lead];
    auto [plead, ptrail] = ChangedRun(pa.Processes, pb.Processes);
    const bool oneProcess =
        pa.Processes.size() == pb.Processes.size() && pa.Processes.size() - plead - ptrail == 1;
    if (!oneProcess || pa.Processes[plead].Name != pb.Processes[plead].Name) {
        PlanSplice<ProcessCopy> s = SpliceOf(pa.Processes, pb.Processes, plead, ptrail);
        s.Project = static_cast<int>(lead);
        s.ProjectName = pa.Name;
        s.NameOnly = oneProcess && pa.Processes[plead].Events == pb.Processes[plead].Events;
        step.Name = NamedRunName(s, "process", "change project " + Quoted(pa.Name));
        step.Change = std::move(s);
        return step;
    }
    const ProcessCopy& qa = pa.Processes[plead];
    const ProcessCopy& qb = pb.Processes[plead];
    auto [elead, etrail] = ChangedRun(qa.Events, qb.Events);
    PlanSplice<Event> s = SpliceOf(qa.Events, qb.Events, elead, etrail);
    s.Project = static_cast<int>(lead);
    s.ProjectName = pa.Name;
    s.Process = static_cast<int>(plead);
    s.ProcessName = qa.Name;
    step.Name = EventRunName(s);
    step.Change = std::move(s);
    return step;
}

std::optional<UndoStep> StepBetween(const CategoryTable& before, const CategoryTable& after) {
    CategoryChange change;
    for (int i = 0; i < CategoryTable::Size(); ++i) {
        if (before[i] == after[i]) continue;
        change.Index.push_back(i);
        change.Before.push_back(before[i]);
        change.After.push_back(after[i]);
    }
    if (change.Index.empty()) return std::nullopt;
    UndoStep step;
    if (change.Index.size() > 1)
        step.Name = "change categories";
    else if (change.Before[0].Name != change.After[0].Name)
        step.Name = "rename category " + Quoted(change.Before[0].Name);
    else
        step.Name = "change colour of " + Quoted(change.After[0].Name);
    step.Change = std::move(change);
    return step;
}

namespace {

// Where an item stands now: the one at its old place when that is still it, else the one
// nearest to that place among those that match. A merge of another user's save may have
// put items before it or taken some away, so the old index alone would miss it.
template <class Item, class Match>
int Nearest(const std::vector<Item>& list, int was, Match match, const std::vector<bool>* taken = nullptr) {
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if ((taken && (*taken)[i]) || !match(list[i])) continue;
        const long long distance = std::llabs(static_cast<long long>(i) - was);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// The list a splice was made in, found again by the names of its project and process; null
// when it is gone.
std::vector<ProjectCopy>* ListOf(const PlanSplice<ProjectCopy>&, PlanCopy& plan) { return &plan; }

ProjectCopy* ProjectOf(int index, const std::string& name, PlanCopy& plan) {
    const int at = Nearest(plan, index, [&](const ProjectCopy& p) { return p.Name == name; });
    return at >= 0 ? &plan[static_cast<size_t>(at)] : nullptr;
}

std::vector<ProcessCopy>* ListOf(const PlanSplice<ProcessCopy>& s, PlanCopy& plan) {
    ProjectCopy* p = ProjectOf(s.Project, s.ProjectName, plan);
    return p ? &p->Processes : nullptr;
}

std::vector<Event>* ListOf(const PlanSplice<Event>& s, PlanCopy& plan) {
    ProjectCopy* p = ProjectOf(s.Project, s.ProjectName, plan);
    if (!p) return nullptr;
    const int at = Nearest(p->Processes, s.Process, [&](const ProcessCopy& q) { return q.Name == s.ProcessName; });
    return at >= 0 ? &p->Processes[static_cast<size_t>(at)].Events : nullptr;
}

template <class Item>
bool SameItem(const PlanSplice<Item>& s, const Item& a, const Item& b) {
    if constexpr (!std::is_same_v<Item, Event>) {
        if (s.NameOnly) return a.Name == b.Name;
    }
    return a == b;
}

// Where the items a step left stand in the list now: at the step's own place when they are
// still there together, else wherever each one is (a merge may have put other items between
// them or moved them along). Empty when one of them is gone: then the step does not apply.
template <class Item>
std::vector<size_t> FindItems(const PlanSplice<Item>& s, const std::vector<Item>& list, const std::vector<Item>& items) {
    const size_t at = static_cast<size_t>(s.At);
    if (at + items.size() <= list.size()) {
        bool together = true;
        for (size_t i = 0; i < items.size() && together; ++i) together = SameItem(s, list[at + i], items[i]);
        if (together) {
            std::vector<size_t> found(items.size());
            for (size_t i = 0; i < items.size(); ++i) found[i] = at + i;
            return found;
        }
    }
    std::vector<bool> taken(list.size(), false);
    std::vector<size_t> found;
    for (size_t i = 0; i < items.size(); ++i) {
        const int k = Nearest(list, static_cast<int>(at + i), [&](const Item& x) { return SameItem(s, x, items[i]); },
                              &taken);
        if (k < 0) return {};
        taken[static_cast<size_t>(k)] = true;
        found.push_back(static_cast<size_t>(k));
    }
    return found;
}

// Where items go back when the step left none to put them in place of: beside the
// neighbours it stood between, found by name wherever they are now, else at its old place.
template <class Item>
size_t InsertPlace(const PlanSplice<Item>& s, const std::vector<Item>& list) {
    const int at = s.At;
    if (s.Left) {
        const int k = Nearest(list, at - 1, [&](const Item& x) { return SameAnchor(x, *s.Left); });
        if (k >= 0) return static_cast<size_t>(k) + 1;
    }
    if (s.Right) {
        const int k = Nearest(list, at, [&](const Item& x) { return SameAnchor(x, *s.Right); });
        if (k >= 0) return static_cast<size_t>(k);
    }
    if (!s.Left) return 0;
    if (!s.Right) return list.size();
    return std::min(static_cast<size_t>(std::max(at, 0)), list.size());
}

// Replaces what the step left with what was there before it (undo) or the other way
// round, on a copy of the plan; false, with the copy as it was, where it no longer fits.
template <class Item>
bool ApplySplice(const PlanSplice<Item>& s, bool undo, PlanCopy& plan) {
    std::vector<Item>* list = ListOf(s, plan);
    if (!list) return false;
    const std::vector<Item>& found = undo ? s.After : s.Before;
    const std::vector<Item>& wanted = undo ? s.Before : s.After;
    size_t at = 0;
    if (found.empty()) {
        // What goes back must not be there already: a version that still holds it never
        // had the edit this step takes back (a deleted project would come back twice).
        for (const Item& item : wanted)
            if (std::any_of(list->begin(), list->end(), [&](const Item& x) { return SameAnchor(x, Anchor(item)); }))
                return false;
        at = InsertPlace(s, *list);
    } else {
        std::vector<size_t> places = FindItems(s, *list, found);
        if (places.empty()) return false;
        if constexpr (!std::is_same_v<Item, Event>) {
            if (s.NameOnly) {
                (*list)[places.front()].Name = wanted.front().Name;
                return true;
            }
        }
        std::sort(places.begin(), places.end());
        at = places.front();
        for (auto it = places.rbegin(); it != places.rend(); ++it)
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(*it));
    }
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), wanted.begin(), wanted.end());
    if constexpr (std::is_same_v<Item, Event>) {
        // Events put back must not share a day with one another user has put there since.
        for (size_t i = 0; i < wanted.size(); ++i)
            for (size_t k = 0; k < list->size(); ++k)
                if ((k < at || k >= at + wanted.size()) && EventsCollide((*list)[at + i], (*list)[k])) return false;
    }
    return true;
}

bool ApplyCategories(const CategoryChange& c, bool undo, CategoryTable& table) {
    const auto& found = undo ? c.After : c.Before;
    const auto& wanted = undo ? c.Before : c.After;
    for (size_t i = 0; i < c.Index.size(); ++i)
        if (!(table[c.Index[i]] == found[i])) return false;
    for (size_t i = 0; i < c.Index.size(); ++i) table[c.Index[i]] = wanted[i];
    return true;
}

// Applies one step to the copies; both stay as they were when it does not apply.
bool Apply(const UndoStep& step, bool undo, PlanCopy& plan, CategoryTable& table) {
    if (const auto* c = std::get_if<CategoryChange>(&step.Change)) return ApplyCategories(*c, undo, table);
    PlanCopy changed = plan;
    const bool applied = std::visit(
        [&](const auto& s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, CategoryChange>)
                return false;
            else
                return ApplySplice(s, undo, changed);
        },
        step.Change);
    // A step that would take a list past what the plan can hold does not apply either.
    if (!applied || !FitsPlanSlots(changed)) return false;
    plan = std::move(changed);
    return true;
}

}  // namespace

void UndoStack::Clear(const Plan& plan, const CategoryTable& table) {
    undo_.clear();
    redo_.clear();
    nextName_.clear();
    CopyOfPlanInto(plan, plan_);
    table_ = table;
    Notify();
}

void UndoStack::Push(UndoStep step) {
    undo_.push_back(std::move(step));
    if (undo_.size() > kMostSteps) undo_.erase(undo_.begin());
    redo_.clear();
    Notify();
}

bool UndoStack::Record(const Plan& plan) {
    // Every save records, so the copy is made into the room the last one left: a full plan
    // is tens of thousands of texts, and allocating them anew each time cost more than the
    // save's write.
    CopyOfPlanInto(plan, scratch_);
    std::optional<UndoStep> step = StepBetween(plan_, scratch_);
    std::string name = std::exchange(nextName_, {});
    if (!step) return false;
    if (!name.empty()) step->Name = std::move(name);
    std::swap(plan_, scratch_);
    Push(std::move(*step));
    return true;
}

bool UndoStack::Record(const CategoryTable& table) {
    std::optional<UndoStep> step = StepBetween(table_, table);
    if (!step) return false;
    table_ = table;
    Push(std::move(*step));
    return true;
}

std::string UndoStack::UndoText() const { return undo_.empty() ? "Undo" : "Undo " + undo_.back().Name; }
std::string UndoStack::RedoText() const { return redo_.empty() ? "Redo" : "Redo " + redo_.back().Name; }

UndoOutcome UndoStack::Undo(Plan& plan, CategoryTable& table) { return Step(undo_, redo_, true, plan, table); }
UndoOutcome UndoStack::Redo(Plan& plan, CategoryTable& table) { return Step(redo_, undo_, false, plan, table); }

UndoOutcome UndoStack::Step(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool undo, Plan& plan,
                            CategoryTable& table) {
    // An edit that no form reported is a step of its own, so that it is not undone unseen
    // along with the one before it (and, like any new edit, it ends what could be redone).
    Record(plan);
    Record(table);
    UndoOutcome outcome;
    if (from.empty()) return outcome;
    PlanCopy copy = CopyOfPlan(plan);
    CategoryTable changed = table;
    UndoStep step = std::move(from.back());
    from.pop_back();
    if (!Apply(step, undo, copy, changed) || !WritePlan(copy, plan)) {
        // What it was made from is gone; it can never apply again.
        Notify();
        return outcome;
    }
    table = changed;
    plan_ = std::move(copy);
    table_ = table;
    outcome.Done = true;
    outcome.Catagories = step.TouchesCategories();
    outcome.ProjectList = step.ChangesProjectList();
    outcome.Name = step.Name;
    to.push_back(std::move(step));
    Notify();
    return outcome;
}

int UndoStack::Rebase(const Plan& plan, const CategoryTable& table) {
    nextName_.clear();
    CopyOfPlanInto(plan, plan_);
    table_ = table;
    int dropped = 0;
    // Each stack is walked from its top as the steps would be taken, on copies, so that a
    // step kept is one that applies once those above it have been taken.
    auto keep = [&](std::vector<UndoStep>& steps, bool undo) {
        // A stack with nothing on it needs no copy of the plan to walk.
        if (steps.empty()) return;
        PlanCopy copy = plan_;
        CategoryTable t = table_;
        std::vector<UndoStep> kept;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (Apply(*it, undo, copy, t))
                kept.push_back(std::move(*it));
            else
                ++dropped;
        }
        std::reverse(kept.begin(), kept.end());
        steps = std::move(kept);
    };
    keep(undo_, true);
    keep(redo_, false);
    dropped_ += dropped;
    Notify();
    return dropped;
}

std::string PlanChangeSummary(const Plan& from, const Plan& to) {
    // Counted as multisets of keys, so that a rename reads as one gone and one new, and a
    // moved event as one changed (gone and new at once).
    struct Keys {
        std::map<std::string, int> projects, processes, events;
    };
    auto keysOf = [](const Plan& plan) {
        Keys k;
        for (const ProjectCopy& p : CopyOfPlan(plan)) {
            ++k.projects[p.Name];
            for (const ProcessCopy& q : p.Processes) {
                const std::string where = p.Name + '\0' + q.Name;
                ++k.processes[where];
                for (const Event& e : q.Events)
                    ++k.events[where + '\0' + e.Description + '\0' + std::to_string(e.Catagory) + '\0' +
                               std::to_string(e.StartDate) + '\0' + std::to_string(e.EndDate)];
            }
        }
        return k;
    };
    auto part = [](const char* what, const std::map<std::string, int>& a, const std::map<std::string, int>& b) {
        int added = 0, removed = 0;
        std::map<std::string, int> d = b;
        for (const auto& [key, n] : a) d[key] -= n;
        for (const auto& [key, n] : d) (n > 0 ? added : removed) += n > 0 ? n : -n;
        if (!added && !removed) return std::string();
        std::string text = what;
        if (added) text += " +" + std::to_string(added);
        if (removed) text += " -" + std::to_string(removed);
        return text;
    };
    const Keys a = keysOf(from), b = keysOf(to);
    std::string summary;
    for (const std::string& p : {part("projects", a.projects, b.projects), part("processes", a.processes, b.processes),
                                 part("events", a.events, b.events)}) {
        if (p.empty()) continue;
        if (!summary.empty()) summary += ", ";
        summary += p;
    }
    return summary.empty() ? "no change" : summary;
}

std::string DroppedStepsText(int dropped) {
    if (dropped == 1) return "1 undo step no longer applies after another user's save and was dropped";
    return std::to_string(dropped) + " undo steps no longer apply after another user's save and were dropped";
}

std::string MoveStepName(const Plan& plan, bool singleProjectView, int currentProject, int chosen) {
    const int projects = std::min(plan.NrProjects, kProjectSlots);
    if (!singleProjectView) {
        if (chosen < 0 || chosen >= projects) return "move";
        return "move project " + Quoted(plan.Projects[static_cast<size_t>(chosen)].Name);
    }
    if (currentProject < 0 || currentProject >= projects) return "move";
    const Project& project = plan.Projects[static_cast<size_t>(currentProject)];
    if (chosen < 0 || chosen >= std::min(project.NrProcesses, kProcessSlots)) return "move";
    return "move process " + Quoted(project.Processes[static_cast<size_t>(chosen)].Name);
}

}  // namespace veldrin
