#pragma once
// The copy of edits that are only in memory, kept in the user's own data directory.
#include <optional>
#include <string>
#include <string_view>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"

namespace veldrin {

// Edits that are only in memory, kept in the user's own data directory while they stay
// unsaved, so that a kill, a crash or a lost display costs at most the last few seconds.
// Each part holds the bytes its shared file would get, and is there only when that file
// has unsaved edits. The stamps are those of the shared files the edits were made on: a
// restored edit is saved through the same guard against another user's save as before.
struct RecoveryContent {
    std::string ProjectFile;  // the shared plan the edits belong to
    std::optional<std::string> Plan;
    std::optional<FileStamp> PlanBase;
    std::optional<std::string> Catagories;  // catagor.txt
    std::optional<FileStamp> CategoriesBase;
    std::optional<std::string> TimeProjects;  // TimePrjs.txt
    std::optional<FileStamp> TimeProjectsBase;
    std::optional<std::string> TimeCategories;  // TimeTypes.txt

    bool Empty() const { return !Plan && !Catagories && !TimeProjects && !TimeCategories; }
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

// The question at start-up when a copy was found.
std::string RestoreQuestion(const RecoveryContent& content, const std::string& path);
std::string UnreadableRecoveryMessage(const std::string& path);

}  // namespace veldrin

namespace veldrin {
// Moves a copy that cannot be read out of the way, so that the next copy does not replace
// it; the new path, or "" when it could not be moved.
std::string SetAsideRecoveryCopy(const std::string& appDir);
}  // namespace veldrin
