// Reading and saving TimePrjs.txt and TimeTypes.txt.
#include "timemgmt/TimeListFiles.h"

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"

namespace veldrin {
namespace {

// Reads one list file into state; false when it exists and could not be read.
bool ReadListFile(const std::string& path, SharedFileState& state, std::string& bytes) {
    if (!FileExists(path)) {
        // Nothing there to write over: a save may create it.
        state.ReadSucceeded(std::nullopt);
        // LoadTimeManagement reuses one buffer for both files, so without this the first file's
        // text would be parsed as the second's.
        bytes.clear();
        return true;
    }
    std::string reason;
    if (!ReadFileWithReason(path, bytes, reason, kLargestTimeListFile)) {
        state.ReadFailed(StampOf(path), path + " could not be read (" + reason + ").");
        bytes.clear();
        return false;
    }
    state.ReadSucceeded(StampOf(path, bytes));
    state.Encoding = EncodingOf(bytes);
    return true;
}

}  // namespace

std::string TimeProjectsFilePath(const std::string& dataDir) { return SharedFilePath(dataDir, kTimeProjectsFileName); }
std::string TimeCategoriesFilePath(const std::string& dataDir) {
    return SharedFilePath(dataDir, kTimeCategoriesFileName);
}

LoadTimeResult LoadTimeManagement(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  SharedFileState& projects, SharedFileState& catagories) {
    LoadTimeResult result;
    // One hold spans both reads, so a copy that honours the lock cannot save either file between
    // them.
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.GaveUp = true;
        return result;
    }
    // Clearing waits until the lock is held, so giving up leaves the lists intact. From here on a
    // file that fails to read leaves its list empty.
    lists.Projects.Clear();
    lists.Catagories.clear();

    std::string bytes;
    if (ReadListFile(TimeProjectsFilePath(dataDir), projects, bytes))
        ParseTimeProjects(bytes, lists.Projects);
    else
        result.Messages.push_back(std::string(kErrorInProjectsDataFile) + "\r" + projects.ReadError);
    SortTimeProjects(lists.Projects);

    if (ReadListFile(TimeCategoriesFilePath(dataDir), catagories, bytes))
        ParseTimeCategories(bytes, lists.Catagories);
    else
        result.Messages.push_back(std::string(kErrorInProjectsDataFile) + "\r" + catagories.ReadError);
    return result;
}

// The returned save holds references to the lists, the lock and both states, which must outlive
// it; only dataDir is copied. Content formats the list when it is called, so edits made up to then
// are included.
SharedFileSave TimeProjectsSave(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                SharedFileState& projects, SharedFileState& catagories) {
    SharedFileSave save;
    save.Path = TimeProjectsFilePath(dataDir);
    save.What = "The time projects file";
    save.FailedMessage = kErrorWritingTimeDatabase;
    save.Content = [&lists] { return FormatTimeProjects(lists.Projects); };
    save.AfterWrite = [&lists, dataDir, &lock, &projects, &catagories](SaveResult& result) {
        LoadTimeResult reread = LoadTimeManagement(lists, dataDir, lock, projects, catagories);
        // A read error in either file marks the save as failed, although the projects are on disk
        // by then. With two errors the projects' message is the one reported, as it is added
        // first.
        if (!reread.Messages.empty()) {
            result.Failed = true;
            result.Message = reread.Messages.front();
        }
    };
    save.LoadTheirs = [&lists, dataDir, &lock, &projects, &catagories] {
        LoadTimeManagement(lists, dataDir, lock, projects, catagories);
    };
    return save;
}

// There is no AfterWrite here: Content sorts the list in memory before formatting it, so list and
// file already have the same order.
SharedFileSave TimeCategoriesSave(TimeLists& lists, const std::string& dataDir, SharedFileLock& lock,
                                  SharedFileState& catagories) {
    SharedFileSave save;
    save.Path = TimeCategoriesFilePath(dataDir);
    save.What = "The time catagories file";
    save.FailedMessage = kErrorCreatingTimeCategoriesFile;
    save.Content = [&lists] {
        SortTimeCategories(lists.Catagories);
        return FormatTimeCategories(lists.Catagories);
    };
    save.LoadTheirs = [&lists, dataDir, &lock, &catagories] {
        LockHold hold(lock);
        if (!hold.Ok()) return;
        std::string bytes;
        // The list is emptied only once the lock is held; if the read then fails it stays empty,
        // and the reason is left in the state.
        lists.Catagories.clear();
        if (ReadListFile(TimeCategoriesFilePath(dataDir), catagories, bytes))
            ParseTimeCategories(bytes, lists.Catagories);
    };
    return save;
}

namespace {

// The guarded write of one of the saves above, without the questions.
SaveResult SaveUnasked(const SharedFileSave& save, bool force, bool autoSave, SharedFileLock& lock,
                       SharedFileState& state, const std::optional<SaveGuard>& guard) {
    // Returning before Content runs matters for the categories, whose Content sorts the list in
    // memory.
    if (!force && !autoSave) return {};
    // Without a guard the overwrite flag is true and the state's own stamp goes along; with one,
    // its LastSeen and Overwrite are passed instead.
    SaveResult result = SaveSharedFile(save.Path, save.Content(), lock, guard ? guard->LastSeen : state.Stamp,
                                       !guard || guard->Overwrite, save.What, state.Faults);
    if (result.Failed) result.Message = save.FailedMessage;
    if (!result.Written) return result;
    // The new stamp goes in before AfterWrite, because the read-back there sets the state again
    // from the file and must have the last word.
    state.Stamp = result.Stamp;
    if (save.AfterWrite) save.AfterWrite(result);
    return result;
}

}  // namespace

SaveResult SaveTimeProjects(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                            SharedFileLock& lock, SharedFileState& projects, SharedFileState& catagories,
                            const std::optional<SaveGuard>& guard) {
    return SaveUnasked(TimeProjectsSave(lists, dataDir, lock, projects, catagories), force, autoSave, lock, projects,
                       guard);
}

SaveResult SaveCatagories(TimeLists& lists, bool force, bool autoSave, const std::string& dataDir,
                          SharedFileLock& lock, SharedFileState& catagories, const std::optional<SaveGuard>& guard) {
    return SaveUnasked(TimeCategoriesSave(lists, dataDir, lock, catagories), force, autoSave, lock, catagories,
                       guard);
}

}  // namespace veldrin
