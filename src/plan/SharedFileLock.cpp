#include "plan/SharedFileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "plan/SharedPaths.h"

namespace veldrin {
namespace {

constexpr int kPauseSlices = 11;
constexpr int kPauseSliceMs = 10;
constexpr int kAttemptsPerQuestion = 25;

}  // namespace

bool LockWholeFile(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    // Some file systems refuse OFD locks outright; only then fall back to the
    // classic process lock, which at least keeps other machines out.
    if (errno != EINVAL) return false;
#endif
    return ::fcntl(fd, F_SETLK, &fl) == 0;
}

SharedFileLock::SharedFileLock(UserPrompts& prompts, WaitUi& wait) : prompts_(prompts), wait_(wait) {}

SharedFileLock::~SharedFileLock() { ReleaseFileLock(); }

void SharedFileLock::SetDataDir(const std::string& dataDir) { dataDir_ = dataDir; }

std::string SharedFileLock::LockFilePath() const { return SharedFilePath(dataDir_, "LOCKING.BIN"); }

bool SharedFileLock::TryOnce() {
    int fd = ::open(LockFilePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!LockWholeFile(fd)) {
        ::close(fd);
        return false;
    }
    // Emptied only once held, so a waiting copy never truncates under the holder. A
    // failure here does not matter: the lock is held all the same.
    [[maybe_unused]] int ignored = ::ftruncate(fd, 0);
    fd_ = fd;
    return true;
}

bool SharedFileLock::AcquireFileLock() {
    const std::string remembered = wait_.StatusText();
    if (fd_ >= 0) ReleaseFileLock();
    waiting_ = true;
    int attempts = 0;
    for (;;) {
        if (TryOnce()) break;
        for (int i = 0; i < kPauseSlices; ++i) wait_.Pause(kPauseSliceMs);
        // Only failed attempts lead to the question: asking "offline?" right after the
        // lock was taken would alarm the user for nothing.
        if (++attempts > kAttemptsPerQuestion) {
            attempts = 0;
            wait_.ProcessEvents();
            wait_.SetStatusText(kWaitingForFileAccess);
            if (prompts_.AskYesNo(kDriveOfflineQuestion, MessageIcon::Information)) {
                waiting_ = false;
                if (giveUp_) giveUp_();
                return false;
            }
            wait_.SetPointer(PointerShape::AppStarting);
        }
    }
    waiting_ = false;
    wait_.SetPointer(PointerShape::Normal);
    wait_.SetStatusText(remembered);
    return true;
}

void SharedFileLock::ReleaseFileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace veldrin
