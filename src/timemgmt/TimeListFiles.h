#pragma once
#include <optional>
#include <string>

#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"
#include "timemgmt/TimeLists.h"

namespace veldrin {

inline constexpr const char* kErrorInProjectsDataFile = "Error in projects data file.";
inline constexpr const char* kErrorWritingTimeDatabase = "Error writing to time database.";
inline constexpr const char* kErrorCreatingTimeCatagoriesFile = "Error creating time catagories file.";

struct LoadTimeResult {
    bool GaveUp = false;  // the lock was not had; the lists were left alone
    // One message per file that could not be read; the form shows each in turn.
    std::vector<std::string> Messages;
};

// Rebuilds both lists from TimePrjs.txt and TimeTypes.txt under the lock, the projects
// in name order. Without TimePrjs.txt both lists stay empty; the stamp is taken only
// when both files were there, as the change watch expects.
LoadTimeResult LoadTimeManagement(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  std::optional<FileStamp>& timeProjectsFileTime);

// Writes the time projects (force, or Auto save on), records the new stamp so that this
// copy's change watch stays quiet, and reads the file back, which sorts the list. A failed
// write keeps the list in memory as it is: reading the old file back over it would throw
// away the very edit the user is told was not saved. A read-back that fails after a good
// write comes back Written and Failed, with the read error as the Message. With a guard,
// a file another user saved since the guard's stamp is left alone and the save comes back
// Conflict, unless the guard says to overwrite.
SaveResult SaveTimeProjects(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                            SharedFileLock& lock, std::optional<FileStamp>& timeProjectsFileTime,
                            const std::optional<SaveGuard>& guard = std::nullopt);

// The main window's save of the time categories: sorts the list, then writes it. With
// force false and Auto save off it neither sorts nor writes. Its stamp is not watched.
SaveResult SaveCatagories(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                          SharedFileLock& lock);

}  // namespace veldrin
