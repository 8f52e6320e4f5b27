#pragma once
// The History folder: the versions of a shared file that saves replaced, kept, thinned and listed.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

inline constexpr const char* kHistoryFolderName = "History";

// How much History keeps of one shared file. Every copy that saves thins to its own
// limits, so a team that sets them differently ends at the smallest.
struct HistoryLimits {
    std::size_t MostVersions = 200;
    std::uint64_t MostBytes = std::uint64_t{256} << 20;
};
inline constexpr std::uint64_t kDefaultHistoryMegabytes = 256;
// A version larger than this is never kept: far beyond any plan the program writes, so
// only a planted or damaged file comes near it, and copying that would fill the share.
inline constexpr std::uint64_t kLargestKeptVersion = std::uint64_t{64} << 20;
// Versions dated further than this past this machine's clock are listed after the others.
inline constexpr std::time_t kHistoryClockSlack = 5 * 60;

// The limits this copy's saves keep History within (from the "History size" setting).
void SetHistoryLimits(const HistoryLimits& limits);
HistoryLimits CurrentHistoryLimits();

// One replaced version of a shared file, and the save that replaced it, as its index
// line and the file itself tell. Everything but Owner and Size is what a copy wrote into
// the shared folder, so it is shown as a claim, never trusted.
struct HistoryVersion {
    std::string Path;    // its bytes, in the history folder
    std::time_t At = 0;  // when it was replaced, by the clock of the copy that replaced it
    long Nanoseconds = 0;
    std::string User;     // who replaced it, on which machine; empty when not known
    std::string Machine;
    std::string Owner;    // the account that owns the version file
    std::int64_t Size = 0;
    std::uint64_t Hash = 0;   // ContentHash of its bytes as recorded; 0 when not recorded
    bool FromFuture = false;  // dated past this machine's clock
};

std::string HistoryFolder(const std::string& dataDir);
// The small index a save appends to and the History window reads its rows from.
std::string HistoryIndexPath(const std::string& file);

// Keeps bytes, the content a save is about to replace, with who replaces them and when,
// then thins the versions of the file once they pass the limits. Under the lock, before
// the write. Costs one write of bytes and an append to the index; the folder is listed
// only when its index is missing or damaged. False when the version could not be kept
// (the save goes on: the history is a help, not a condition of saving).
// hash, when given, is ContentHash(bytes), which the caller may have taken already.
bool KeepReplacedVersion(const std::string& file, std::string_view bytes, const std::string& user, std::time_t now,
                         std::optional<std::uint64_t> hash = std::nullopt);
// The same for the file as it is now (reads it, within kLargestKeptVersion).
bool KeepReplacedVersion(const std::string& file, const std::string& user, std::time_t now);

// The versions of one shared file from its index, newest first by their recorded time,
// with the ones dated in the future (past now and the slack) last. Only versions whose
// file is a plain file of the recorded size are listed.
std::vector<HistoryVersion> HistoryOf(const std::string& file, std::time_t now = std::time(nullptr));

// Thins the versions of a file to the limits now: the newest kept whole, older ones
// thinned to one an hour for a day, one a day for a month, one a week beyond, then the
// oldest dropped until count and bytes are within the limits. Under the lock.
void PruneHistory(const std::string& file, std::time_t now, const HistoryLimits& limits = CurrentHistoryLimits());

// Reads a version whole, once it is confirmed a plain file within kLargestKeptVersion;
// false (why says so) otherwise.
bool ReadVersion(const HistoryVersion& version, std::string& bytes, std::string& why);

}  // namespace veldrin
