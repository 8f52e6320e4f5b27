// The change watch: noticing and reloading a shared file another copy of the program saved.
#include "plan/ChangeWatch.h"

#include <algorithm>
#include <chrono>

namespace veldrin {
namespace {

// The stamp of a file as it is now, read under the lock, with the metadata it went with
// when no one could have changed it between the two.
struct FullLook {
    bool GaveUp = false;
    std::optional<FileStamp> Stamp;
    std::optional<FileLook> Look;
};

FullLook LookUnderLock(const std::string& path, SharedFileLock& lock) {
    FullLook full;
    LockHold hold(lock);
    if (!hold.Ok()) {
        full.GaveUp = true;
        return full;
    }
    const std::optional<FileLook> before = LookAtFile(path);
    full.Stamp = StampOf(path);
    // The lock keeps every copy of the program out; should anything else write meanwhile,
    // the two looks differ and nothing is taken for settled.
    if (full.Stamp && before && LookAtFile(path) == before) full.Look = before;
    return full;
}

}  // namespace

std::int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Why the metadata is enough once it settles. Any write to the file moves at least one of
// these: a save that replaces the file brings another inode (a reused inode number comes
// with a new change time), and a write in place, a truncation or a writer that puts the
// size and the modification time back all move the change time, which the system sets
// and no writer can set back. What they cannot show is a second write inside the same
// step of the file's clock as the one the look last read: the times then come out equal.
// So the look trusts the metadata only when the content it last read was read a full step
// (and the clocks' difference between machines) after the file's newest time: a write
// after that read falls into a later step and shows. Until then the look reads the file
// again under the lock, which happens once after each change. File systems that keep
// times in whole or two seconds (SMB, FAT, sshfs) give no nanoseconds, and get the wider
// window. (An NFS client may answer a stat from its attribute cache for up to a minute;
// the watch looks every two minutes, so each look sees the server's answer.)
bool LookSettles(const FileLook& look, std::int64_t readAt) {
    const bool coarse = look.ModifiedNanoseconds == 0 && look.ChangedNanoseconds == 0;
    const std::int64_t window = coarse ? kCoarseTimesWindowNs : kFineTimesWindowNs;
    const std::int64_t newest =
        std::max(look.ModifiedSeconds * 1'000'000'000 + look.ModifiedNanoseconds,
                 look.ChangedSeconds * 1'000'000'000 + look.ChangedNanoseconds);
    return readAt - newest > window;
}

std::string ReplaceUnsavedQuestion(const std::string& path) {
    return "Another user has saved " + path +
           " while your changes to it are not saved yet.\rLoad their version and drop your changes?";
}

void CheckForChanges(const std::vector<WatchedFile>& files, SharedFileLock& lock, UserPrompts& prompts,
                     const WatchClock& clock) {
    for (const WatchedFile& watched : files) {
        SharedFileState& file = *watched.File;
        // A name that is no plain file now is missing to the watch, as it is to a read.
        const std::optional<FileLook> seen = LookAtFile(watched.Path);
        if (!seen) return;
        std::optional<FileStamp> stamp;
        if (file.Looked == seen && file.LookedStamp && LookSettles(*seen, file.LookedAt)) {
            stamp = file.LookedStamp;
        } else {
            const std::int64_t readAt = clock();
            FullLook full = LookUnderLock(watched.Path, lock);
            if (full.GaveUp || !full.Stamp) return;
            stamp = full.Stamp;
            file.Looked = full.Look;
            file.LookedStamp = full.Look ? full.Stamp : std::nullopt;
            file.LookedAt = readAt;
        }
        if (stamp == file.Stamp) continue;
        if (file.Unsaved || (watched.AlsoReplaced && watched.AlsoReplaced->Unsaved)) {
            if (file.Declined == stamp) continue;
            if (watched.MergeUnsaved) {
                watched.MergeUnsaved();
                // Cancelled: the next save asks again, the next looks do not.
                if (file.Unsaved) file.Declined = stamp;
                continue;
            }
            if (!prompts.AskYesNo(ReplaceUnsavedQuestion(watched.Path), MessageIcon::Warning)) {
                file.Declined = stamp;
                continue;
            }
        }
        watched.Reload();
        file.Stamp = stamp;
    }
}

}  // namespace veldrin
