#pragma once
// The History folder: the versions of a shared file that saves replaced, kept and listed.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace veldrin {

inline constexpr const char* kHistoryFolderName = "History";
// A version is kept while it is among the newest this many of its file, or this young.
inline constexpr std::size_t kHistoryKeepVersions = 100;
inline constexpr std::time_t kHistoryKeepSeconds = 30 * 24 * 60 * 60;

// One replaced version of a shared file, and the save that replaced it.
struct HistoryVersion {
    std::string Path;     // its bytes, in the history folder
    std::time_t At = 0;   // when it was replaced
    long Nanoseconds = 0;
    std::string User;     // who replaced it, on which machine; empty when not known
    std::string Machine;
};

std::string HistoryFolder(const std::string& dataDir);

// Keeps the bytes a save is about to replace, with who replaces them and when, then lets
// go of versions past what is kept. Under the lock, before the write. A file that does not
// exist yet has nothing to keep. False when the version could not be kept (the save goes
// on: the history is a help, not a condition of saving).
bool KeepReplacedVersion(const std::string& file, const std::string& user, std::time_t now);

// The versions of one shared file, newest first.
std::vector<HistoryVersion> HistoryOf(const std::string& file);

// Removes the versions of a file that are neither among the newest kHistoryKeepVersions nor
// younger than kHistoryKeepSeconds. Under the lock.
void PruneHistory(const std::string& file, std::time_t now);

}  // namespace veldrin
