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
