// The one save flow of every shared file: Auto save, the read guard, the locked write, the conflict step.
#include "plan/SharedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/SaveHistory.h"
#include "plan/SharedPaths.h"

namespace veldrin {

namespace {

// The file as it stands under the lock, read once for both the guard and History.
struct OldFile {
    std::optional<FileStamp> Stamp;  // without a hash when it was not read
    std::string Bytes;
    bool Read = false;
};

// Reads the file only where it is needed: History keeps its bytes, and the guard needs
// their hash only when time and size are those last seen (a different time or size is
// another save already). A file beyond what History keeps is never read whole here.
OldFile LookAtOldFile(const std::string& path, const std::optional<FileStamp>& lastSeen, bool overwrite,
                      bool keepHistory) {
    OldFile old;
    int err = 0;
    const int fd = OpenSharedFile(path, O_RDONLY, false, err);
    if (fd < 0) return old;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return old;
    }
    FileStamp stamp{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
                    static_cast<std::int64_t>(st.st_size), 0};
    const bool sameTimeAndSize = lastSeen && lastSeen->Seconds == stamp.Seconds &&
                                 lastSeen->Nanoseconds == stamp.Nanoseconds && lastSeen->Size == stamp.Size;
    const bool small = static_cast<std::uint64_t>(st.st_size) <= kLargestKeptVersion;
    if (small && (keepHistory || (!overwrite && sameTimeAndSize))) {
        old.Bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < old.Bytes.size()) {
            const ssize_t n = ::pread(fd, old.Bytes.data() + done, old.Bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        old.Read = done == old.Bytes.size();
        if (old.Read) stamp.Hash = ContentHash(old.Bytes);
    }
    ::close(fd);
    // A stamp without its hash can equal no stamp taken of a read file, so a file too large
    // to read counts as another's save: the guard stays on the safe side.
    if (old.Read || !sameTimeAndSize) old.Stamp = stamp;
    else old.Stamp = FileStamp{stamp.Seconds, stamp.Nanoseconds, stamp.Size + 1, 0};
    return old;
}

}  // namespace

SaveResult SaveSharedFile(const std::string& path, std::string_view bytes, SharedFileLock& lock,
                          const std::optional<FileStamp>& lastSeen, bool overwrite, const std::string& what,
                          const WriteFaults& faults) {
    SaveResult result;
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Failed = true;
        result.Message = what + " " + path + " was not saved: " +
                         (hold.Failed() ? lock.FailureReason() : std::string("the data directory cannot be reached")) +
                         ".";
        return result;
    }
    // A copy that says who it is keeps what it replaces, so that a team can go back to it.
    const LockHolderRecord* who = lock.HolderRecord();
    OldFile old = LookAtOldFile(path, lastSeen, overwrite, who != nullptr);
    // A file that has vanished since is no one's newer work; only a different existing one is.
    if (!overwrite && old.Stamp && old.Stamp != lastSeen) {
        result.Conflict = true;
        result.Stamp = old.Stamp;
        return result;
    }
    if (who && old.Read)
        KeepReplacedVersion(path, old.Bytes, who->UserName ? who->UserName() : std::string(), std::time(nullptr),
                            old.Stamp ? std::optional<std::uint64_t>(old.Stamp->Hash) : std::nullopt);
    WriteOutcome written = WriteFileAtomically(path, bytes, faults);
    if (!written.Ok) {
        result.Failed = true;
        result.Message = what + " " + path + " could not be saved (" + written.Error + "). " +
                         (written.OldKept ? "The file keeps its former contents"
                                          : "The file is incomplete until its next reading completes it from "
                                            "the copy kept of your version") +
                         "; your changes are still in memory.";
        result.Stamp = old.Stamp;
        return result;
    }
    result.Written = true;
    result.Stamp = StampOf(path, bytes);
    return result;
}

std::string OverwriteQuestion(const std::string& path) {
    return "Another user has saved " + path + " since you last loaded it.\rWrite your version over theirs?";
}

std::string NotSavedMessage(const std::string& path) {
    return "Your change was not saved. " + path + " keeps the other user's version, which is now loaded.";
}

std::string RefusedMessage(const std::string& path, const std::string& readError, bool offerElsewhere) {
    std::string text = path + " was not saved: it could not be read when it was last loaded, and saving "
                              "now would replace it with what this copy holds.\r" +
                       readError +
                       "\rYour changes are still in memory. Fix the cause and choose File > Reload";
    if (offerElsewhere) return text + ", or write your version to a new file now.\rWrite it to a new file?";
    return text + ".";
}

ConflictStep AskBeforeOverwrite(UserPrompts& prompts) {
    return [&prompts](const std::string& path) {
        return prompts.AskYesNo(OverwriteQuestion(path), MessageIcon::Warning) ? ConflictChoice::WriteMine
                                                                                : ConflictChoice::LoadTheirs;
    };
}

SaveResult SaveShared(SharedFileState& file, const SharedFileSave& save, bool force, bool autoSave,
                      SharedFileLock& lock, UserPrompts& prompts) {
    SaveResult result;
    if (!force && !autoSave) {
        // Kept in memory until "Save": the change watch must not drop it unasked.
        file.Unsaved = true;
        result.Kept = true;
        return result;
    }
    if (file.Unread()) {
        file.Unsaved = true;
        result.Refused = true;
        result.Message = RefusedMessage(save.Path, file.ReadError, static_cast<bool>(save.SaveElsewhere));
        if (save.SaveElsewhere) {
            if (prompts.AskYesNo(result.Message, MessageIcon::Warning)) save.SaveElsewhere();
        } else {
            prompts.ShowMessage(result.Message, MessageIcon::Warning);
        }
        return result;
    }
    const ConflictStep step = save.OnConflict ? save.OnConflict : AskBeforeOverwrite(prompts);
    // Each merge is saved under the guard again; should other users keep saving in between,
    // the edits stay unsaved rather than the loop going on for ever.
    constexpr int kMergesAtMost = 10;
    for (int merges = 0;; ++merges) {
        std::string bytes = save.Content();
        result = SaveSharedFile(save.Path, bytes, lock, file.Stamp, false, save.What, file.Faults);
        if (result.Written) result.Bytes = std::move(bytes);
        if (!result.Conflict) break;
        const ConflictChoice choice = merges < kMergesAtMost ? step(save.Path) : ConflictChoice::KeepUnsaved;
        if (choice == ConflictChoice::Merged) continue;
        if (choice == ConflictChoice::KeepUnsaved) {
            file.Unsaved = true;
            return result;
        }
        if (choice == ConflictChoice::LoadTheirs) {
            if (save.LoadTheirs) save.LoadTheirs();
            prompts.ShowMessage(NotSavedMessage(save.Path), MessageIcon::Information);
            return result;
        }
        result = SaveSharedFile(save.Path, bytes, lock, file.Stamp, true, save.What, file.Faults);
        if (result.Written) result.Bytes = std::move(bytes);
        break;
    }
    if (result.Failed && !result.Written && !save.FailedMessage.empty()) result.Message = save.FailedMessage;
    if (result.Written) {
        file.Stamp = result.Stamp;
        file.Unsaved = false;
        file.Declined.reset();
        if (save.AfterWrite) save.AfterWrite(result);
    } else {
        file.Unsaved = true;
    }
    if (result.Failed) prompts.ShowMessage(result.Message, MessageIcon::Error);
    return result;
}

}  // namespace veldrin
