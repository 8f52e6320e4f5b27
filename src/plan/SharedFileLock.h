#pragma once
// The lock file every copy of the program takes around each read or write of a shared file.
#include <functional>
#include <string>

#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"

namespace veldrin {

class LockHolderRecord;

inline constexpr const char* kWaitingForFileAccess = "Waiting for file access";
inline constexpr const char* kDriveOfflineQuestion =
    "The drive where the datafiles are located just went offline.\nClick OK to shut down Veldrin at once.";

// A write lock on the whole of an open file, without waiting: an open-file-description
// lock where the file system offers one, else the classic process lock. False when it was
// not had; errno then tells another holder (EAGAIN, EACCES) from a refusal (ENOLCK, ...).
bool LockWholeFile(int fd);

// What stands in the way of the lock, in words for the user: the file, the system's
// reason and what to do about it. Empty for what may go away by itself (another copy
// holds the lock, the network drive is slow to answer), which is waited on.
std::string LockFailureMessage(const std::string& lockFile, int err, bool inLocking);

// The lock every copy of the program takes around each read or write of a shared file:
// an open-file-description write lock on LOCKING.BIN in the data directory. It conflicts
// inside one process too, and the system frees it when the holder dies.
class SharedFileLock {
public:
    SharedFileLock(UserPrompts& prompts, WaitUi& wait);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    void SetDataDir(const std::string& dataDir);
    std::string LockFilePath() const;

    // Runs when the user answers Yes to the offline question: it is meant to end the
    // program at once (saving what it can elsewhere first). Should it return,
    // AcquireFileLock gives up and returns false.
    void SetGiveUpHandler(std::function<void()> handler) { giveUp_ = std::move(handler); }
    // Where this copy says who it is while it holds the lock, and learns who holds it.
    void SetHolderRecord(const LockHolderRecord* record) { record_ = record; }
    const LockHolderRecord* HolderRecord() const { return record_; }

    // Waits until this copy holds the lock, asking the user every 26th attempt.
    // There is no nesting: a second call drops the hold and takes it again. False when the
    // user gave up, or at once when the lock file cannot be used at all (Failed() then
    // tells; the user is shown why once, not at every file the attempt was for).
    bool AcquireFileLock();
    // True when the last AcquireFileLock ended on a failure that waiting does not mend.
    bool Failed() const { return !failure_.empty(); }
    // The message that failure was shown with; empty after a successful take.
    const std::string& FailureMessage() const { return failure_; }
    // Its first part, to go inside another message: "the lock file ... cannot be used (...)".
    const std::string& FailureReason() const { return failureReason_; }
    void ReleaseFileLock();
    bool Held() const { return fd_ >= 0; }
    // True while AcquireFileLock is still waiting (so a timer that fires inside its
    // message handling can tell that a file operation is under way).
    bool Waiting() const { return waiting_; }

private:
    enum class Try { Held, Busy, Refused };
    Try TryOnce(int& err, bool& inLocking);
    void Refuse(int err, bool inLocking);

    UserPrompts& prompts_;
    WaitUi& wait_;
    std::string dataDir_;
    std::function<void()> giveUp_;
    const LockHolderRecord* record_ = nullptr;
    int fd_ = -1;
    bool waiting_ = false;
    std::string failure_;
    std::string failureReason_;
    std::string reported_;  // the failure last shown; cleared by a successful take
};

// Takes the lock for one scope; Ok() is false when the user gave up waiting or the lock
// cannot be had at all (Failed()). Either way the file operation must not go on.
class LockHold {
public:
    explicit LockHold(SharedFileLock& lock) : lock_(lock), ok_(lock.AcquireFileLock()) {}
    ~LockHold() {
        if (ok_) lock_.ReleaseFileLock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    bool Ok() const { return ok_; }
    bool Failed() const { return !ok_ && lock_.Failed(); }

private:
    SharedFileLock& lock_;
    bool ok_;
};

}  // namespace veldrin
