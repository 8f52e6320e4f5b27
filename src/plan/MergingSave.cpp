// A save that meets another user's save merges it in, asks only about conflicts, and saves again under the guard.
#include "plan/MergingSave.h"

#include "plan/AtomicFile.h"

namespace veldrin {

// Brings another user's saved version of a shared file into this copy's unsaved edits.
// MergeWithTheirs does the work for both callers: it reads their bytes, tries the merge, puts
// conflicts to the resolver and adopts the result. MergingStep turns its outcome into the answer a
// save waits for, while MergeKeepingUnsaved hands the outcome back. Both move the shared state's
// stamp on to their version only when the merge was taken.
std::string UnreadableTheirsMessage(const std::string& path, const std::string& why) {
    return "Another user has saved " + path + ", but their version could not be read (" + why +
           "), so it cannot be merged with yours. Your changes are kept and not saved.";
}

MergeOutcome MergeWithTheirs(const MergeableFile& file, SharedFileLock& lock, const ConflictResolver& resolve) {
    MergeOutcome outcome;
    std::string theirs;
    {
        // The inner block sets how long the lock is held: it ends with hold, ahead of the merge
        // and the questions.
        LockHold hold(lock);
        if (!hold.Ok()) {
            outcome.Status = MergeOutcome::Status::GaveUp;
            return outcome;
        }
        if (!FileExists(file.Path)) {
            outcome.Status = MergeOutcome::Status::Missing;
            return outcome;
        }
        if (!ReadWholeFile(file.Path, theirs)) {
            outcome.Status = MergeOutcome::Status::Unreadable;
            outcome.Message = UnreadableTheirsMessage(file.Path, "the file cannot be read");
            return outcome;
        }
        // Taken in the same hold as the bytes. The stamp of a later save would pass the guard, and
        // that save would be overwritten without having been merged.
        outcome.TheirStamp = StampOf(file.Path);
    }
    MergeAttempt attempt = file.Merge(theirs, {});
    if (!attempt.Error.empty()) {
        outcome.Status = MergeOutcome::Status::Unreadable;
        outcome.Message = UnreadableTheirsMessage(file.Path, attempt.Error);
        return outcome;
    }
    if (!attempt.Conflicts.empty()) {
        // Without a resolver a conflict counts as cancelled. So does a list of answers that is too
        // short, has an Undecided, or picks Both where the conflict does not offer it.
        std::optional<std::vector<MergeChoice>> choices = resolve ? resolve(file.Path, attempt.Conflicts) : std::nullopt;
        if (!choices || !AllAnswered(attempt.Conflicts, *choices)) {
            outcome.Status = MergeOutcome::Status::Cancelled;
            return outcome;
        }
        // Merges again from the same bytes, now with the answers. Adopt takes the last complete
        // merge, so no other Merge call may come between this one and Adopt.
        attempt = file.Merge(theirs, *choices);
    }
    if (!attempt.Complete) {
        outcome.Status = MergeOutcome::Status::Cancelled;
        return outcome;
    }
    // Every return above comes before this call, so those outcomes leave memory alone. The status
    // needs no setting here, as it starts out as Merged.
    file.Adopt(theirs);
    outcome.TheirChanges = ChangesBy(attempt.Changes, MergeSide::Theirs);
    return outcome;
}

// The returned step owns file, resolve and merged but refers to state, lock and prompts, so those
// three must outlive it.
ConflictStep MergingStep(MergeableFile file, SharedFileState& state, SharedFileLock& lock, ConflictResolver resolve,
                         UserPrompts& prompts, std::function<void(int theirChanges)> merged) {
    return [file = std::move(file), &state, &lock, resolve = std::move(resolve), &prompts,
            merged = std::move(merged)](const std::string&) {
        MergeOutcome outcome = MergeWithTheirs(file, lock, resolve);
        switch (outcome.Status) {
            case MergeOutcome::Status::Merged:
                state.Stamp = outcome.TheirStamp;
                state.Declined.reset();
                if (merged) merged(outcome.TheirChanges);
                return ConflictChoice::Merged;
            case MergeOutcome::Status::Missing: return ConflictChoice::WriteMine;
            case MergeOutcome::Status::Unreadable:
                prompts.ShowMessage(outcome.Message, MessageIcon::Warning);
                return ConflictChoice::KeepUnsaved;
            // Cancelled and GaveUp end here without a message, since both are the user's own
            // decision.
            default: return ConflictChoice::KeepUnsaved;
        }
    };
}

// A Missing file changes no state and shows no message here; the caller learns of it from the
// returned status.
MergeOutcome MergeKeepingUnsaved(const MergeableFile& file, SharedFileState& state, SharedFileLock& lock,
                                 const ConflictResolver& resolve, UserPrompts& prompts) {
    MergeOutcome outcome = MergeWithTheirs(file, lock, resolve);
    switch (outcome.Status) {
        case MergeOutcome::Status::Merged:
            state.Stamp = outcome.TheirStamp;
            state.Declined.reset();
            break;
        case MergeOutcome::Status::Unreadable: prompts.ShowMessage(outcome.Message, MessageIcon::Warning); break;
        default: break;
    }
    return outcome;
}

}  // namespace veldrin
