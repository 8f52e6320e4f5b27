#pragma once
// Who holds the shared-file lock, as the holder wrote it beside the lock.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrin {

inline constexpr const char* kLockHolderFileName = "LOCKING.WHO";

// Who holds LOCKING.BIN, as the holder wrote it beside the lock when it took it.
struct LockHolderInfo {
    std::string User;
    std::string Machine;
    long Pid = 0;
    std::time_t Since = 0;
    bool operator==(const LockHolderInfo&) const = default;
};

std::string FormatLockHolder(const LockHolderInfo& info);
// Empty for a record that is cut short or garbled (another copy may be writing it).
std::optional<LockHolderInfo> ParseLockHolder(std::string_view bytes);

std::string LockHolderPath(const std::string& dataDir);

// A small record file of the data directory, never read through a link or from a pipe;
// empty when it is missing or longer than a record can be.
std::optional<std::string> ReadRecordFile(const std::string& path);

// This machine's name, as the records give it.
std::string ThisMachine();

// True when the record names a process of this machine that no longer exists. A process
// on another machine cannot be looked at from here, so it is never called gone.
bool HolderIsGone(const LockHolderInfo& info);

// "Waiting for Ann Tester on ws-12, since 14:02:11", and a note when that process is gone
// (then the lock is held by a copy that keeps no record, or by a share that has not yet
// let go of a dead holder's lock).
std::string WaitingForText(const LockHolderInfo& info);

// The record a copy keeps while it holds the lock, and reads while it waits for it.
class LockHolderRecord {
public:
    // The user name of the Options page, read each time the lock is taken.
    std::function<std::string()> UserName;

    // Writes the record of this process into the data directory; under the lock. A failure
    // only costs the waiting copies their view of who holds it, so it is not reported.
    void Taken(const std::string& dataDir) const;
    std::optional<LockHolderInfo> Read(const std::string& dataDir) const;
    // The status text of a waiting copy; the plain one when there is no readable record.
    std::string WaitingText(const std::string& dataDir, const std::string& plain) const;
};

}  // namespace veldrin
