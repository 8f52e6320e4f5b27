#pragma once
// The rows of the plan view as the user edits them: naming, adding, deleting, entering a project.
#include <optional>
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "planview/ViewState.h"

namespace veldrin {

// What typing into a name box will do with the text once the box is left.
enum class EditMode { Idle, Creating, Renaming };

inline constexpr const char* kEmptySlotMessage = "Empty slots can not exist when creating new items.";

// Status panel 0 while a name box is being typed into.
std::string NamingStatusText(const ViewState& view, EditMode mode);

// Entering the name box of a row: a box with text renames its item, an empty box creates
// the next item, but only right after the last one. nullopt: an empty box below an
// empty box, refused with kEmptySlotMessage.
std::optional<EditMode> EnterNameBox(int row, bool boxEmpty, bool boxAboveEmpty);

// "Maximum number of projects is: 100", or of processes in the single-project view.
std::string LimitMessage(const ViewState& view);

// Appends a project, or a process to the current project, with no children.
// False (and nothing changed) at the limit.
bool AppendItem(Plan& plan, const ViewState& view, const std::string& name);

struct LeaveResult {
    enum class What { Nothing, Appended, Renamed, LimitReached } What = What::Nothing;
};

// Leaving the name box of a row with its text. An empty text stores nothing and leaves the
// mode as it was; a stored name sets the mode back to Idle.
LeaveResult LeaveNameBox(Plan& plan, const ViewState& view, EditMode& mode, int row, const std::string& text);

// What a name box was entered for, fixed at the moment it was entered: the view may move
// (a scroll, entering or leaving a project, a reload) before the box is left, and the name
// still belongs to the item the user saw beside it.
struct NameTarget {
    bool SingleProjectView = false;
    int Project = -1;  // the shown project in the single-project view
    int Item = -1;     // the project or process renamed; -1 when the row had none
    std::string NameWhenEntered;  // to tell whether the item is still the one seen
};
NameTarget NameTargetOfRow(const Plan& plan, const ViewState& view, int row);

// Leaving a name box for the target it was entered for. A rename whose item has gone or
// now carries another name stores nothing; a new item is appended where it was typed (a
// process to the project that was shown).
LeaveResult LeaveNameBox(Plan& plan, const NameTarget& target, EditMode& mode, const std::string& text);

// The names of all projects, or of the current project's processes, in order.
std::vector<std::string> ItemNames(const Plan& plan, const ViewState& view);

// Removes an item, moving the later ones down one slot with everything they hold.
void DeleteItem(Plan& plan, const ViewState& view, int index);

// Entering the project of a row from the all-projects view; false when the row is empty
// (the row and its project are still taken as the current ones).
bool EnterProject(ViewState& view, int row, bool nameBoxEmpty, int verticalPosition);
void LeaveProject(ViewState& view);

}  // namespace veldrin
