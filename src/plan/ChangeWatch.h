#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
#include "platform/UserPrompts.h"

namespace veldrin {

// One shared file as the change watch sees it.
struct WatchedFile {
    std::string Path;
    std::optional<FileStamp>* Remembered = nullptr;  // the stamp at this copy's last read or save
    std::function<void()> Reload;                    // reads it anew and redraws what shows it
    // True while the copy in memory holds edits not yet written (Auto save off). May be empty.
    std::function<bool()> HasUnsavedEdits;
    // The other user's version the user chose not to load; it is not asked about again at
    // every look, only once the file changes anew. May be empty.
    std::optional<FileStamp>* Declined = nullptr;
};

std::string ReplaceUnsavedQuestion(const std::string& path);

// One look at the shared files, in the given order: each file's stamp is taken under the
// lock, and a file another user has saved since is reloaded. The look ends at the first
// file that does not exist (so without a project file nothing is looked at) and, without a
// word, when the lock wait is given up. Edits not yet written are never dropped unasked:
// on No they stay, and the next save of that file asks before it writes over the other's.
void CheckForChanges(const std::vector<WatchedFile>& files, SharedFileLock& lock, UserPrompts& prompts);

}  // namespace veldrin
