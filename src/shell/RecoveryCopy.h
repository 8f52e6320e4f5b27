#pragma once
// The copy of edits that are only in memory, kept in the user's own data directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/EventDialogFields.h"
#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// Edits that are only in memory, kept in the user's own data directory while they stay
// unsaved, so that a kill, a crash or a lost display costs at most the last few seconds.
// Each part holds the bytes its shared file would get, and is there only when that file
// has unsaved edits. Beside it: the stamp of the shared file the edits were made on, and
// that version's own bytes, so that a restore merges the edits against what they were made
// on, and another user's save since then reads as theirs and not as removed by these edits.
// Copies written before the bytes were kept have only the stamps.
struct RecoveryContent {
    std::string ProjectFile;  // the shared plan the edits belong to
    std::optional<std::string> Plan;
    std::optional<FileStamp> PlanBase;
    std::optional<std::string> PlanBaseBytes;
    std::optional<std::string> Catagories;  // catagor.txt
    std::optional<FileStamp> CategoriesBase;
    std::optional<std::string> CategoriesBaseBytes;
    std::optional<std::string> TimeProjects;  // TimePrjs.txt
    std::optional<FileStamp> TimeProjectsBase;
    std::optional<std::string> TimeProjectsBaseBytes;
    std::optional<std::string> TimeCategories;  // TimeTypes.txt
    std::optional<FileStamp> TimeCategoriesBase;
    std::optional<std::string> TimeCategoriesBaseBytes;
    // The event dialog, when the session ended with it open.
    std::optional<EventDialogFields> EventDialog;

    bool Empty() const { return !Plan && !Catagories && !TimeProjects && !TimeCategories && !EventDialog; }
    bool operator==(const RecoveryContent&) const = default;
};

std::string RecoveryCopyPath(const std::string& appDir);

// Every value is written with its length in front, so any byte of a name survives.
std::string FormatRecoveryCopy(const RecoveryContent& content);
// nullopt when the text is not a whole copy (cut short, or not one of ours).
std::optional<RecoveryContent> ParseRecoveryCopy(std::string_view bytes);

WriteOutcome WriteRecoveryCopy(const std::string& appDir, const RecoveryContent& content);

struct RecoveryLook {
    enum class Status { None, Found, Unreadable } Status = Status::None;
    RecoveryContent Content;
};
RecoveryLook ReadRecoveryCopy(const std::string& appDir);
void DropRecoveryCopy(const std::string& appDir);

// The question at start-up when a copy was found. savedSince names the parts whose shared
// file another user has saved since the edits were made ("the plan").
std::string RestoreQuestion(const RecoveryContent& content, const std::string& path,
                            const std::vector<std::string>& savedSince = {});
std::string UnreadableRecoveryMessage(const std::string& path);

}  // namespace veldrin

namespace veldrin {
// Moves a copy that cannot be read out of the way, so that the next copy does not replace
// it; the new path, or "" when it could not be moved.
std::string SetAsideRecoveryCopy(const std::string& appDir);
}  // namespace veldrin

namespace veldrin {

struct AppState;

// The parts of a copy whose shared file another user has saved since the edits were made
// on it, as the restore question names them ("the plan"), against the stamps this start read.
std::vector<std::string> SavedSinceCopy(const RecoveryContent& content, const AppState& state);

// Puts the copy's edits back into the state, each part unsaved. A part that kept the bytes
// of the version it was made on gets that version as its base again, and when its file was
// saved since, is merged with the file as it is now (conflicts asked through resolve), so
// that nothing another user saved in between is taken for removed. A merge the user
// cancels, or that cannot be made now, leaves the part on its own base and stamp, where the
// next save or look merges it again. An older copy without the bytes is restored as it
// was: its save is guarded by the stamp it was made on.
void RestoreRecoveryCopy(const RecoveryContent& content, AppState& state, SharedFileLock* lock,
                         const ConflictResolver& resolve, UserPrompts& prompts);

}  // namespace veldrin
