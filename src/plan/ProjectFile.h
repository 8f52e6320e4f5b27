#pragma once
// The project file: reading and writing the plan, its header check, and the recovery file.
#include <ctime>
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

inline constexpr const char* kProjectFileWhat = "The project file";

// Where a project file stopped converting: its line (from 1), what stood there and what
// was expected instead.
struct ProjectFileError {
    int Line = 0;
    std::string Found;
    std::string Expected;
    bool Date = false;  // the value was a date, so other regional settings may be the cause
};

// Reads project file bytes into the plan. False on the first line that does not convert,
// or on a count beyond the capacity of the plan; error then says where, and the plan is
// left exactly as it was.
bool ParseProjectFile(std::string_view bytes, Plan& into, const DateText& dates, ProjectFileError* error = nullptr);

// "Projects.txt, line 12: '21/12/26' is not a date in the form MM/dd/yy. ..."
std::string ProjectFileErrorText(const std::string& fileName, const ProjectFileError& error);

struct ReadProjectsResult {
    enum class Status { Read, Missing, Failed, GaveUp } Status = Status::Missing;
    std::string Message;  // when Failed: the file, the line, what was found and expected
    TextEncoding Encoding = TextEncoding::Utf8;  // of the texts read
    // The file's stamp after the read, also after a failed one, so that a broken file
    // is not re-read before it changes again. Empty when the file is missing.
    std::optional<FileStamp> Stamp;
    // When Read: the bytes the plan was read from, for whoever keeps the version last read.
    std::string Bytes;
};

// Reads the project file into the plan under the shared-file lock. The plan is only
// replaced once the whole file was read: a broken file leaves it exactly as it was, so
// the next save cannot write half a plan over the team's file.
ReadProjectsResult ReadProjects(Plan& plan, const std::string& projectFile, SharedFileLock& lock,
                                const DateText& dates);

// Guards a save against writing over another user's save unseen: the file must still have
// the stamp this copy last read or wrote, unless the user agreed to overwrite it.
struct SaveGuard {
    std::optional<FileStamp> LastSeen;
    bool Overwrite = false;
};

// Writes the whole plan under the lock; with force false only when Auto save is on.
SaveResult SaveProjects(const Plan& plan, bool force, bool autoSave, const std::string& projectFile,
                        SharedFileLock& lock, const DateText& dates,
                        const std::optional<SaveGuard>& guard = std::nullopt, const WriteFaults& faults = {});

// The save of the plan as the shared save flow takes it (the form adds how to load the
// other user's version and where else to write it).
SharedFileSave ProjectFileSave(const Plan& plan, const std::string& projectFile, const DateText& dates);

// The Options page checks the first line case-sensitively; the first-run wizard
// accepts the header in any case.
enum class HeaderCheck { CaseSensitive, AnyCase };
bool HasProjectFileHeader(const std::string& path, HeaderCheck check);

// "[Projects]" and "0": an empty plan. False with the reason when it cannot be written.
WriteOutcome CreateEmptyProjectFile(const std::string& path);

// Where the plan goes when the user ends the program while the data directory is
// unreachable, so that ending at once loses no edits. Each file gets a name of its own
// with the local time ("RecoveredProjects-20261221-154501.txt"), so that a second time
// never replaces what the first kept; an empty plan is not written at all.
std::string RecoveryFilePath(const std::string& appDir, std::time_t when, int attempt = 1);
struct RecoveryFileOutcome : WriteOutcome {
    std::string Path;  // empty when nothing was written
};
RecoveryFileOutcome WriteRecoveryFile(const Plan& plan, const std::string& appDir, const DateText& dates,
                                      std::time_t when = std::time(nullptr));

}  // namespace veldrin
