// Whole-file saves that leave the old content or the new, durable appends, reads never through a link.
#include "plan/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>
#include <algorithm>

#include "plan/SharedPaths.h"

namespace veldrin {

namespace {

std::string& RecoveryDir() {
    static std::string dir;
    return dir;
}

std::function<void(const std::string&)>& RecoveryNotice() {
    static std::function<void(const std::string&)> notice;
    return notice;
}

std::string Reason(int err) { return FileErrorReason(err); }

WriteOutcome Failure(int err) { return {false, Reason(err), true}; }

std::string TempPrefix(const std::string& path) { return "." + BaseNameOf(path) + ".tmp-"; }

std::uint64_t HashOf(std::string_view bytes) {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    return h;
}

std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

bool WriteAll(int fd, std::string_view bytes, int& err, const WriteFaults& faults) {
    if (faults.FailWriteWithErrno != 0) {
        err = faults.FailWriteWithErrno;
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool PwriteAll(int fd, std::string_view bytes, int& err) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAllFrom(int fd, std::string& bytes) {
    struct stat st {};
    size_t capacity = (::fstat(fd, &st) == 0 && st.st_size > 0) ? static_cast<size_t>(st.st_size) : 0;
    // One byte more than the size, so a file that grew meanwhile is noticed and read on.
    bytes.resize(capacity + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    return true;
}

// A save killed between creating its temporary file and renaming it leaves that file
// behind. The next save of the same target clears it; the caller holds the shared-file
// lock, so no other copy of the program is writing one at this moment.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlink((dir + "/" + e->d_name).c_str());
    }
    ::closedir(d);
}

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool InGroup(uid_t uid, gid_t gid) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) != 0 || !found) return false;
    if (found->pw_gid == gid) return true;
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) < 0) {
        groups.resize(static_cast<size_t>(n));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) < 0) return false;
    }
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<size_t>(i)] == gid) return true;
    return false;
}

// A replacing save makes the saver the new file's owner. That is harmless where the
// former owner keeps every right through the group (or through everyone's bits); where
// not, replacing would hand another member's file to the saver alone.
bool ReplacementKeepsRights(const struct stat& old) {
    if (old.st_uid == ::geteuid()) return true;
    mode_t ownerBits = (old.st_mode >> 6) & 07;
    mode_t through = InGroup(old.st_uid, old.st_gid) ? ((old.st_mode >> 3) & 07) : (old.st_mode & 07);
    return (ownerBits & ~through & 06) == 0;
}

// ---------------------------------------------------------------------------------------
// The kept copy and the journal of an in-place rewrite
//
// Both hold the old content and the new, and the file's device and inode: a rewrite in
// place writes the new bytes from the start over the old ones, so a kill leaves every byte
// either the new one or the old one (a zero past the old end, from the reservation), at
// one of the lengths the rewrite passes through. A file that is that is the one the kill
// left, and may be completed; anything else is someone's later work and is left alone.

constexpr const char* kCopyMagicV1 = "Veldrin in-place copy 1";
constexpr const char* kCopyMagic = "Veldrin in-place copy 2";
constexpr const char* kJournalMagic = "Veldrin journal 1";
constexpr const char* kJournalName = ".veldrin-journal";

struct KeptCopy {
    std::string Path;  // the kept copy's: the whole path; the journal's: the name in its directory
    std::uint64_t Device = 0, Inode = 0;
    std::string OldHash, NewHash;
    std::string Old, Bytes;  // Old is empty in a copy of the first form, which has none
    bool HasOld = false;
};

std::string CopyHead(const char* magic, const std::string& name, const struct stat& st, std::string_view old,
                     std::string_view bytes) {
    return std::string(magic) + "\n" + name + "\n" + std::to_string(st.st_dev) + "\n" + std::to_string(st.st_ino) +
           "\n" + Hex(HashOf(old)) + "\n" + Hex(HashOf(bytes)) + "\n" + std::to_string(old.size()) + "\n" +
           std::to_string(bytes.size()) + "\n";
}

std::optional<unsigned long long> DecimalOf(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0) return std::nullopt;
    return n;
}

bool ParseKeptCopy(const std::string& raw, const char* magic2, KeptCopy& copy) {
    size_t pos = 0;
    auto line = [&](std::string& out) {
        size_t nl = raw.find('\n', pos);
        if (nl == std::string::npos) return false;
        out = raw.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    };
    std::string magic, device, inode, oldSize, size;
    if (!line(magic)) return false;
    if (magic == kCopyMagicV1 && magic2 == kCopyMagic) {
        // Written before copies kept the old content: never proven to be the cut's state.
        if (!line(copy.Path) || !line(copy.OldHash) || !line(copy.NewHash) || !line(size)) return false;
        auto n = DecimalOf(size);
        if (!n || raw.size() - pos != *n) return false;
        copy.Bytes = raw.substr(pos);
        return Hex(HashOf(copy.Bytes)) == copy.NewHash;
    }
    if (magic != magic2 || !line(copy.Path) || !line(device) || !line(inode) || !line(copy.OldHash) ||
        !line(copy.NewHash) || !line(oldSize) || !line(size))
        return false;
    auto dev = DecimalOf(device), ino = DecimalOf(inode), o = DecimalOf(oldSize), n = DecimalOf(size);
    if (!dev || !ino || !o || !n || raw.size() - pos != *o + *n) return false;
    copy.Device = *dev;
    copy.Inode = *ino;
    copy.Old = raw.substr(pos, *o);
    copy.Bytes = raw.substr(pos + *o);
    copy.HasOld = true;
    return Hex(HashOf(copy.Old)) == copy.OldHash && Hex(HashOf(copy.Bytes)) == copy.NewHash;
}

// Whether now is what a rewrite of old into bytes, stopped anywhere, leaves.
bool IsStateOfACut(std::string_view now, std::string_view old, std::string_view bytes) {
    const size_t longest = std::max(old.size(), bytes.size());
    if (now.size() != old.size() && now.size() != bytes.size() && now.size() != longest) return false;
    for (size_t i = 0; i < now.size(); ++i) {
        const char c = now[i];
        if (i < bytes.size() && c == bytes[i]) continue;
        if (i < old.size() ? c == old[i] : c == 0) continue;
        return false;
    }
    return true;
}

WriteOutcome ReplaceWhole(const std::string& path, std::string_view bytes, bool mayRewriteInPlace,
                          const WriteFaults& faults, NewFileBits bits, int heldFd = -1);

// Reserves, writes, truncates and flushes; the file is whole with bytes on success. On a
// failure before the first byte changed, changed stays false.
bool WriteInPlace(int fd, std::string_view bytes, off_t oldSize, int& err, bool& changed, const WriteFaults& faults) {
    changed = false;
    // Never a file with a second name: the other name would see its content changed.
    if (!HasSingleLink(fd)) {
        err = kHasOtherLinks;
        return false;
    }
    // The whole new length is reserved before a byte changes, so a full disk refuses the
    // save while the old content is still all there.
    if (bytes.size() > 0) {
        int rc = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
            struct stat st {};
            // A reservation that failed part-way may have lengthened the file with zeros.
            if (::fstat(fd, &st) == 0 && st.st_size != oldSize) [[maybe_unused]] int ignored = ::ftruncate(fd, oldSize);
            err = rc;
            return false;
        }
    }
    if (faults.FailWriteWithErrno != 0) {
        err = faults.FailWriteWithErrno;
        return false;
    }
    changed = true;
    if (faults.StopInPlaceAfterBytes > 0) {
        size_t part = std::min(bytes.size(), static_cast<size_t>(faults.StopInPlaceAfterBytes));
        PwriteAll(fd, bytes.substr(0, part), err);
        err = EINTR;
        return false;
    }
    if (!PwriteAll(fd, bytes, err)) return false;
    if (::fdatasync(fd) != 0) {
        err = errno;
        return false;
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
        err = errno;
        return false;
    }
    return true;
}

void DropCopy(const std::string& copyPath) {
    ::unlink(copyPath.c_str());
    SyncDirectory(DirectoryOf(copyPath));
}

bool ReadCopyFile(const std::string& copyPath, std::string& raw) {
    int cfd = ::open(copyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (cfd < 0) return false;
    struct stat st {};
    // Two files' worth at most; anything larger (or not a plain file) is none of ours.
    bool ok = ::fstat(cfd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= 2 * kLargestSharedFile + 4096 && ReadAllFrom(cfd, raw);
    ::close(cfd);
    return ok;
}

// A kept copy that cannot go back: its new content is kept as a file of its own beside it
// ("Recovered-Projects.txt-20261221-154501.txt"), personal, for the user to take from.
std::string KeepAsRecovered(const KeptCopy& copy) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string name = "Recovered-" + BaseNameOf(copy.Path) + "-" + stamp;
        if (attempt > 1) name += "-" + std::to_string(attempt);
        const std::string path = SharedFilePath(RecoveryDir(), name + ".txt");
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) continue;
        if (ReplaceWhole(path, copy.Bytes, false, {}, NewFileBits::Personal).Ok) return path;
        return {};
    }
    return {};
}

// A file that an in-place rewrite of this user left cut is written whole again from the
// kept copy, but only while it is exactly as the cut left it: if another member has saved
// it since, their work stays, and the copy is kept as a recovered file for the user.
void MendIfCut(const std::string& path, const WriteFaults& faults = {}) {
    if (RecoveryDir().empty()) return;
    const std::string copyPath = InPlaceCopyPath(path);
    // A rewrite killed while it was keeping its copy leaves that copy's temporary file.
    RemoveStaleTemporaries(RecoveryDir(), TempPrefix(copyPath));
    std::string raw;
    if (!ReadCopyFile(copyPath, raw)) return;
    KeptCopy copy;
    if (!ParseKeptCopy(raw, kCopyMagic, copy)) {
        // Written by a rewrite killed while keeping it: that rewrite never touched the file.
        DropCopy(copyPath);
        return;
    }
    if (copy.Path != path) return;
    int err = 0;
    int fd = OpenSharedFile(path, O_RDWR, false, err);
    std::string now;
    struct stat st {};
    const bool open = fd >= 0 && ::fstat(fd, &st) == 0 && ReadAllFrom(fd, now);
    if (!open && err != ENOENT && err != ELOOP && err != EINVAL && err != EISDIR) {
        if (fd >= 0) ::close(fd);
        return;  // not reachable now (a drive away); the next reading tries again
    }
    const std::string hash = open ? Hex(HashOf(now)) : std::string();
    if (open && (hash == copy.NewHash || hash == copy.OldHash)) {
        ::close(fd);
        DropCopy(copyPath);
        return;
    }
    const bool sameFile = open && copy.HasOld && static_cast<std::uint64_t>(st.st_dev) == copy.Device &&
                          static_cast<std::uint64_t>(st.st_ino) == copy.Inode;
    if (sameFile && IsStateOfACut(now, copy.Old, copy.Bytes)) {
        bool changed = false;
        bool mended = WriteInPlace(fd, copy.Bytes, static_cast<off_t>(now.size()), err, changed, faults);
        ::close(fd);
        if (!mended) return;
        DropCopy(copyPath);
        if (RecoveryNotice())
            RecoveryNotice()(path + " was left incomplete by a save of yours that did not finish. It has been "
                             "completed from the copy Veldrin kept in " + RecoveryDir() + ".");
        return;
    }
    if (fd >= 0) ::close(fd);
    const std::string kept = KeepAsRecovered(copy);
    if (kept.empty()) return;  // the copy stays where it is until it can be kept
    DropCopy(copyPath);
    if (RecoveryNotice())
        RecoveryNotice()("A save of yours into " + path +
                         " did not finish, and the file has been changed since (by another copy of Veldrin, or "
                         "replaced). It was left as it is. Your version is kept in " + kept +
                         "; compare the two and bring over what is missing.");
}

// Creates the journal of a rewrite in place beside the file. 1: written; 0: the directory
// refuses new files (err says why); -1: written in part or refused for a reason that would
// refuse the rewrite too (a full disk), err saying why.
int WriteJournal(const std::string& path, const struct stat& st, std::string_view old, std::string_view bytes,
                 int& err) {
    const std::string dir = DirectoryOf(path);
    const std::string journal = InPlaceJournalPath(dir);
    // Under the lock no other copy writes one, so one found here is a leftover.
    RollInPlaceJournal(dir);
    int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        err = errno;
        // EEXIST: an emptied journal another member wrote in a sticky directory, which only
        // that member may remove; the copy in this user's own directory stands in for it.
        return (err == EACCES || err == EPERM || err == EROFS || err == EEXIST) ? 0 : -1;
    }
    struct stat d {};
    if (::stat(dir.c_str(), &d) == 0) FollowDirectory(fd, d);
    std::string head = CopyHead(kJournalMagic, BaseNameOf(path), st, old, bytes);
    bool ok = WriteAll(fd, head, err, {}) && WriteAll(fd, old, err, {}) && WriteAll(fd, bytes, err, {}) &&
              (::fsync(fd) == 0 || ((err = errno), false));
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(journal.c_str());
        return -1;
    }
    SyncDirectory(dir);
    return 1;
}

WriteOutcome RewriteInPlace(const std::string& path, std::string_view bytes, const WriteFaults& faults,
                            int heldFd = -1) {
    int err = 0;
    int fd = heldFd >= 0 ? ::dup(heldFd) : OpenSharedFile(path, O_RDWR, false, err);
    if (fd < 0) return Failure(heldFd >= 0 ? errno : err);
    struct stat st {};
    std::string old;
    if (::fstat(fd, &st) != 0 || !ReadAllFrom(fd, old)) {
        err = errno;
        ::close(fd);
        return Failure(err);
    }
    if (old == bytes) {
        ::close(fd);
        return {};
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        return Failure(kHasOtherLinks);
    }
    // A descriptor opened read-only by the caller cannot write: open the file again and
    // make sure it is the same one.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        int rw = OpenSharedFile(path, O_RDWR, false, err);
        struct stat again {};
        if (rw < 0 || ::fstat(rw, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) {
            if (rw >= 0) ::close(rw);
            ::close(fd);
            return rw < 0 ? Failure(err) : WriteOutcome{false, "the file was replaced while it was being saved", true};
        }
        ::close(fd);
        fd = rw;
    }
    const std::string journal = InPlaceJournalPath(DirectoryOf(path));
    const int journaled = WriteJournal(path, st, old, bytes, err);
    if (journaled < 0) {
        ::close(fd);
        return {false, "no journal of the rewrite could be kept beside it (" + Reason(err) + ")", true};
    }
    std::string copyPath;
    if (journaled == 0) {
        if (RecoveryDir().empty()) {
            ::close(fd);
            return {false,
                    "the directory refuses new files, and there is no place to keep a copy for a rewrite in place",
                    true};
        }
        copyPath = InPlaceCopyPath(path);
        std::string copy = CopyHead(kCopyMagic, path, st, old, bytes);
        copy.append(old);
        copy.append(bytes);
        WriteOutcome kept = ReplaceWhole(copyPath, copy, false, faults, NewFileBits::Personal);
        if (!kept.Ok) {
            ::close(fd);
            return {false, "no copy of the new content could be kept in " + RecoveryDir() + " (" + kept.Error + ")",
                    true};
        }
    }
    auto drop = [&] {
        if (journaled > 0) DropCopy(journal);
        else DropCopy(copyPath);
    };
    bool changed = false;
    if (WriteInPlace(fd, bytes, static_cast<off_t>(old.size()), err, changed, faults)) {
        ::close(fd);
        drop();
        return {};
    }
    WriteOutcome out = Failure(err);
    if (changed && faults.StopInPlaceAfterBytes == 0) {
        // Put the old bytes back; they fit in what the reservation already holds.
        int ignored = 0;
        bool restored = PwriteAll(fd, old, ignored) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 &&
                        ::fsync(fd) == 0;
        out.OldKept = restored;
    } else if (changed) {
        out.OldKept = false;
    }
    ::close(fd);
    if (out.OldKept) drop();
    return out;
}

// Where a new file's temporary is made: exclusively, never through a link, and with
// bits no one else can read until they are set (or, for an export, the umask's).
int CreateTemporary(std::string& temp, NewFileBits bits) {
    if (bits != NewFileBits::UserUmask) return ::mkostemp(temp.data(), O_CLOEXEC);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t seed = HashOf(temp) ^ static_cast<std::uint64_t>(::getpid()) ^
                         static_cast<std::uint64_t>(std::time(nullptr)) ^ reinterpret_cast<std::uintptr_t>(&temp);
    for (int tries = 0; tries < 64; ++tries) {
        for (size_t i = temp.size() - 6; i < temp.size(); ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            temp[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
        }
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

WriteOutcome ReplaceWhole(const std::string& path, std::string_view bytes, bool mayRewriteInPlace,
                          const WriteFaults& faults, NewFileBits bits, int heldFd) {
    const std::string dir = DirectoryOf(path);
    const std::string prefix = TempPrefix(path);
    RemoveStaleTemporaries(dir, prefix);

    struct stat old {};
    bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode)) return Failure(ELOOP);
    if (exists && S_ISDIR(old.st_mode)) return Failure(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return Failure(EINVAL);
    struct stat held {};
    if (heldFd >= 0) {
        // The caller read the file through heldFd: the directory must still name it.
        if (::fstat(heldFd, &held) != 0) return Failure(errno);
        if (!exists || old.st_dev != held.st_dev || old.st_ino != held.st_ino)
            return {false, "the file was replaced while it was being saved", true};
    }
    struct stat d {};
    if (::stat(dir.c_str(), &d) != 0) return Failure(errno);

    if (exists && mayRewriteInPlace && !ReplacementKeepsRights(old)) return RewriteInPlace(path, bytes, faults, heldFd);

    std::string temp = dir + "/" + prefix + "XXXXXX";
    int fd = CreateTemporary(temp, bits);
    if (fd < 0) {
        int err = errno;
        if ((err == EACCES || err == EPERM) && exists && mayRewriteInPlace)
            return RewriteInPlace(path, bytes, faults, heldFd);
        return Failure(err);
    }
    int err = 0;
    bool ok = true;
    if (bits == NewFileBits::Personal) {
        // Read by no one else, whatever the file it replaces allowed.
        ok = ::fchmod(fd, 0600) == 0 || ((err = errno), false);
    } else if (exists) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The saver is not in the file's group: a new file would shut the group out.
            ::close(fd);
            ::unlink(temp.c_str());
            if (mayRewriteInPlace) return RewriteInPlace(path, bytes, faults, heldFd);
            return Failure(EPERM);
        }
        // Never the setuid, setgid or sticky bits: a plan file is no program.
        ok = ::fchmod(fd, old.st_mode & 0777) == 0 || ((err = errno), false);
    } else if (bits == NewFileBits::FollowDirectory) {
        FollowDirectory(fd, d);
    }
    ok = ok && WriteAll(fd, bytes, err, faults);
    ok = ok && (::fsync(fd) == 0 || ((err = errno), false));
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Failure(err);
    }
    if (heldFd >= 0) {
        // Looked at once more right before the rename: a swap while the new content was
        // being written must not have the rename drop a file that was never read.
        struct stat now {};
        if (::lstat(path.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
            ::unlink(temp.c_str());
            return {false, "the file was replaced while it was being saved", true};
        }
    }
    // rename replaces the directory entry itself: should a link have been put in the
    // file's place meanwhile, the link goes, and what it pointed to is left alone.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        if ((err == EACCES || err == EPERM || err == EBUSY) && exists && mayRewriteInPlace)
            return RewriteInPlace(path, bytes, faults, heldFd);
        return Failure(err);
    }
    SyncDirectory(dir);
    return {};
}

// Files of this user's own data directory are personal; every other file follows its directory.
NewFileBits BitsFor(const std::string& path) {
    if (!RecoveryDir().empty() && DirectoryOf(path) == DirectoryOf(SharedFilePath(RecoveryDir(), "x")))
        return NewFileBits::Personal;
    return NewFileBits::FollowDirectory;
}

}  // namespace

void SetInPlaceRecovery(const std::string& directory, std::function<void(const std::string&)> notice) {
    RecoveryDir() = directory;
    RecoveryNotice() = std::move(notice);
}

std::string InPlaceCopyPath(const std::string& path) {
    return SharedFilePath(RecoveryDir(), "inplace-" + Hex(HashOf(path)) + ".copy");
}

std::string InPlaceJournalPath(const std::string& dir) { return SharedFilePath(dir, kJournalName); }

namespace {

// Looks at the journal's head alone: whether its lengths add up to the journal's size and
// it names a file of the directory as that file now is (its inode, no longer than either
// content). Only a journal that does is read whole, so that a planted one costs nothing.
bool JournalHeadFits(const std::string& journal, const std::string& dir) {
    int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat js {};
    char buf[4096];
    ssize_t got = (::fstat(fd, &js) == 0 && S_ISREG(js.st_mode)) ? ::pread(fd, buf, sizeof buf, 0) : -1;
    ::close(fd);
    if (got <= 0) return false;
    std::string_view head(buf, static_cast<size_t>(got));
    std::string fields[8];
    size_t pos = 0;
    for (std::string& field : fields) {
        const size_t nl = head.find('\n', pos);
        if (nl == std::string_view::npos) return false;
        field = std::string(head.substr(pos, nl - pos));
        pos = nl + 1;
    }
    auto dev = DecimalOf(fields[2]), ino = DecimalOf(fields[3]), o = DecimalOf(fields[6]), n = DecimalOf(fields[7]);
    if (fields[0] != kJournalMagic || !dev || !ino || !o || !n || *o > kLargestSharedFile ||
        *n > kLargestSharedFile || static_cast<std::uint64_t>(js.st_size) != pos + *o + *n)
        return false;
    if (fields[1].empty() || fields[1].find('/') != std::string::npos) return false;
    struct stat st {};
    return ::lstat(SharedFilePath(dir, fields[1]).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_dev) == *dev && static_cast<std::uint64_t>(st.st_ino) == *ino &&
           static_cast<std::uint64_t>(st.st_size) <= std::max(*o, *n);
}

// A journal that is done with goes. In a sticky directory only its writer may remove it;
// another member empties it instead, so that later takes of the lock do not read it again.
void DropJournal(const std::string& journal) {
    if (::unlink(journal.c_str()) == 0 || errno == ENOENT) {
        SyncDirectory(DirectoryOf(journal));
        return;
    }
    int fd = ::open(journal.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size > 0)
        [[maybe_unused]] int ignored = ::ftruncate(fd, 0);
    ::close(fd);
}

}  // namespace

void RollInPlaceJournal(const std::string& dir) {
    const std::string journal = InPlaceJournalPath(dir);
    struct stat js {};
    if (::lstat(journal.c_str(), &js) != 0) return;
    std::string raw;
    KeptCopy entry;
    // Anything but a whole journal of ours (a kill while it was written, a teammate's
    // file) names no rewrite that began, or one whose file has changed since: it goes.
    if (!S_ISREG(js.st_mode) || js.st_nlink > 1 || !JournalHeadFits(journal, dir) || !ReadCopyFile(journal, raw) ||
        !ParseKeptCopy(raw, kJournalMagic, entry) || entry.Path.empty() || entry.Path.find('/') != std::string::npos ||
        entry.Path == "." || entry.Path == ".." || entry.Path == kJournalName) {
        DropJournal(journal);
        return;
    }
    int err = 0;
    int fd = OpenSharedFile(SharedFilePath(dir, entry.Path), O_RDWR, false, err);
    if (fd < 0) {
        // A member who may not write the file leaves the journal to one who may.
        if (err != EACCES && err != EPERM && err != EROFS) DropJournal(journal);
        return;
    }
    struct stat st {};
    std::string now;
    const bool sameFile = ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == entry.Device &&
                          static_cast<std::uint64_t>(st.st_ino) == entry.Inode && st.st_nlink <= 1;
    if (sameFile && static_cast<std::uint64_t>(st.st_size) <= std::max(entry.Old.size(), entry.Bytes.size()) &&
        ReadAllFrom(fd, now) && now != entry.Bytes && now != entry.Old && IsStateOfACut(now, entry.Old, entry.Bytes)) {
        bool changed = false;
        if (!WriteInPlace(fd, entry.Bytes, static_cast<off_t>(now.size()), err, changed, {})) {
            ::close(fd);
            return;  // tried again at the next take of the lock
        }
    }
    ::close(fd);
    DropJournal(journal);
}

WriteOutcome WriteFileAtomically(const std::string& path, std::string_view bytes, const WriteFaults& faults) {
    MendIfCut(path, faults);
    return ReplaceWhole(path, bytes, true, faults, BitsFor(path));
}

WriteOutcome WriteExportFile(const std::string& path, std::string_view bytes) {
    return ReplaceWhole(path, bytes, true, {}, NewFileBits::UserUmask);
}

WriteOutcome WritePersonalFile(const std::string& path, std::string_view bytes) {
    return ReplaceWhole(path, bytes, true, {}, NewFileBits::Personal);
}

WriteOutcome ReplaceReadFile(int fd, const std::string& path, std::string_view bytes, const WriteFaults& faults) {
    MendIfCut(path, faults);
    return ReplaceWhole(path, bytes, true, faults, BitsFor(path), fd);
}

bool ReplaceRecordFile(const std::string& path, std::string_view bytes) {
    // One name for the new record: only the lock's holder writes it, and one left by a
    // killed holder (or planted) is removed first; O_EXCL never opens through a link.
    const std::string temp = SharedFilePath(DirectoryOf(path), "." + BaseNameOf(path) + ".new");
    int fd = -1;
    for (int tries = 0; tries < 2 && fd < 0; ++tries) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) ::unlink(temp.c_str());
    }
    if (fd < 0) return false;
    struct stat d {};
    if (::stat(DirectoryOf(path).c_str(), &d) == 0) FollowDirectory(fd, d);
    int err = 0;
    bool ok = WriteAll(fd, bytes, err, {});
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

void ClearLeftoverTemporaries(const std::string& path) {
    MendIfCut(path);
    RemoveStaleTemporaries(DirectoryOf(path), TempPrefix(path));
}

WriteOutcome AppendDurably(int fd, off_t end, std::string_view bytes, const WriteFaults& faults) {
    // Appending to a file with a second name would add to that other file too (and the cut
    // back of a failed append would shorten it).
    if (!HasSingleLink(fd)) return Failure(kHasOtherLinks);
    int err = 0;
    bool ok = ::lseek(fd, end, SEEK_SET) >= 0 || ((err = errno), false);
    ok = ok && WriteAll(fd, bytes, err, faults);
    ok = ok && (::fsync(fd) == 0 || ((err = errno), false));
    if (ok) return {};
    // Take back whatever part of the bytes made it.
    [[maybe_unused]] int ignored = ::ftruncate(fd, end);
    return Failure(err);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::uint64_t most) {
    MendIfCut(path);
    int err = 0;
    int fd = OpenSharedFile(path, O_RDONLY, false, err);
    if (fd < 0) {
        errno = err;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > most) {
        ::close(fd);
        bytes.clear();
        errno = kLargerThanWritten;
        return false;
    }
    bool ok = ReadAllFrom(fd, bytes);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace veldrin
