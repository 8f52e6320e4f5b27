#pragma once
// Reading and saving TimePrjs.txt and TimeTypes.txt, each with its own standing.
#include <optional>
#include <string>
#include <vector>

#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "timemgmt/TimeLists.h"

namespace veldrin {

inline constexpr const char* kErrorInProjectsDataFile = "Error in projects data file.";
inline constexpr const char* kErrorWritingTimeDatabase = "Error writing to time database.";
inline constexpr const char* kErrorCreatingTimeCategoriesFile = "Error creating time catagories file.";

// Where the two lists live in the data directory.
std::string TimeProjectsFilePath(const std::string& dataDir);
std::string TimeCategoriesFilePath(const std::string& dataDir);

struct LoadTimeResult {
    bool GaveUp = false;  // the lock was not had; the lists were left alone
    // One message per file that could not be read; the form shows each in turn.
    std::vector<std::string> Messages;
};

// Rebuilds both lists from TimePrjs.txt and TimeTypes.txt in one lock hold, the projects
// in name order. Each file is read on its own: a missing TimePrjs.txt leaves the projects
// empty but still reads the categories, since an empty list saved later would otherwise
// replace the team's. Each file's stamp is stored whenever it was looked at; a file that
// could not be read is marked so (and no save writes over it until a read succeeds).
LoadTimeResult LoadTimeManagement(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  SharedFileState& projects, SharedFileState& catagories);

// The save of the time projects as the shared save flow takes it: after a good write the
// file is read back, which sorts the list (and brings the categories back from theirs); a
// read-back that fails leaves the save Written and Failed, with the read error. A failed
// write keeps the list in memory as it is: reading the old file back over it would throw
// away the very edit the user is told was not saved.
SharedFileSave TimeProjectsSave(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                SharedFileState& projects, SharedFileState& catagories);
// The main window's save of the time categories: the list is sorted as it is written.
SharedFileSave TimeCategoriesSave(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  SharedFileState& catagories);

// The same saves without a user to ask: force, or Auto save on; with a guard a file another
// user saved since is left alone (Conflict), unless the guard says to overwrite; without one
// the file is written whatever it holds. For tools and tests that act as one copy.
SaveResult SaveTimeProjects(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                            SharedFileLock& lock, SharedFileState& projects, SharedFileState& catagories,
                            const std::optional<SaveGuard>& guard = std::nullopt);
SaveResult SaveCatagories(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                          SharedFileLock& lock, SharedFileState& catagories,
                          const std::optional<SaveGuard>& guard = std::nullopt);

}  // namespace veldrin
