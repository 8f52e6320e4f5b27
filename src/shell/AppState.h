#pragma once
#include <memory>
#include <optional>
#include <string>

#include "appointments/Appointments.h"
#include "categories/CategoryTable.h"
#include "plan/DateText.h"
#include "plan/FileStamp.h"
#include "plan/Plan.h"
#include "planview/ViewState.h"
#include "platform/RegionalSettings.h"
#include "timemgmt/TimeLists.h"

namespace veldrin {

// The long-lived state the main window owns for the whole run and hands to its pages by
// reference. Nothing else keeps a second copy. Each subsystem adds its own state here
// as one member.
struct AppState {
    std::unique_ptr<Plan> ThePlan = std::make_unique<Plan>();

    std::string ProjectFile;
    std::string DataDir;
    std::string AppDir;

    // Stamps of the shared files as this copy last read or wrote them; empty = never.
    std::optional<FileStamp> ProjectFileTime;
    std::optional<FileStamp> CatagoryFileTime;
    std::optional<FileStamp> TimeProjectsFileTime;

    // Edits of the plan that Auto save kept from the file; the change watch asks before it
    // replaces them with another user's save.
    bool PlanUnsaved = false;
    bool CatagoriesUnsaved = false;

    // Settings values.
    std::string UserName;
    bool AutoSave = true;

    // The short date pattern is adjusted once at start-up; DateText must be rebuilt
    // whenever Regional changes, since it keeps a reference to it.
    RegionalSettings Regional;
    std::unique_ptr<DateText> Dates;

    CategoryTable Catagories;
    ViewState View;
    AppointmentTable Appointments;
    TimeLists TimeManagement;
};

}  // namespace veldrin
