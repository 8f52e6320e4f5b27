#pragma once
// Whole-file saves that leave the old content or the new, durable appends, reads never through a link.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace veldrin {

// Faults a write is asked to meet, so that tests reach the failure paths of a save without
// filling a disk. The program never asks for any: every writer takes none by default.
struct WriteFaults {
    int FailWriteWithErrno = 0;  // not 0: every write of the save fails with this errno
    // Not 0: an in-place rewrite stops (as a kill would) after writing this many bytes of
    // the new content, returns failure and leaves the file cut.
    long StopInPlaceAfterBytes = 0;
};

struct WriteOutcome {
    bool Ok = true;
    std::string Error;  // the system's reason, empty on success
    // On failure: whether the file still holds exactly what it held before. Only an
    // in-place rewrite that failed half-way and could not put the old bytes back clears
    // it; the copy kept of the new content then mends the file at its next reading.
    bool OldKept = true;
};

// Replaces a whole file so that a crash, a kill or a full disk leaves either the old
// content or the new, never a mix: a temporary file beside the target, created
// exclusively with the old file's permission bits and group, flushed, then renamed over
// it. A link in the file's place is refused, never written through. A new file gets the
// bits and group that follow its directory.
//
// Where the directory refuses a new file or the rename, or where the new file could not
// carry the old one's group or its owner's rights (another member's file), the file is
// rewritten in place instead, which the shared-file lock still serialises: its full new
// length reserved first, a copy of the new content kept in the recovery directory (see
// SetInPlaceRecovery) until the file is whole.
WriteOutcome WriteFileAtomically(const std::string& path, std::string_view bytes, const WriteFaults& faults = {});

// Adds bytes at offset end (the file's length, which the caller has just looked at) of a
// file opened for writing, and flushes them to the disk before it returns. On failure
// the file is cut back to end, so a list of records keeps whole records; Error then gives
// the system's reason. The caller holds the shared-file lock and closes fd.
WriteOutcome AppendDurably(int fd, off_t end, std::string_view bytes, const WriteFaults& faults = {});

// Removes the temporary files that saves of this file left when they were killed, and
// mends a file an in-place rewrite left cut. Every save does it first; a writer that
// changes the file without a whole save (an append) calls it so those leftovers do not
// stay until the next whole save. Under the lock.
void ClearLeftoverTemporaries(const std::string& path);

// Reads a whole plain file, never through a link; false when it cannot be opened or read
// (errno then says why). A file that an in-place rewrite of this user's left cut is
// mended from the kept copy first.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Where in-place rewrites keep the copy of their new content (the user's own data
// directory, never the shared one) and who tells the user that a cut file was mended.
// Without a directory an in-place rewrite is refused, the file untouched.
void SetInPlaceRecovery(const std::string& directory, std::function<void(const std::string&)> notice);
// The file a copy for this path would be kept in.
std::string InPlaceCopyPath(const std::string& path);

}  // namespace veldrin
