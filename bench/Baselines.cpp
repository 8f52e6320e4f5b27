/*
 * Reads and splits a file, replaces one by rename, and orders keys by counting. The three
 * functions share no state and can be called in any order. Failed system calls show only in the
 * results: a short or zero Size, or false.
 */
#include "Baselines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace veldrin::bench {

SplitFile ReadAndSplitWithMemchr(const std::string& path) {
    SplitFile file;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return file;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return file;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    file.Bytes.reset(new char[size + 1]);
    size_t used = 0;
    while (used < size) {
        ssize_t n = ::read(fd, file.Bytes.get() + used, size - used);
        // End of file or an error ends the loop, and the bytes read so far are still split.
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    file.Size = used;
    const char* data = file.Bytes.get();
    size_t pos = 0;
    while (pos < used) {
        const void* nl = std::memchr(data + pos, '\n', used - pos);
        size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : used;
        size_t stop = end > pos && data[end - 1] == '\r' ? end - 1 : end;
        ++file.Lines;
        file.LineBytes += stop - pos;
        pos = end + 1;
    }
    return file;
}

bool WriteCrashSafely(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".floor-tmp";
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The call stands before && ok so that it runs even after a short write; close likewise.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Renaming only flushed bytes leaves the old file whole if an earlier step failed.
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return false;
    ok = ::fsync(d) == 0 && ok;
    ::close(d);
    return ok;
}

std::vector<std::uint32_t> CountingSortOrder(const std::vector<std::uint32_t>& keys, std::uint32_t buckets) {
    std::vector<std::uint32_t> start(static_cast<size_t>(buckets) + 1, 0);
    // Counting one slot up makes start[k] the first position for key k after the sums. Keys 2, 0,
    // 2 with 3 buckets give start 0, 1, 1, 3 and order 1, 0, 2.
    for (std::uint32_t k : keys) ++start[k + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    std::vector<std::uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[start[keys[i]]++] = static_cast<std::uint32_t>(i);
    return order;
}

}  // namespace veldrin::bench
