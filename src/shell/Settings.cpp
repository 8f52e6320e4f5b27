// The settings' values and rules: what is read, what is written, and the first settings.
#include "shell/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "plan/TextCase.h"

namespace veldrin {
namespace {

// A missing text value reads as an empty text.
std::string Text(const SettingsStore& store, const char* name) {
    return store.ReadString(name).value_or(std::string());
}

}  // namespace

std::string SettingsNotSavedMessage(const std::string& location) {
    return "The settings could not be saved to " + location +
           ". The next start uses the settings saved before.";
}

// A missing value is not treated alike throughout. Autosave, the user name, the project file, the
// date form and the display message are overwritten with off or an empty text, while the numbers
// and the view mode keep what v held on entry.
void LoadSettings(SettingsStore& store, SettingsValues& v) {
    if (Text(store, "Version info") != kVersionText) store.WriteString("Version info", kVersionText);

    // Case does not matter here, so "yes" turns it on. A missing value gives false, not the true
    // that SettingsValues starts with.
    v.AutoSave = UpperAscii(Text(store, "Autosave")) == "YES";
    v.UserName = Text(store, "User name");
    v.ProjectFile = Text(store, "Project File");
    v.SharedDateForm = Text(store, kSharedDateFormKey);
    if (std::optional<int> megabytes = store.ReadInteger(kHistorySizeKey); megabytes && *megabytes > 0)
        v.HistoryMegabytes = *megabytes;

    std::string mode = UpperAscii(Text(store, "View mode"));
    for (size_t i = 0; i < kViewModes.size(); ++i) {
        // An unknown or missing mode matches no item and leaves both fields unchanged. "TWO WEEKS"
        // matches item 1 and sets 14 days.
        if (mode == UpperAscii(kViewModes[i].Stored)) {
            v.ViewDays = kViewModes[i].Days;
            v.ViewModeIndex = static_cast<int>(i);
        }
    }

    // Unlike Autosave this is compared with case: "Yes", as SaveSettings writes it, is the only
    // text that turns it on.
    v.DisplayMessage = Text(store, "Display message") == "Yes";

    // A missing "Play sound" leaves the sound file alone as well: the two are one block.
    if (std::optional<int> play = store.ReadInteger("Play sound")) {
        v.PlaySound = *play == 1;
        v.SoundToPlay = Text(store, "Sound file");
    }

    if (std::optional<int> minimized = store.ReadInteger("StartMinimized"))
        v.StartMinimized = *minimized == 1;

    // A minute or a quarter of an hour; anything else (an edited file) leaves the choice.
    if (std::optional<int> rounding = store.ReadInteger("Timer rounding"); rounding && (*rounding == 1 || *rounding == 15))
        v.TimerRoundingMinutes = *rounding;

    // One block as well: a missing width skips the height.
    if (std::optional<int> width = store.ReadInteger("WindowW")) {
        // A stored -1 leaves the width as it was, and the height below is treated the same way.
        if (*width != -1) v.WindowWidth = *width;
        if (std::optional<int> height = store.ReadInteger("WindowH")) {
            if (*height != -1) v.WindowHeight = *height;
        }
    }
}

std::array<int, 3> ReadColumnWidths(const SettingsStore& store) {
    std::array<int, 3> widths{};
    const char* names[3] = {"Columns 0", "Columns 1", "Columns 2"};
    for (size_t i = 0; i < 3; ++i) {
        std::optional<int> w = store.ReadInteger(names[i]);
        if (!w) return kDefaultColumnWidths;
        widths[i] = *w;
    }
    // Column 0 is allowed to be 0. Stored widths of 0, 80, 60 are kept, but 120, 0, 60 give the
    // defaults for all three columns.
    if (widths[1] == 0 || widths[2] == 0) return kDefaultColumnWidths;
    return widths;
}

bool SaveSettings(SettingsStore& store, const SettingsValues& v) {
    // Has to come before the first write, because the writes would themselves create the settings
    // and a later Exists would take them for set up.
    if (!store.Exists()) return false;
    store.WriteString("Autosave", v.AutoSave ? "Yes" : "No");
    store.WriteString("User name", v.UserName);
    store.WriteString("Project File", v.ProjectFile);
    store.WriteString(kSharedDateFormKey, v.SharedDateForm);
    store.WriteInteger(kHistorySizeKey, v.HistoryMegabytes);
    // An index of -1 or past the table writes nothing, so the mode stored before stays.
    if (v.ViewModeIndex >= 0 && v.ViewModeIndex < static_cast<int>(kViewModes.size()))
        store.WriteString("View mode", kViewModes[static_cast<size_t>(v.ViewModeIndex)].Stored);
    store.WriteString("Display message", v.DisplayMessage ? "Yes" : "No");
    store.WriteInteger("WindowW", v.WindowWidth);
    store.WriteInteger("WindowH", v.WindowHeight);
    store.WriteInteger("StartMinimized", v.StartMinimized ? 1 : 0);
    store.WriteInteger("Timer rounding", v.TimerRoundingMinutes);
    store.WriteInteger("Play sound", v.PlaySound ? 1 : 0);
    // An empty name is not written either, which leaves the stored sound file in place.
    if (!v.SoundToPlay.empty()) store.WriteString("Sound file", v.SoundToPlay);
    store.WriteInteger("Columns 0", v.ColumnWidths[0]);
    store.WriteInteger("Columns 1", v.ColumnWidths[1]);
    store.WriteInteger("Columns 2", v.ColumnWidths[2]);
    // Says only that the values were handed to the store; whether they reached the file is for
    // Flush to tell.
    return true;
}

// For an existing directory "/team/" the slash is dropped and the result is "/team/Projects.txt";
// the root gives "/Projects.txt". A directory that does not exist yet is returned unchanged and so
// is taken as a file name.
std::string ProjectFileInLocation(const std::string& location) {
    std::error_code error;
    if (location.empty() || !std::filesystem::is_directory(location, error)) return location;
    std::string dir = location;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir == "/" ? "/Projects.txt" : dir + "/Projects.txt";
}

// The checks go from the text to the disk and the first problem found is returned, so later ones
// may rely on earlier ones. The calls with an error code report a failure as false instead of
// throwing.
std::string ProjectFileLocationProblem(const std::string& projectFile) {
    if (projectFile.empty()) return {};
    if (projectFile.front() != '/')
        return "\"" + projectFile + "\" is not a full path. Give the whole path, beginning with /, or choose the "
               "place with Browse.";
    std::error_code error;
    // A regular file that is already there is accepted at once, without a look at its directory.
    if (std::filesystem::is_regular_file(projectFile, error)) return {};
    // The leading slash was checked above, so one is always found. "/plan.txt" has it at 0 and
    // gives "/", while "/team/plan.txt" gives "/team".
    const size_t slash = projectFile.find_last_of('/');
    const std::string dir = slash == 0 ? std::string("/") : projectFile.substr(0, slash);
    if (!std::filesystem::exists(dir, error))
        return "The directory " + dir + " does not exist. Create it first, or choose another place with Browse.";
    if (!std::filesystem::is_directory(dir, error))
        return dir + " is not a directory. Choose another place with Browse.";
    // Regular files have returned by now, so whatever exists here is something else, such as a
    // directory.
    if (std::filesystem::exists(projectFile, error))
        return projectFile + " is not a file. Choose another name or place.";
    // The first save creates the file there.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "You may not create files in " + dir + ": " + std::strerror(errno) +
               ". Choose a directory you may write to, or leave the field empty for a project file of your own.";
    return {};
}

// Once these keys are written, a QtSettingsStore counts as existing and SaveSettings will write to
// it. The location is stored as given, so a directory has to go through ProjectFileInLocation
// first.
std::string WriteFirstSettings(SettingsStore& store, const std::string& userName,
                               const std::string& location, const std::string& appDir) {
    std::string projectFile = location.empty() ? appDir + "/Projects.txt" : location;
    store.WriteString("Version info", kVersionText);
    store.WriteString("User name", userName);
    store.WriteString("Project File", projectFile);
    store.WriteString("Autosave", "No");
    // Must be one of the Stored texts in kViewModes, or LoadSettings would find no match for it.
    store.WriteString("View mode", "One month");
    return projectFile;
}

}  // namespace veldrin
