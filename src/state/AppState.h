#pragma once
// The program's long-lived state: below the pages that share it, above the records it holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "plan/CategoryTable.h"
#include "plan/DateText.h"
#include "plan/FileStamp.h"
#include "plan/Plan.h"
#include "plan/SharedSave.h"
#include "plan/UndoStack.h"
#include "plan/RegionalSettings.h"
#include "state/AppointmentTable.h"
#include "state/TimeLists.h"
#include "state/ViewState.h"
#include "state/TimeRateTable.h"

namespace veldrin {

// The long-lived state the main window owns for the whole run and hands to its pages by
// reference. Nothing else keeps a second copy. Each subsystem adds its own state here
// as one member.
struct AppState {
    std::unique_ptr<Plan> ThePlan = std::make_unique<Plan>();

    std::string ProjectFile;
    std::string DataDir;
    std::string AppDir;

    // How this copy stands with each shared file: the stamp it last read or wrote, whether
    // its last read failed (then no save may write over it), and its unsaved edits.
    struct SharedFiles {
        SharedFileState Plan;            // the project file
        SharedFileState Catagories;      // catagor.txt
        SharedFileState TimeProjects;    // TimePrjs.txt
        SharedFileState TimeCategories;  // TimeTypes.txt
        SharedFileState TimeRates;       // TimeRates.txt
    } Shared;

    // Settings values.
    std::string UserName;
    bool AutoSave = true;

    // The short date pattern is adjusted once at start-up; DateText must be rebuilt
    // whenever Regional changes, since it keeps a reference to it.
    RegionalSettings Regional;
    std::unique_ptr<DateText> Dates;
    // The dates of the shared files: the regional ones, or the team's "Date form of the
    // shared files" when one is set, so that members with other regional settings read
    // and write one form. Rebuilt with Dates, and alone when the form changes (the dialogs
    // keep a reference to Dates, never to FileDates).
    std::string SharedDateForm;
    RegionalSettings FileRegional;
    std::unique_ptr<DateText> FileDates;
    // The project file as this copy last read or wrote it, in FileDates: what a merge with
    // another user's save compares both versions against. Empty when there was no file.
    std::string PlanBase;
    // catagor.txt as this copy last read or wrote it (the defaults when there was none).
    CategoryTable CategoryBase;
    // The time lists as this copy last read or wrote their files.
    TimeProjectList TimeProjectBase;
    std::vector<std::string> TimeCategoryBase;
    // The rates per time project or client, and the rates file as last read or written.
    TimeRateTable TimeRates;
    TimeRateTable TimeRateBase;

    // Goes up whenever something changes that the kept copy of unsaved edits holds and that
    // the undo stack does not see (the time lists, merges, a restore), so that the copy is
    // formatted again only when it would differ.
    std::uint64_t EditGeneration = 0;

    CategoryTable Catagories;
    ViewState View;
    AppointmentTable Appointments;
    TimeLists TimeManagement;
    UndoStack Undo;
};

}  // namespace veldrin
