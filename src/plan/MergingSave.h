#pragma once
// A save that meets another user's save merges it in, asks only about conflicts, and saves again under the guard.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/FileStamp.h"
#include "plan/MergeConflict.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// One try at merging another user's version of a file into this copy's.
struct MergeAttempt {
    std::vector<MergeConflict> Conflicts;
    std::vector<MergeChange> Changes;
    bool Complete = false;  // the merge can be taken: no conflicts, or every one answered
    std::string Error;      // their version could not be read, so there is nothing to merge with
};

// What a merge needs of one kind of shared file. The kind keeps its own base: the file as
// this copy last read or wrote it.
struct MergeableFile {
    std::string Path;
    // Merges their bytes into this copy's version against the base; choices answer the
    // conflicts of a first try without answers. Changes nothing in memory.
    std::function<MergeAttempt(std::string_view theirs, const std::vector<MergeChoice>& choices)> Merge;
    // Takes the last complete merge into memory; their bytes become the new base.
    std::function<void(std::string_view theirs)> Adopt;
};

// Asks the user about the conflicts of one file; nullopt when the user cancels.
using ConflictResolver =
    std::function<std::optional<std::vector<MergeChoice>>(const std::string& path, const std::vector<MergeConflict>&)>;

struct MergeOutcome {
    enum class Status {
        Merged,     // taken into memory; save it with TheirStamp as the guard
        Cancelled,  // the user kept this copy's edits as they were, unsaved
        Unreadable, // their version could not be read; Message says why
        Missing,    // the file is gone: nothing to merge, this copy's version may be written
        GaveUp,     // the user ended the wait for the lock
    } Status = Status::Merged;
    int TheirChanges = 0;
    std::string Message;
    std::optional<FileStamp> TheirStamp;
};

// Run when a save met another user's save, or the change watch found one while this copy
// holds unsaved edits. Reads their version and its stamp in one hold of the lock, merges,
// and asks about conflicts only once the lock is released, so no other copy waits on this
// user's answer. A merge that was taken is not yet written: the caller saves it with the
// stamp of their version as the guard, so a third user's save in between is met the same
// way. Nothing in memory changes unless the outcome is Merged.
MergeOutcome MergeWithTheirs(const MergeableFile& file, SharedFileLock& lock, const ConflictResolver& resolve);

// The conflict step of a save that merges: on another user's save it merges their version
// in, takes their stamp as the one last seen and lets the save write the merge under the
// guard. Cancel, a lock wait given up, or their version unreadable (which is said) keep the
// edits unsaved; a file that is gone takes this copy's version. merged hears how many of
// the other user's changes a merge took, to tell the user.
ConflictStep MergingStep(MergeableFile file, SharedFileState& state, SharedFileLock& lock, ConflictResolver resolve,
                         UserPrompts& prompts, std::function<void(int theirChanges)> merged = {});

// Another user's save taken into edits that stay unsaved (Auto save off): their version is
// merged into memory and becomes the base and the stamp last seen, so the others still do
// not see these edits until the user saves. Nothing is written. Conflicts are asked as at a
// save; Cancel, a lock wait given up or their version unreadable (which is said) leave
// everything as it was.
MergeOutcome MergeKeepingUnsaved(const MergeableFile& file, SharedFileState& state, SharedFileLock& lock,
                                 const ConflictResolver& resolve, UserPrompts& prompts);

std::string UnreadableTheirsMessage(const std::string& path, const std::string& why);

}  // namespace veldrin
