#pragma once
// The name list dialog's rules without Qt: its three jobs, the names it lists, renaming, deleting.
#include <string>
#include <string_view>
#include <vector>

#include "plan/Plan.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// The name list dialog serves three jobs: choosing a line for a move, deleting, renaming.
enum class NameListMode { Select, ConfirmDeletion, Rename };

// The dialog's window title and action button caption for a job, over the projects of the
// overview or the processes of one project.
struct NameListTexts {
    const char* Title;
    const char* Action;
};
NameListTexts NameListTextsFor(NameListMode mode, bool processes);

inline constexpr const char* kConfirmDeletionPrefix = "Please confirm deletion of: ";
inline constexpr const char* kRenameCaption = "Modify name";
inline constexpr const char* kRenamePrompt = "Enter the new name and click OK";

std::string ConfirmDeletionText(std::string_view line);

// Asks for a new name until one is given or the user cancels; an empty entry brings the
// box back with the old name, and Cancel keeps it. A name is never left empty by this.
void AskNewName(std::string& name, UserPrompts& prompts);

// The names the dialog lists: all projects in the overview, the processes of the shown
// project in the single-project view, in plan order.
std::vector<std::string> ListedNames(const Plan& plan, bool singleProjectView, int currentProject);

// The name that line index stands for, or nullptr when there is no such line.
std::string* ListedName(Plan& plan, bool singleProjectView, int currentProject, int index);

}  // namespace veldrin
