#pragma once
// Whole-file saves that leave the old content or the new, durable appends, reads never through a link.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "plan/FileBounds.h"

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

// Whose bits a new file gets. Shared files follow their directory (the team's group and
// read and write bits, whatever the umask); a file in this user's own data directory
// (see SetInPlaceRecovery) is personal and gets 0600 whatever it replaces; an export goes
// where the user chose with the user's own umask, as any program's saved file does.
enum class NewFileBits { FollowDirectory, Personal, UserUmask };

// WriteFileAtomically with the bits of an exported file.
WriteOutcome WriteExportFile(const std::string& path, std::string_view bytes);
// WriteFileAtomically for a file of this user's alone (0600), wherever it lies.
WriteOutcome WritePersonalFile(const std::string& path, std::string_view bytes);

// WriteFileAtomically for a file the caller has open as fd (read through it under the same
// lock hold): the rewrite is refused when the directory no longer names that file (a
// teammate swapped it for a link or another file since), and a rewrite in place goes
// through fd itself.
WriteOutcome ReplaceReadFile(int fd, const std::string& path, std::string_view bytes, const WriteFaults& faults = {});

// A small record of the data directory (who holds the lock) written by replacing it whole:
// a new file with the directory's group and bits renamed over the old, never written in
// place, so a link or a second name at its place is replaced, not written through. Not
// flushed to the disk: the record only tells waiting copies who holds the lock. False
// where the directory refuses new files.
bool ReplaceRecordFile(const std::string& path, std::string_view bytes);

// An in-place rewrite where the directory allows new files keeps a journal beside the
// file (its old and its new content, each with its length and hash) until the file is
// whole. Whichever copy takes the lock next rolls a journal a killed rewrite left: a file
// left part old, part new is completed with the new content; one that is whole either way,
// or that someone has changed since, is left as it is. Under the lock.
void RollInPlaceJournal(const std::string& dir);
std::string InPlaceJournalPath(const std::string& dir);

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
// mended from the kept copy first, where it is exactly as the cut left it.
// A file larger than most is refused before a byte is read (errno kLargerThanWritten).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::uint64_t most = kLargestSharedFile);

// Where in-place rewrites keep the copy of their new content (the user's own data
// directory, never the shared one) and who tells the user that a cut file was mended.
// Without a directory an in-place rewrite is refused, the file untouched.
void SetInPlaceRecovery(const std::string& directory, std::function<void(const std::string&)> notice);
// The file a copy for this path would be kept in.
std::string InPlaceCopyPath(const std::string& path);

}  // namespace veldrin
