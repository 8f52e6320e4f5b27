#include "plan/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veldrin {

int AtomicFileFaults::FailWriteWithErrno = 0;

namespace {

std::string Reason(int err) { return std::strerror(err); }

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempPrefix(const std::string& path) { return "." + BaseOf(path) + ".tmp-"; }

bool WriteAll(int fd, std::string_view bytes, int& err) {
    if (AtomicFileFaults::FailWriteWithErrno != 0) {
        err = AtomicFileFaults::FailWriteWithErrno;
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

WriteOutcome RewriteInPlace(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return {false, Reason(errno)};
    int err = 0;
    // Truncating only after the new bytes are written would leave a longer old tail;
    // truncating first is the best an in-place rewrite can do.
    bool ok = ::ftruncate(fd, 0) == 0 || ((err = errno), false);
    ok = ok && WriteAll(fd, bytes, err);
    ok = ok && (::fsync(fd) == 0 || ((err = errno), false));
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok ? WriteOutcome{} : WriteOutcome{false, Reason(err)};
}

bool RefusedByDirectory(int err) { return err == EACCES || err == EPERM; }

// The file a path names after its links: renaming over the link itself would leave the
// file it points to, often the one in the team's directory, without the save.
std::string ThroughLinks(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

WriteOutcome WriteFileAtomically(const std::string& named, std::string_view bytes) {
    const std::string path = ThroughLinks(named);
    const std::string dir = DirOf(path);
    const std::string prefix = TempPrefix(path);
    RemoveStaleTemporaries(dir, prefix);

    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return {false, Reason(EISDIR)};

    std::string temp = dir + "/" + prefix + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (RefusedByDirectory(err) && exists) return RewriteInPlace(path, bytes);
        return {false, Reason(err)};
    }
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int err = 0;
    bool ok = ::fchmod(fd, mode) == 0 || ((err = errno), false);
    ok = ok && WriteAll(fd, bytes, err);
    ok = ok && (::fsync(fd) == 0 || ((err = errno), false));
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return {false, Reason(err)};
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        if (RefusedByDirectory(err) || err == EBUSY) return RewriteInPlace(path, bytes);
        return {false, Reason(err)};
    }
    SyncDirectory(dir);
    return {};
}

void ClearLeftoverTemporaries(const std::string& path) { RemoveStaleTemporaries(DirOf(path), TempPrefix(path)); }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    size_t capacity = (::fstat(fd, &st) == 0 && st.st_size > 0) ? static_cast<size_t>(st.st_size) : 0;
    // One byte more than the size, so a file that grew meanwhile is noticed and read on.
    bytes.resize(capacity + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

}  // namespace veldrin
