#pragma once
// Saving a shared file: the guard against another user's save, the refusal to write over
// a file this copy could not read, and the one flow every form goes through.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedFileState.h"
#include "plan/TextEncoding.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// What became of a save of a shared file: the one answer every save gives.
struct SaveResult {
    bool Written = false;   // the file now holds this copy's version
    bool Kept = false;      // Auto save off: the edit stays in memory, marked unsaved
    bool Refused = false;   // this copy could not read the file; nothing was written
    bool Conflict = false;  // another user saved since this copy last read or wrote it
    bool Failed = false;    // the old file stays (or, after Written, the read-back failed)
    std::string Message;    // for the user when Refused or Failed
    std::optional<FileStamp> Stamp;  // the file's stamp after the save, or as found
    // After Written through SaveShared: the bytes now in the file, so that the caller
    // keeps them as its base without building the text a second time.
    std::string Bytes;
};

// Rewrites a whole shared file under the lock. Unless overwrite is set, the file's stamp is
// first compared with lastSeen: if another user saved in between, nothing is written and
// the result is Conflict. what names the file in messages ("The project file").
SaveResult SaveSharedFile(const std::string& path, std::string_view bytes, SharedFileLock& lock,
                          const std::optional<FileStamp>& lastSeen, bool overwrite,
                          const std::string& what = "The file", const WriteFaults& faults = {});

std::string OverwriteQuestion(const std::string& path);
std::string NotSavedMessage(const std::string& path);
// Why a save of a file this copy could not read is refused, and the ways out.
std::string RefusedMessage(const std::string& path, const std::string& readError, bool offerElsewhere);

// What to do on finding that another user saved the file since this copy last saw it.
enum class ConflictChoice {
    WriteMine,
    LoadTheirs,
    // The step merged their version into this copy's and took their stamp as the one last
    // seen: the merge is saved with the guard, so a third save in between is met again.
    Merged,
    // Nothing is written and the edits stay unsaved; the step has told the user what it must.
    KeepUnsaved,
};
// The step taken at a conflict, given the file's path. The default asks the user whether
// to write over the other's version; a merging step can stand in its place.
using ConflictStep = std::function<ConflictChoice(const std::string& path)>;
ConflictStep AskBeforeOverwrite(UserPrompts& prompts);

// One shared file's save, as the form that owns the edit describes it.
struct SharedFileSave {
    std::string Path;
    std::string What;                      // names the file in messages: "The project file"
    std::function<std::string()> Content;  // the whole file as this copy would write it
    // Runs after a good write (a list read back to sort it); may turn the result Failed.
    std::function<void(SaveResult&)> AfterWrite;
    // Reads the file anew when the user keeps the other user's version.
    std::function<void()> LoadTheirs;
    // Offered when the save is refused: writes this copy's version to a new file.
    std::function<void()> SaveElsewhere;
    // Empty: AskBeforeOverwrite.
    ConflictStep OnConflict;
    // The file's own text for a failed write; empty: one naming the file and the reason.
    std::string FailedMessage;
};

// The one way a form saves a shared file: with force false only when Auto save is on
// (otherwise the edit is marked unsaved); never over a file this copy could not read;
// under the lock, with the guard; on another user's save the conflict step decides, and
// its question comes after the lock is released, so no other copy waits on this user's
// answer. Every refusal and failure is shown here; the form only redraws.
SaveResult SaveShared(SharedFileState& file, const SharedFileSave& save, bool force, bool autoSave,
                      SharedFileLock& lock, UserPrompts& prompts);

}  // namespace veldrin
