#pragma once
// The change watch: one look at the watched shared files, reloading what another user saved.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// One shared file as the change watch sees it.
struct WatchedFile {
    std::string Path;
    SharedFileState* File = nullptr;  // its stamp, unsaved mark and declined version
    std::function<void()> Reload;     // reads it anew and redraws what shows it
    // A file the reload reads as well (TimeTypes.txt comes back with TimePrjs.txt), whose
    // unsaved edits the reload would drop too. May be empty.
    SharedFileState* AlsoReplaced = nullptr;
    // Merges another user's save into unsaved edits and saves the merge, in place of the
    // question whether to drop them. May be empty.
    std::function<void()> MergeUnsaved;
};

std::string ReplaceUnsavedQuestion(const std::string& path);

// How far apart, at the least, a look must be from the file's own times before what the
// file system tells of it is taken as the whole truth; see CheckForChanges.
inline constexpr std::int64_t kFineTimesWindowNs = 1'000'000'000;    // times to the nanosecond
inline constexpr std::int64_t kCoarseTimesWindowNs = 4'000'000'000;  // times in whole or two seconds

// This machine's clock in nanoseconds since the epoch; tests set it.
using WatchClock = std::function<std::int64_t()>;
std::int64_t WallClockNs();

// True when a look that finds the file exactly as look, whose content was read at readAt,
// may take it as unchanged without reading it again.
bool LookSettles(const FileLook& look, std::int64_t readAt);

// One look at the shared files, in the given order. A look that finds a file's device,
// inode, size and times as at the last look needs no lock, reads no byte and writes
// nothing; only a file whose metadata moved (or is too fresh to tell, see LookSettles) has
// its stamp (time, size and content hash) taken under the lock, and a file another user
// has saved since is reloaded. The look ends at the first file that does not exist (so
// without a project file nothing is looked at) and, without a word, when the lock wait is
// given up. Edits not yet written are never dropped unasked: on No they stay, and the
// next save of that file asks before it writes over the other's.
void CheckForChanges(const std::vector<WatchedFile>& files, SharedFileLock& lock, UserPrompts& prompts,
                     const WatchClock& clock = WallClockNs);

}  // namespace veldrin
