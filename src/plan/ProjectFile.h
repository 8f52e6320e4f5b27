#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/FileStamp.h"
#include "plan/Plan.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"

namespace veldrin {

inline constexpr const char* kProjectFileHeader = "[Projects]";
inline constexpr const char* kErrorReadingDataFile = "Error reading data file";
inline constexpr const char* kNotAVeldrinFile =
    "The project file you have specified does not appear to be a valid Veldrin file.\rTry again.";
inline constexpr const char* kUnableToCreateFile = "Unable to create a new file on the specified drive.";

// The plan as the bytes of a project file, lines ended by CR LF.
std::string FormatProjectFile(const Plan& plan, const DateText& dates);

// Reads project file bytes into a fresh plan. False on the first line that does not
// convert, or on a count beyond the capacity of the plan.
bool ParseProjectFile(std::string_view bytes, Plan& into, const DateText& dates);

struct ReadProjectsResult {
    enum class Status { Read, Missing, Failed, GaveUp } Status = Status::Missing;
    // The file's stamp after the read, also after a failed one, so that a broken file
    // is not re-read before it changes again. Empty when the file is missing.
    std::optional<FileStamp> Stamp;
};

// Reads the project file into the plan under the shared-file lock. The plan is only
// replaced once the whole file was read: a broken file leaves it exactly as it was, so
// the next save cannot write half a plan over the team's file.
ReadProjectsResult ReadProjects(Plan& plan, const std::string& projectFile, SharedFileLock& lock,
                                const DateText& dates);

// Writes the whole plan under the lock; with force false only when Auto save is on.
SaveResult SaveProjects(const Plan& plan, bool force, bool autoSave, const std::string& projectFile,
                        SharedFileLock& lock, const DateText& dates,
                        const std::optional<SaveGuard>& guard = std::nullopt);

// The Options page checks the first line case-sensitively; the first-run wizard
// accepts the header in any case.
enum class HeaderCheck { CaseSensitive, AnyCase };
bool HasProjectFileHeader(const std::string& path, HeaderCheck check);

// "[Projects]" and "0": an empty plan. False with the reason when it cannot be written.
WriteOutcome CreateEmptyProjectFile(const std::string& path);

// Where the plan goes when the user ends the program while the data directory is
// unreachable, so that ending at once loses no edits.
std::string RecoveryFilePath(const std::string& appDir);
WriteOutcome WriteRecoveryFile(const Plan& plan, const std::string& appDir, const DateText& dates);

}  // namespace veldrin
