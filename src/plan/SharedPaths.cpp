// Paths of the data directory: a path's directory and name, opening a shared file safely, new files' bits.
#include "plan/SharedPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veldrin {

std::string DataDirOf(const std::string& projectFile) {
    size_t slash = projectFile.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return projectFile.substr(0, slash);
}

std::string SharedFilePath(const std::string& dataDir, const std::string& name) {
    if (dataDir.empty()) return name;
    if (dataDir.back() == '/') return dataDir + name;
    return dataDir + "/" + name;
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
    std::string dir = DataDirOf(path);
    return dir.empty() ? "." : dir;
}

namespace {

std::string RealPathOf(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

std::string ResolveChosenPath(const std::string& path) {
    if (path.empty()) return path;
    std::string whole = RealPathOf(path);
    if (!whole.empty()) return whole;
    // Not there yet (or a dangling link, which the reader refuses later): resolve the
    // directory, keep the name.
    const std::string dir = DirectoryOf(path);
    const std::string name = BaseNameOf(path);
    std::string realDir = RealPathOf(dir);
    if (realDir.empty() || name.empty()) return path;
    return SharedFilePath(realDir, name);
}

mode_t ModeFollowingDirectory(mode_t dir) {
    mode_t mode = 0;
    for (int shift : {6, 3, 0}) {
        mode_t bits = (dir >> shift) & 07;
        if (bits & 02)
            mode |= 06 << shift;
        else if (bits & 04)
            mode |= 04 << shift;
    }
    // The owner always keeps read and write: a file its own creator cannot save is of no use.
    return mode | 0600;
}

void FollowDirectory(int fd, const struct stat& dir) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    if (st.st_gid != dir.st_gid) {
        // Fails for a creator outside that group; the bits below still follow the directory.
        [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid);
    }
    ::fchmod(fd, ModeFollowingDirectory(dir.st_mode));
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool MakePersonalDirectory(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // The levels above are ordinary ones (~/.local/share): made with the umask's bits.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenSharedFile(const std::string& path, int accessFlags, bool create, int& err) {
    // O_NONBLOCK: a FIFO planted in place of a file must not hang the program at open.
    const int flags = accessFlags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = -1;
    bool created = false;
    for (int tries = 0; tries < 4 && fd < 0; ++tries) {
        fd = ::open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT || !create) break;
        // Exclusive: should a link appear between the two calls, O_EXCL refuses it.
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) created = true;
        else if (errno != EEXIST) break;
    }
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    // Back to blocking reads and writes for a plain file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (created) {
        struct stat dir {};
        if (::stat(DirectoryOf(path).c_str(), &dir) == 0) FollowDirectory(fd, dir);
    }
    return fd;
}

bool HasSingleLink(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink <= 1;
}

std::string FileErrorReason(int err) {
    switch (err) {
        case ELOOP: return "it is a symbolic link, and links in the data directory are not followed";
        case EINVAL: return "it is not a plain file";
        case kHasOtherLinks:
            return "it has a second name in the file system (a hard link), and rewriting it would change that "
                   "other file too";
        case kLargerThanWritten: return "it is larger than Veldrin ever writes such a file";
        default: return std::strerror(err);
    }
}

}  // namespace veldrin
