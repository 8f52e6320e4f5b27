#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
#include "platform/UserPrompts.h"

namespace veldrin {

// What became of a save of a shared file.
struct SharedSaveResult {
    enum class Status {
        Written,
        Failed,    // the old file stays; Error says why
        Conflict,  // another copy saved since this one last read or wrote it; nothing written
        GaveUp,    // the user ended the wait for the lock
    } Status = Status::Written;
    std::string Error;
    std::optional<FileStamp> Stamp;  // the file's stamp after the save (or as found)
};

// Rewrites a whole shared file under the lock. Unless overwrite is set, the file's stamp is
// first compared with the one this copy remembered: if another user saved in between, the
// save stops with Conflict so the caller can ask before anyone's work is lost.
SharedSaveResult SaveSharedFile(const std::string& path, std::string_view bytes, SharedFileLock& lock,
                                const std::optional<FileStamp>& lastSeen, bool overwrite);

// Just the stamp, taken under the lock (the change watch's single look at a file).
struct StampLook {
    bool GaveUp = false;
    std::optional<FileStamp> Stamp;  // empty when the file does not exist
};
StampLook LookAtStamp(const std::string& path, SharedFileLock& lock);

struct SaveResult {
    bool Written = false;  // false also when Auto save kept it from writing
    bool Failed = false;
    bool Conflict = false;  // another user saved since LastSeen; nothing was written
    std::string Message;  // for the user when Failed
    std::optional<FileStamp> Stamp;
};

// Guards a save against writing over another user's save unseen: the file must still have
// the stamp this copy last read or wrote, unless the user agreed to overwrite it.
struct SaveGuard {
    std::optional<FileStamp> LastSeen;
    bool Overwrite = false;
};

// What a whole-file save of a shared file tells its caller; what names the file for the
// user ("The project file").
SaveResult ToSaveResult(const SharedSaveResult& saved, const std::string& what, const std::string& path);

// The outcome of one attempt at a guarded save, whatever the file.
struct SaveAttempt {
    bool Written = false;
    bool Conflict = false;
    bool Failed = false;
    std::string Message;  // for the user when Failed
};

std::string OverwriteQuestion(const std::string& path);
std::string NotSavedMessage(const std::string& path);

// Saves with the guard; when another user saved in between, asks whether to write over
// their version. Yes writes anyway; No loads theirs and tells the user that this change
// was not saved. A failure is shown. The question comes after the lock is released, so
// no other copy waits on this user's answer.
SaveAttempt SaveOrAsk(UserPrompts& prompts, const std::string& path,
                      const std::function<SaveAttempt(bool overwrite)>& save,
                      const std::function<void()>& reloadTheirs);

}  // namespace veldrin
