#pragma once
#include <string>
#include <string_view>

namespace veldrin {

struct WriteOutcome {
    bool Ok = true;
    std::string Error;  // the system's reason, empty on success
};

// Replaces a whole file so that a crash, a kill or a full disk leaves either the old
// content or the new, never a mix: a temporary file beside the target, flushed, then
// renamed over it. Where the directory refuses new files or renames, the file is
// rewritten in place instead, which the shared-file lock still serialises.
WriteOutcome WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that saves of this file left when they were killed. Every
// save does it first; a writer that changes the file without a whole save (an append)
// calls it so those leftovers do not stay until the next whole save. Under the lock.
void ClearLeftoverTemporaries(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Lets tests reach the failure paths of a save without filling a disk: while it is not 0,
// every write of a save fails with that errno. The program never sets it.
struct AtomicFileFaults {
    static int FailWriteWithErrno;  // 0 = no fault
};

}  // namespace veldrin
