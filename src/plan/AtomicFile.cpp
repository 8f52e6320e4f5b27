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
#include <vector>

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
// The kept copy of an in-place rewrite

constexpr const char* kCopyMagic = "Veldrin in-place copy 1";

struct KeptCopy {
    std::string Path;
    std::string OldHash, NewHash;
    std::string Bytes;
};

bool ParseKeptCopy(const std::string& raw, KeptCopy& copy) {
    size_t pos = 0;
    auto line = [&](std::string& out) {
        size_t nl = raw.find('\n', pos);
        if (nl == std::string::npos) return false;
        out = raw.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    };
    std::string magic, size;
    if (!line(magic) || magic != kCopyMagic || !line(copy.Path) || !line(copy.OldHash) || !line(copy.NewHash) ||
        !line(size))
        return false;
    char* end = nullptr;
    unsigned long long n = std::strtoull(size.c_str(), &end, 10);
    if (end == size.c_str() || *end != '\0' || raw.size() - pos != n) return false;
    copy.Bytes = raw.substr(pos);
    return Hex(HashOf(copy.Bytes)) == copy.NewHash;
}

WriteOutcome ReplaceWhole(const std::string& path, std::string_view bytes, bool mayRewriteInPlace,
                          const WriteFaults& faults);

// Reserves, writes, truncates and flushes; the file is whole with bytes on success. On a
// failure before the first byte changed, changed stays false.
bool WriteInPlace(int fd, std::string_view bytes, off_t oldSize, int& err, bool& changed, const WriteFaults& faults) {
    changed = false;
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

// A file that an in-place rewrite of this user left cut (neither its old nor its new
// content) is written whole again from the kept copy.
void MendIfCut(const std::string& path, const WriteFaults& faults = {}) {
    if (RecoveryDir().empty()) return;
    const std::string copyPath = InPlaceCopyPath(path);
    // A rewrite killed while it was keeping its copy leaves that copy's temporary file.
    RemoveStaleTemporaries(RecoveryDir(), TempPrefix(copyPath));
    int cfd = ::open(copyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (cfd < 0) return;
    std::string raw;
    bool read = ReadAllFrom(cfd, raw);
    ::close(cfd);
    KeptCopy copy;
    if (!read) return;
    if (!ParseKeptCopy(raw, copy)) {
        // Written by a rewrite killed while keeping it: that rewrite never touched the file.
        DropCopy(copyPath);
        return;
    }
    if (copy.Path != path) return;
    int err = 0;
    int fd = OpenSharedFile(path, O_RDWR, false, err);
    if (fd < 0) {
        if (err == ENOENT) DropCopy(copyPath);
        return;
    }
    std::string now;
    if (!ReadAllFrom(fd, now)) {
        ::close(fd);
        return;
    }
    const std::string hash = Hex(HashOf(now));
    if (hash == copy.NewHash || hash == copy.OldHash) {
        ::close(fd);
        DropCopy(copyPath);
        return;
    }
    bool changed = false;
    bool mended = WriteInPlace(fd, copy.Bytes, static_cast<off_t>(now.size()), err, changed, faults);
    ::close(fd);
    if (!mended) return;
    DropCopy(copyPath);
    if (RecoveryNotice())
        RecoveryNotice()(path + " was left incomplete by a save of yours that did not finish. It has been "
                         "completed from the copy Veldrin kept in " + RecoveryDir() + ".");
}

WriteOutcome RewriteInPlace(const std::string& path, std::string_view bytes, const WriteFaults& faults) {
    int err = 0;
    int fd = OpenSharedFile(path, O_RDWR, false, err);
    if (fd < 0) return Failure(err);
    std::string old;
    if (!ReadAllFrom(fd, old)) {
        err = errno;
        ::close(fd);
        return Failure(err);
    }
    if (old == bytes) {
        ::close(fd);
        return {};
    }
    if (RecoveryDir().empty()) {
        ::close(fd);
        return {false, "the directory refuses new files, and there is no place to keep a copy for a rewrite in place",
                true};
    }
    const std::string copyPath = InPlaceCopyPath(path);
    std::string copy = std::string(kCopyMagic) + "\n" + path + "\n" + Hex(HashOf(old)) + "\n" + Hex(HashOf(bytes)) +
                       "\n" + std::to_string(bytes.size()) + "\n";
    copy.append(bytes);
    WriteOutcome kept = ReplaceWhole(copyPath, copy, false, faults);
    if (!kept.Ok) {
        ::close(fd);
        return {false, "no copy of the new content could be kept in " + RecoveryDir() + " (" + kept.Error + ")", true};
    }
    bool changed = false;
    if (WriteInPlace(fd, bytes, static_cast<off_t>(old.size()), err, changed, faults)) {
        ::close(fd);
        DropCopy(copyPath);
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
    if (out.OldKept) DropCopy(copyPath);
    return out;
}

WriteOutcome ReplaceWhole(const std::string& path, std::string_view bytes, bool mayRewriteInPlace,
                          const WriteFaults& faults) {
    const std::string dir = DirectoryOf(path);
    const std::string prefix = TempPrefix(path);
    RemoveStaleTemporaries(dir, prefix);

    struct stat old {};
    bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode)) return Failure(ELOOP);
    if (exists && S_ISDIR(old.st_mode)) return Failure(EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return Failure(EINVAL);
    struct stat d {};
    if (::stat(dir.c_str(), &d) != 0) return Failure(errno);

    if (exists && mayRewriteInPlace && !ReplacementKeepsRights(old)) return RewriteInPlace(path, bytes, faults);

    std::string temp = dir + "/" + prefix + "XXXXXX";
    // mkostemp creates exclusively with 0600: nothing is opened through a link, and no
    // one sees the new content before the bits below are set.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if ((err == EACCES || err == EPERM) && exists && mayRewriteInPlace) return RewriteInPlace(path, bytes, faults);
        return Failure(err);
    }
    int err = 0;
    bool ok = true;
    if (exists) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The saver is not in the file's group: a new file would shut the group out.
            ::close(fd);
            ::unlink(temp.c_str());
            if (mayRewriteInPlace) return RewriteInPlace(path, bytes, faults);
            return Failure(EPERM);
        }
        // Never the setuid, setgid or sticky bits: a plan file is no program.
        ok = ::fchmod(fd, old.st_mode & 0777) == 0 || ((err = errno), false);
    } else {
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
    // rename replaces the directory entry itself: should a link have been put in the
    // file's place meanwhile, the link goes, and what it pointed to is left alone.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        if ((err == EACCES || err == EPERM || err == EBUSY) && exists && mayRewriteInPlace)
            return RewriteInPlace(path, bytes, faults);
        return Failure(err);
    }
    SyncDirectory(dir);
    return {};
}

}  // namespace

void SetInPlaceRecovery(const std::string& directory, std::function<void(const std::string&)> notice) {
    RecoveryDir() = directory;
    RecoveryNotice() = std::move(notice);
}

std::string InPlaceCopyPath(const std::string& path) {
    return SharedFilePath(RecoveryDir(), "inplace-" + Hex(HashOf(path)) + ".copy");
}

WriteOutcome WriteFileAtomically(const std::string& path, std::string_view bytes, const WriteFaults& faults) {
    MendIfCut(path, faults);
    return ReplaceWhole(path, bytes, true, faults);
}

void ClearLeftoverTemporaries(const std::string& path) {
    MendIfCut(path);
    RemoveStaleTemporaries(DirectoryOf(path), TempPrefix(path));
}

WriteOutcome AppendDurably(int fd, off_t end, std::string_view bytes, const WriteFaults& faults) {
    int err = 0;
    bool ok = ::lseek(fd, end, SEEK_SET) >= 0 || ((err = errno), false);
    ok = ok && WriteAll(fd, bytes, err, faults);
    ok = ok && (::fsync(fd) == 0 || ((err = errno), false));
    if (ok) return {};
    // Take back whatever part of the bytes made it.
    [[maybe_unused]] int ignored = ::ftruncate(fd, end);
    return Failure(err);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    MendIfCut(path);
    int err = 0;
    int fd = OpenSharedFile(path, O_RDONLY, false, err);
    if (fd < 0) {
        errno = err;
        return false;
    }
    bool ok = ReadAllFrom(fd, bytes);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace veldrin
