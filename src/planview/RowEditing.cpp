// The rows of the plan view as the user edits them: naming, adding, deleting, entering a project.
#include "planview/RowEditing.h"

#include <algorithm>
#include <utility>

namespace veldrin {
namespace {

// Edits the plan's projects and processes for the rows of name boxes and words the messages that
// go with it. The view state decides which list is meant: the projects, or the processes of the
// project at CurrentProject. A list is a run of used slots from 0 up to its count, and appending
// and deleting keep that run free of gaps. A name box is entered first, which gives a mode and
// possibly a target, and left later, which turns mode and text into an append or a rename. The
// mode belongs to the caller and returns to Idle only when a name was stored.
Project* ShownProject(Plan& plan, const ViewState& view) {
    if (view.CurrentProject < 0 || view.CurrentProject >= plan.NrProjects) return nullptr;
    return &plan.Projects[static_cast<size_t>(view.CurrentProject)];
}

}  // namespace

std::string NamingStatusText(const ViewState& view, EditMode mode) {
    switch (mode) {
        case EditMode::Creating: return view.SingleProjectView ? "Creating new process" : "Creating new project";
        case EditMode::Renaming: return view.SingleProjectView ? "Modify process name" : "Modify project name";
        case EditMode::Idle: break;
    }
    // Idle drops out of the switch to here, so the panel falls back to the text of the current
    // view.
    return ViewStatusText(view);
}

std::optional<EditMode> EnterNameBox(int row, bool boxEmpty, bool boxAboveEmpty) {
    if (!boxEmpty) return EditMode::Renaming;
    // Row 0 has no box above it, so boxAboveEmpty does not count there. With three items shown
    // from the top, rows 0 to 2 rename, row 3 creates and row 4 is refused.
    if (row == 0 || !boxAboveEmpty) return EditMode::Creating;
    return std::nullopt;
}

std::string LimitMessage(const ViewState& view) {
    return view.SingleProjectView ? "Maximum number of processes is: " + std::to_string(kMaxEditProcesses)
                                  : "Maximum number of projects is: " + std::to_string(kMaxEditProjects);
}

bool AppendItem(Plan& plan, const ViewState& view, const std::string& name) {
    if (!view.SingleProjectView) {
        // The count is also the index of the first unused slot, so the limit has to be checked
        // before that slot is touched.
        if (plan.NrProjects >= kMaxEditProjects) return false;
        Project& project = plan.Projects[static_cast<size_t>(plan.NrProjects)];
        project.Name = name;
        project.NrProcesses = 0;
        ++plan.NrProjects;
        return true;
    }
    Project* project = ShownProject(plan, view);
    if (!project || project->NrProcesses >= kMaxEditProcesses) return false;
    Process& process = project->Processes[static_cast<size_t>(project->NrProcesses)];
    process.Name = name;
    // DeleteItem lowers the count without resetting the process slot it frees, so a reused slot
    // can still hold an old event count. It has to be zeroed before the slot counts as used.
    process.NrEvents = 0;
    ++project->NrProcesses;
    return true;
}

LeaveResult LeaveNameBox(Plan& plan, const ViewState& view, EditMode& mode, int row, const std::string& text) {
    LeaveResult result;
    if (text.empty()) return result;
    if (mode == EditMode::Creating) {
        // At the limit the mode stays Creating, since nothing was stored.
        if (!AppendItem(plan, view, text)) {
            result.What = LeaveResult::What::LimitReached;
            return result;
        }
        mode = EditMode::Idle;
        result.What = LeaveResult::What::Appended;
        return result;
    }
    // A row without an item has nothing to rename.
    int item = ItemOfRow(view, plan, row);
    // This also guards the project index below: with CurrentProject out of range ItemsInView gives
    // 0, and ItemOfRow then answers -1 for every row.
    if (item < 0) return result;
    std::string& name = view.SingleProjectView
                            ? plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(item)].Name
                            : plan.Projects[static_cast<size_t>(item)].Name;
    if (name == text) return result;
    mode = EditMode::Idle;
    name = text;
    result.What = LeaveResult::What::Renamed;
    return result;
}

NameTarget NameTargetOfRow(const Plan& plan, const ViewState& view, int row) {
    NameTarget target;
    target.SingleProjectView = view.SingleProjectView;
    target.Project = view.CurrentProject;
    // Resolved through the scroll position of this moment. An empty row keeps -1 and no name,
    // which is enough for Creating, as an append needs only the view and the project.
    target.Item = ItemOfRow(view, plan, row);
    if (target.Item >= 0) {
        target.NameWhenEntered =
            view.SingleProjectView
                ? plan.Projects[static_cast<size_t>(view.CurrentProject)].Processes[static_cast<size_t>(target.Item)].Name
                : plan.Projects[static_cast<size_t>(target.Item)].Name;
    }
    return target;
}

LeaveResult LeaveNameBox(Plan& plan, const NameTarget& target, EditMode& mode, const std::string& text) {
    // AppendItem reads only these two fields of the view, so a fresh ViewState carrying them
    // stands for the view as it was on entry.
    ViewState where;
    where.SingleProjectView = target.SingleProjectView;
    where.CurrentProject = static_cast<std::int8_t>(target.Project);
    LeaveResult result;
    if (text.empty()) return result;
    if (mode == EditMode::Creating) {
        if (!AppendItem(plan, where, text)) {
            result.What = LeaveResult::What::LimitReached;
            return result;
        }
        mode = EditMode::Idle;
        result.What = LeaveResult::What::Appended;
        return result;
    }
    if (target.Item < 0) return result;
    std::string* name = nullptr;
    if (!target.SingleProjectView) {
        // The plan may have shrunk since the box was entered, so the stored indexes are checked
        // again against the present counts.
        if (target.Item < plan.NrProjects) name = &plan.Projects[static_cast<size_t>(target.Item)].Name;
    } else if (target.Project >= 0 && target.Project < plan.NrProjects) {
        Project& project = plan.Projects[static_cast<size_t>(target.Project)];
        if (target.Item < project.NrProcesses) name = &project.Processes[static_cast<size_t>(target.Item)].Name;
    }
    // Gone, or another item has taken its slot: the name was not typed for that one.
    if (!name || *name != target.NameWhenEntered) return result;
    if (*name == text) return result;
    mode = EditMode::Idle;
    *name = text;
    result.What = LeaveResult::What::Renamed;
    return result;
}

std::vector<std::string> ItemNames(const Plan& plan, const ViewState& view) {
    std::vector<std::string> names;
    if (!view.SingleProjectView) {
        for (int p = 0; p < plan.NrProjects; ++p) names.push_back(plan.Projects[static_cast<size_t>(p)].Name);
        return names;
    }
    if (view.CurrentProject < 0 || view.CurrentProject >= plan.NrProjects) return names;
    const Project& project = plan.Projects[static_cast<size_t>(view.CurrentProject)];
    for (int q = 0; q < project.NrProcesses; ++q) names.push_back(project.Processes[static_cast<size_t>(q)].Name);
    return names;
}

void DeleteItem(Plan& plan, const ViewState& view, int index) {
    if (!view.SingleProjectView) {
        if (index < 0 || index >= plan.NrProjects) return;
        // Runs upwards so that a slot is overwritten only after its own content has moved:
        // deleting item 1 of four moves 2 to 1, then 3 to 2.
        for (int p = index; p + 1 < plan.NrProjects; ++p)
            plan.Projects[static_cast<size_t>(p)] = std::move(plan.Projects[static_cast<size_t>(p + 1)]);
        Project& freed = plan.Projects[static_cast<size_t>(plan.NrProjects - 1)];
        freed.Name.clear();
        freed.NrProcesses = 0;
        --plan.NrProjects;
        return;
    }
    Project* project = ShownProject(plan, view);
    if (!project || index < 0 || index >= project->NrProcesses) return;
    for (int q = index; q + 1 < project->NrProcesses; ++q)
        project->Processes[static_cast<size_t>(q)] = std::move(project->Processes[static_cast<size_t>(q + 1)]);
    --project->NrProcesses;
}

bool EnterProject(ViewState& view, int row, bool nameBoxEmpty, int verticalPosition) {
    view.CurrentRow = row;
    // Set before the test for an empty row, because the row becomes the current one even when its
    // project is not entered.
    view.CurrentProject = static_cast<std::int8_t>(view.TopProject + row);
    if (nameBoxEmpty) return false;
    view.SavedTopProject = static_cast<std::int8_t>(verticalPosition);
    view.SingleProjectView = true;
    view.TopProcess = 0;
    return true;
}

// Only the flag changes; SavedTopProject is not applied here.
void LeaveProject(ViewState& view) { view.SingleProjectView = false; }

}  // namespace veldrin
