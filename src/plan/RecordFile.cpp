// Small records beside the shared files (who saved last), written after every save without a flush to the disk.
#include "plan/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"

namespace veldrin {
namespace {

// A record is written at least this long, so the next one, a few characters longer or
// shorter, still fits in place.
constexpr size_t kRecordRoom = 256;

bool WriteAt(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Padded(std::string_view bytes, size_t length) {
    std::string out(bytes);
    while (out.size() + 2 <= length) out += "\r\n";
    if (out.size() < length) out += "\n";
    return out;
}

bool Replace(const std::string& path, std::string_view bytes) {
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
    ok = ok && WriteAt(fd, bytes);
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return WriteFileAtomically(path, bytes).Ok;
}

}  // namespace

bool WriteRecordFile(const std::string& path, std::string_view bytes) {
    // Never through a link, never into a pipe, and never into a file with a second name: a
    // member who links the record to a file of another's would have that file written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        struct stat st {};
        const bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                          static_cast<size_t>(st.st_size) >= bytes.size() &&
                          static_cast<size_t>(st.st_size) <= 4 * kRecordRoom;
        const bool written = fits && WriteAt(fd, Padded(bytes, static_cast<size_t>(st.st_size)));
        ::close(fd);
        if (written) return true;
    }
    return Replace(path, Padded(bytes, std::max(kRecordRoom, bytes.size())));
}

}  // namespace veldrin
