#include "timemgmt/TimeListFiles.h"

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"

namespace veldrin {

LoadTimeResult LoadTimeManagement(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  std::optional<FileStamp>& timeProjectsFileTime) {
    LoadTimeResult result;
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.GaveUp = true;
        return result;
    }
    lists.Projects.Clear();
    lists.Catagories.clear();

    const std::string projectsPath = SharedFilePath(dataDir, kTimeProjectsFileName);
    if (!FileExists(projectsPath)) return result;
    std::string bytes;
    if (ReadWholeFile(projectsPath, bytes))
        ParseTimeProjects(bytes, lists.Projects);
    else
        result.Messages.push_back(kErrorInProjectsDataFile);
    SortTimeProjects(lists.Projects);

    const std::string categoriesPath = SharedFilePath(dataDir, kTimeCategoriesFileName);
    if (!FileExists(categoriesPath)) return result;
    if (ReadWholeFile(categoriesPath, bytes))
        ParseTimeCategories(bytes, lists.Catagories);
    else
        result.Messages.push_back(kErrorInProjectsDataFile);

    timeProjectsFileTime = StampOf(projectsPath);
    return result;
}

SaveResult SaveTimeProjects(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                            SharedFileLock& lock, std::optional<FileStamp>& timeProjectsFileTime,
                            const std::optional<SaveGuard>& guard) {
    SaveResult result;
    if (!force && !autoSave) return result;
    const std::string path = SharedFilePath(dataDir, kTimeProjectsFileName);
    SharedSaveResult saved = SaveSharedFile(path, FormatTimeProjects(lists.Projects), lock,
                                            guard ? guard->LastSeen : std::nullopt, !guard || guard->Overwrite);
    switch (saved.Status) {
        case SharedSaveResult::Status::Conflict:
            result.Conflict = true;
            return result;
        case SharedSaveResult::Status::GaveUp:
        case SharedSaveResult::Status::Failed:
            result.Failed = true;
            result.Message = kErrorWritingTimeDatabase;
            return result;
        case SharedSaveResult::Status::Written:
            break;
    }
    result.Written = true;
    result.Stamp = saved.Stamp;
    timeProjectsFileTime = result.Stamp;
    LoadTimeResult reread = LoadTimeManagement(lists, dataDir, lock, timeProjectsFileTime);
    if (!reread.Messages.empty()) {
        result.Failed = true;
        result.Message = reread.Messages.front();
    }
    return result;
}

SaveResult SaveCatagories(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                          SharedFileLock& lock) {
    SaveResult result;
    if (!force && !autoSave) return result;
    SortTimeCategories(lists.Catagories);
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Failed = true;
        result.Message = kErrorCreatingTimeCatagoriesFile;
        return result;
    }
    const std::string path = SharedFilePath(dataDir, kTimeCategoriesFileName);
    WriteOutcome written = WriteFileAtomically(path, FormatTimeCategories(lists.Catagories));
    result.Written = written.Ok;
    result.Failed = !written.Ok;
    if (!written.Ok) result.Message = kErrorCreatingTimeCatagoriesFile;
    return result;
}

}  // namespace veldrin
