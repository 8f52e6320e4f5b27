#include "plan/SharedSave.h"

#include "plan/AtomicFile.h"

namespace veldrin {

SharedSaveResult SaveSharedFile(const std::string& path, std::string_view bytes, SharedFileLock& lock,
                                const std::optional<FileStamp>& lastSeen, bool overwrite) {
    SharedSaveResult result;
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Status = SharedSaveResult::Status::GaveUp;
        return result;
    }
    std::optional<FileStamp> now = StampOf(path);
    // A file that has vanished since is no one's newer work; only a different existing one is.
    if (!overwrite && now && now != lastSeen) {
        result.Status = SharedSaveResult::Status::Conflict;
        result.Stamp = now;
        return result;
    }
    WriteOutcome written = WriteFileAtomically(path, bytes);
    if (!written.Ok) {
        result.Status = SharedSaveResult::Status::Failed;
        result.Error = written.Error;
    }
    result.Stamp = StampOf(path);
    return result;
}

SaveResult ToSaveResult(const SharedSaveResult& saved, const std::string& what, const std::string& path) {
    SaveResult result;
    result.Stamp = saved.Stamp;
    switch (saved.Status) {
        case SharedSaveResult::Status::Written: result.Written = true; break;
        case SharedSaveResult::Status::Conflict: result.Conflict = true; break;
        case SharedSaveResult::Status::GaveUp:
            result.Failed = true;
            result.Message = what + " " + path + " was not saved: the data directory cannot be reached.";
            break;
        case SharedSaveResult::Status::Failed:
            result.Failed = true;
            result.Message = what + " " + path + " could not be saved (" + saved.Error +
                             "). The file keeps its former contents; your changes are still in memory.";
            break;
    }
    return result;
}

std::string OverwriteQuestion(const std::string& path) {
    return "Another user has saved " + path +
           " since you last loaded it.\rWrite your version over theirs?";
}

std::string NotSavedMessage(const std::string& path) {
    return "Your change was not saved. " + path +
           " keeps the other user's version, which is now loaded.";
}

SaveAttempt SaveOrAsk(UserPrompts& prompts, const std::string& path,
                      const std::function<SaveAttempt(bool overwrite)>& save,
                      const std::function<void()>& reloadTheirs) {
    SaveAttempt attempt = save(false);
    if (attempt.Conflict) {
        if (prompts.AskYesNo(OverwriteQuestion(path), MessageIcon::Warning)) {
            attempt = save(true);
        } else {
            reloadTheirs();
            prompts.ShowMessage(NotSavedMessage(path), MessageIcon::Information);
            return attempt;
        }
    }
    if (attempt.Failed) prompts.ShowMessage(attempt.Message, MessageIcon::Error);
    return attempt;
}

StampLook LookAtStamp(const std::string& path, SharedFileLock& lock) {
    StampLook look;
    LockHold hold(lock);
    if (!hold.Ok()) {
        look.GaveUp = true;
        return look;
    }
    look.Stamp = StampOf(path);
    return look;
}

}  // namespace veldrin
