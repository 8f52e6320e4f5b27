// The lock file every copy of the program takes around each read or write of a shared file.
#include "plan/SharedFileLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/SharedPaths.h"

namespace veldrin {
namespace {

constexpr int kPauseSlices = 11;
constexpr int kPauseSliceMs = 10;
constexpr int kAttemptsPerQuestion = 25;

// Failures of opening the lock file that a network drive gives while it is away or slow;
// the waiting loop and its "offline" question are for these and for a busy lock.
bool MayGoAway(int err) {
    switch (err) {
        case EINTR: case EAGAIN: case EIO: case ETIMEDOUT: case ESTALE: case EHOSTDOWN:
        case EHOSTUNREACH: case ENETDOWN: case ENETUNREACH: case ENOTCONN: case ECONNRESET:
        case EMFILE: case ENFILE: case ENOMEM: case EBUSY: case ETXTBSY:
            return true;
        default:
            return false;
    }
}

std::string OwnerName(uid_t uid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
    return "user " + std::to_string(uid);
}

// An old lock file left with its creator's umask (0644) shuts every other member out.
// Its owner's copy widens it to what the directory gives; no one else can.
void WidenOwnLockFile(int fd, const std::string& dir) {
    struct stat st {}, d {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || ::stat(dir.c_str(), &d) != 0) return;
    mode_t wanted = ModeFollowingDirectory(d.st_mode);
    if (st.st_gid != d.st_gid) [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), d.st_gid);
    if ((st.st_mode & wanted) != wanted) ::fchmod(fd, (st.st_mode & 0777) | wanted);
}

}  // namespace

bool LockWholeFile(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    for (;;) {
#ifdef F_OFD_SETLK
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        // Some file systems refuse OFD locks outright; only then fall back to the
        // classic process lock, which at least keeps other machines out.
        if (errno != EINVAL) return false;
        fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
#endif
        if (::fcntl(fd, F_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

namespace {

std::string LockReason(const std::string& lockFile, int err, bool inLocking) {
    return "the lock file " + lockFile + " cannot be used (" +
           (inLocking ? std::string(std::strerror(err)) : FileErrorReason(err)) + ")";
}

}  // namespace

std::string LockFailureMessage(const std::string& lockFile, int err, bool inLocking) {
    const std::string dir = DirectoryOf(lockFile);
    struct stat st {};
    const bool exists = ::lstat(lockFile.c_str(), &st) == 0;
    std::string reason;
    std::string todo;
    if (inLocking) {
        reason = std::strerror(err);
        todo = "The file system of the data directory " + dir +
               " refuses file locks. Ask for it to be shared with locking on (for NFS, with the lock service "
               "running), or keep the data in a directory that allows them.";
    } else {
        reason = FileErrorReason(err);
        switch (err) {
            case EACCES:
            case EPERM:
                todo = exists ? "Ask " + OwnerName(st.st_uid) +
                                    ", who owns it, or the owner of the directory to make it readable and "
                                    "writable for the group."
                              : "Ask the owner of the directory " + dir + " to make it writable for the group.";
                break;
            case EROFS:
                todo = "The data directory " + dir + " is on a read-only file system. Ask for it to be mounted "
                       "for writing.";
                break;
            case ELOOP:
            case EISDIR:
            case EINVAL:
                todo = "Ask the owner of the directory " + dir +
                       " to remove it; Veldrin then creates an empty lock file of its own there.";
                break;
            case ENOENT:
            case ENOTDIR:
                todo = "The data directory " + dir +
                       " does not exist. Choose the project file again on the Options page, or ask for the "
                       "directory to be restored.";
                break;
            case ENOSPC:
            case EDQUOT:
                todo = "The disk of the data directory is full. Ask for room to be made there.";
                break;
            default:
                todo = "Check that the data directory " + dir + " can be reached and written, then try again.";
                break;
        }
    }
    return "The lock file " + lockFile + " cannot be used (" + reason + ").\r" + todo +
           "\rUntil then nothing in the data directory is read or saved.";
}

SharedFileLock::SharedFileLock(UserPrompts& prompts, WaitUi& wait) : prompts_(prompts), wait_(wait) {}

SharedFileLock::~SharedFileLock() { ReleaseFileLock(); }

void SharedFileLock::SetDataDir(const std::string& dataDir) {
    dataDir_ = dataDir;
    reported_.clear();
}

std::string SharedFileLock::LockFilePath() const { return SharedFilePath(dataDir_, "LOCKING.BIN"); }

SharedFileLock::Try SharedFileLock::TryOnce(int& err, bool& inLocking) {
    const std::string path = LockFilePath();
    // Never through a link, and never anything but a plain file: a link planted here would
    // otherwise have the lock file emptied wherever it points.
    int fd = OpenSharedFile(path, O_RDWR, true, err);
    if (fd < 0) {
        inLocking = false;
        return MayGoAway(err) ? Try::Busy : Try::Refused;
    }
    if (!LockWholeFile(fd)) {
        err = errno;
        ::close(fd);
        inLocking = true;
        // EAGAIN and EACCES are another holder; everything else the file system will go
        // on saying.
        return (err == EAGAIN || err == EACCES || MayGoAway(err)) ? Try::Busy : Try::Refused;
    }
    // The lock file's content means nothing, so it is never written or emptied: a second
    // name a teammate gave it (the plan's) must not have the plan cut to nothing.
    if (HasSingleLink(fd)) WidenOwnLockFile(fd, DirectoryOf(path));
    fd_ = fd;
    // An in-place rewrite that was killed is completed before anything else is read.
    RollInPlaceJournal(dataDir_.empty() ? "." : dataDir_);
    if (record_) record_->Taken(dataDir_);
    return Try::Held;
}

void SharedFileLock::Refuse(int err, bool inLocking) {
    failure_ = LockFailureMessage(LockFilePath(), err, inLocking);
    failureReason_ = LockReason(LockFilePath(), err, inLocking);
    // Start-up reads three files and the change watch looks every two minutes: the same
    // refusal is shown once, until the lock has been had again.
    if (failure_ != reported_) {
        reported_ = failure_;
        prompts_.ShowMessage(failure_, MessageIcon::Error);
    }
}

bool SharedFileLock::AcquireFileLock() {
    const std::string remembered = wait_.StatusText();
    if (fd_ >= 0) ReleaseFileLock();
    failure_.clear();
    failureReason_.clear();
    waiting_ = true;
    int attempts = 0;
    int rightsRefused = 0;
    for (;;) {
        int err = 0;
        bool inLocking = false;
        Try got = TryOnce(err, inLocking);
        if (got == Try::Held) break;
        // A lock file another member's copy has just created is its alone for the moment
        // before that copy gives it the directory's bits: a refusal of rights is tried
        // again twice before it counts.
        if (got == Try::Refused && !inLocking && (err == EACCES || err == EPERM) && ++rightsRefused < 3)
            got = Try::Busy;
        if (got == Try::Refused) {
            waiting_ = false;
            wait_.SetPointer(PointerShape::Normal);
            wait_.SetStatusText(remembered);
            Refuse(err, inLocking);
            return false;
        }
        for (int i = 0; i < kPauseSlices && !wait_.Ending(); ++i) wait_.Pause(kPauseSliceMs);
        // The program is ending: the operation waited for gives way (its edits stay
        // marked as unsaved, and so in the copy of them) rather than hold the end up.
        if (wait_.Ending()) {
            waiting_ = false;
            wait_.SetPointer(PointerShape::Normal);
            wait_.SetStatusText(remembered);
            return false;
        }
        // Only failed attempts lead to the question: asking "offline?" right after the
        // lock was taken would alarm the user for nothing.
        if (++attempts > kAttemptsPerQuestion) {
            attempts = 0;
            wait_.ProcessEvents();
            const std::string who = record_ ? record_->WaitingText(dataDir_, kWaitingForFileAccess)
                                            : std::string(kWaitingForFileAccess);
            wait_.SetStatusText(who);
            const std::string question =
                who == kWaitingForFileAccess ? kDriveOfflineQuestion : kDriveOfflineQuestion + ("\n\n" + who + ".");
            if (prompts_.AskYesNo(question, MessageIcon::Information)) {
                waiting_ = false;
                if (giveUp_) giveUp_();
                return false;
            }
            wait_.SetPointer(PointerShape::AppStarting);
        }
    }
    waiting_ = false;
    reported_.clear();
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
