#pragma once
#include <functional>
#include <string>

#include "platform/UserPrompts.h"
#include "platform/WaitUi.h"

namespace veldrin {

inline constexpr const char* kWaitingForFileAccess = "Waiting for file access";
inline constexpr const char* kDriveOfflineQuestion =
    "The drive where the datafiles are located just went offline.\nClick OK to shut down Veldrin at once.";

// A write lock on the whole of an open file, without waiting: an open-file-description
// lock where the file system offers one, else the classic process lock. False when another
// holds it.
bool LockWholeFile(int fd);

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

    // Waits until this copy holds the lock, asking the user every 26th attempt.
    // There is no nesting: a second call drops the hold and takes it again.
    bool AcquireFileLock();
    void ReleaseFileLock();
    bool Held() const { return fd_ >= 0; }
    // True while AcquireFileLock is still waiting (so a timer that fires inside its
    // message handling can tell that a file operation is under way).
    bool Waiting() const { return waiting_; }

private:
    bool TryOnce();

    UserPrompts& prompts_;
    WaitUi& wait_;
    std::string dataDir_;
    std::function<void()> giveUp_;
    int fd_ = -1;
    bool waiting_ = false;
};

// Takes the lock for one scope; Ok() is false when the user gave up waiting.
class LockHold {
public:
    explicit LockHold(SharedFileLock& lock) : lock_(lock), ok_(lock.AcquireFileLock()) {}
    ~LockHold() {
        if (ok_) lock_.ReleaseFileLock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    bool Ok() const { return ok_; }

private:
    SharedFileLock& lock_;
    bool ok_;
};

}  // namespace veldrin
