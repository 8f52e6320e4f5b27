// Small records beside the shared files (who saved last), replaced whole without a flush to the disk.
#include "plan/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"

namespace veldrin {

bool ReplaceRecordFile(const std::string& path, std::string_view bytes) {
    const std::string dir = DirectoryOf(path);
    struct stat old {}, d {};
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
    if (::stat(dir.c_str(), &d) != 0) return false;
    // One temporary name per process: a killed save's leftover is taken over by its next.
    const std::string temp = dir + "/." + BaseNameOf(path) + ".tmp-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return WriteFileAtomically(path, bytes).Ok;
    bool ok = true;
    if (exists && S_ISREG(old.st_mode)) {
        struct stat st {};
        // A record that cannot keep its group would shut the other members out of it.
        if (::fstat(fd, &st) != 0 || (st.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0))
            ok = false;
        ok = ok && ::fchmod(fd, old.st_mode & 0666) == 0;
    } else {
        FollowDirectory(fd, d);
    }
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return WriteFileAtomically(path, bytes).Ok;
}

}  // namespace veldrin
