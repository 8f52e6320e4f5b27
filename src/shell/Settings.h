#pragma once
// The settings' values and rules: what is read, what is written, and the first settings.
#include <array>
#include <string>

#include "appointments/AppointmentSettingsLink.h"
#include "shell/SettingsStore.h"

namespace veldrin {

inline constexpr const char* kVersionText = "Version 1.0";
inline constexpr int kStartWidth = 536;
inline constexpr int kStartHeight = 369;
// The team's date form of the shared files, beside the values the first version kept.
inline constexpr const char* kSharedDateFormKey = "Shared date form";
// How many megabytes of replaced versions History keeps of each shared file.
inline constexpr const char* kHistorySizeKey = "History size";

// The values the settings mirror, as the controls and variables hold them. Reading the
// settings starts from what the controls show, because a value that is missing or
// broken leaves its control as it was.
struct SettingsValues {
    bool AutoSave = true;
    std::string UserName;
    std::string ProjectFile;
    int ViewModeIndex = 2;  // the "Initial view mode" item; -1 when none is chosen
    int ViewDays = 31;
    bool DisplayMessage = false;
    bool PlaySound = false;
    std::string SoundToPlay;
    bool StartMinimized = false;
    int WindowWidth = kStartWidth;
    int WindowHeight = kStartHeight;
    std::array<int, 3> ColumnWidths = kDefaultColumnWidths;
    std::string SharedDateForm;  // "Date form of the shared files"; empty = regional
    int TimerRoundingMinutes = 1;  // "Timer rounding": the timer's time spent in whole units of this
    int HistoryMegabytes = 256;  // kHistorySizeKey; a value that is not a positive number keeps this
};

// A settings file that cannot be written (a full disk, a read-only home) would otherwise
// lose the user's choices without a word.
std::string SettingsNotSavedMessage(const std::string& location);

// The view mode's stored text and its number of days, by item of "Initial view mode".
struct ViewMode {
    const char* Stored;
    int Days;
};
inline constexpr std::array<ViewMode, 4> kViewModes{{
    {"One week", 7}, {"Two weeks", 14}, {"One month", 31}, {"Three months", 93}}};

// Reads every value but the column widths into `values`, which holds the controls'
// state. Puts the version text right when it is not the current one. The store must
// exist: the first-run wizard comes before this.
void LoadSettings(SettingsStore& store, SettingsValues& values);

// The appointment list's column widths: the stored three, or the defaults when one is
// missing or column 1 or 2 would be invisible.
std::array<int, 3> ReadColumnWidths(const SettingsStore& store);

// Writes every value but the version text. False, with nothing written, when the
// settings do not exist (only the first-run wizard creates them).
bool SaveSettings(SettingsStore& store, const SettingsValues& values);

// The first settings the wizard leaves: the name and the project file location typed
// there; an empty location means Projects.txt in the per-user program directory.
// Returns the project file stored.
std::string WriteFirstSettings(SettingsStore& store, const std::string& userName,
                               const std::string& location, const std::string& appDir);

// A location given as a directory (a team's shared one) means Projects.txt inside it;
// any other text is the project file itself.
std::string ProjectFileInLocation(const std::string& location);

// Why a project file cannot live at this path, for the wizard to say on its page; empty
// when it can (the file is there, or its directory is there to create it in). Every later
// start would otherwise fail on it.
std::string ProjectFileLocationProblem(const std::string& projectFile);

}  // namespace veldrin
