// The name list dialog's rules without Qt: its three jobs, the names it lists, renaming, deleting.
#include "dialogs/NameListRules.h"

#include <algorithm>

namespace veldrin {

// Supplies the name list dialog's texts and names and the asking for a new name. ListedNames and
// ListedName apply the same bounds, so a line index from the list leads back to the name in the
// plan.
NameListTexts NameListTextsFor(NameListMode mode, bool processes) {
    switch (mode) {
        case NameListMode::Select:
            return {processes ? "Select process to move" : "Select entire project to move", "OK"};
        case NameListMode::ConfirmDeletion:
            return {processes ? "Delete process" : "Delete entire project", "Delete"};
        case NameListMode::Rename:
            // Rename takes the return below the switch, which also gives every path a result.
            break;
    }
    return {processes ? "Modify process name" : "Modify project name", "Modify"};
}

std::string ConfirmDeletionText(std::string_view line) {
    std::string out = kConfirmDeletionPrefix;
    out += '\r';
    out += line;
    return out;
}

void AskNewName(std::string& name, UserPrompts& prompts) {
    std::string entered;
    bool accepted = true;
    while (accepted && entered.empty()) {
        // Reset on each round: an empty entry brings the old name back into the box, and after
        // Cancel this is the value written back.
        entered = name;
        std::optional<std::string> answer = prompts.AskText(kRenameCaption, kRenamePrompt, entered);
        accepted = answer.has_value();
        if (accepted) entered = *answer;
    }
    name = entered;
}

namespace {

// Checks the plan's own count and the number of slots, so a count larger than the slots cannot
// lead past them.
bool ValidProject(const Plan& plan, int project) {
    return project >= 0 && project < plan.NrProjects && project < kProjectSlots;
}

// Brings the stored count into 0 to kProcessSlots: -1 gives 0, and one above the limit gives the
// limit.
int ProcessCount(const Project& project) {
    return project.NrProcesses < 0 ? 0 : std::min<int>(project.NrProcesses, kProcessSlots);
}

}  // namespace

std::vector<std::string> ListedNames(const Plan& plan, bool singleProjectView, int currentProject) {
    std::vector<std::string> names;
    if (!singleProjectView) {
        for (int p = 0; p < plan.NrProjects && p < kProjectSlots; ++p)
            names.push_back(plan.Projects[static_cast<size_t>(p)].Name);
        return names;
    }
    // An invalid current project gives an empty list, not an error.
    if (!ValidProject(plan, currentProject)) return names;
    const Project& project = plan.Projects[static_cast<size_t>(currentProject)];
    for (int r = 0; r < ProcessCount(project); ++r)
        names.push_back(project.Processes[static_cast<size_t>(r)].Name);
    return names;
}

// The result points into the plan itself, so writing through it renames the project or process. In
// the overview index is the project and currentProject is ignored.
std::string* ListedName(Plan& plan, bool singleProjectView, int currentProject, int index) {
    if (index < 0) return nullptr;
    if (!singleProjectView)
        return ValidProject(plan, index) ? &plan.Projects[static_cast<size_t>(index)].Name : nullptr;
    if (!ValidProject(plan, currentProject)) return nullptr;
    Project& project = plan.Projects[static_cast<size_t>(currentProject)];
    if (index >= ProcessCount(project)) return nullptr;
    return &project.Processes[static_cast<size_t>(index)].Name;
}

}  // namespace veldrin
