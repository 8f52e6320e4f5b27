#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"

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

}  // namespace veldrin
