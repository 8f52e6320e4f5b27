#include "plan/FileStamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "plan/AtomicFile.h"

namespace veldrin {
namespace {

std::optional<FileStamp> TimeAndSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
                     static_cast<std::int64_t>(st.st_size), 0};
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::uint64_t ContentHash(std::string_view bytes) {
    // Eight bytes a step: the change watch hashes the plan file at every look, and a byte
    // at a time would cost more than reading it.
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ Mix(word)) * 0x100000001b3ULL + 0x2545f4914f6cdd1dULL;
    }
    std::uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    return Mix(h ^ Mix(tail + (bytes.size() - i)));
}

std::optional<FileStamp> StampOf(const std::string& path) {
    std::optional<FileStamp> stamp = TimeAndSize(path);
    if (!stamp) return stamp;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return std::nullopt;
    stamp->Hash = ContentHash(bytes);
    return stamp;
}

std::optional<FileStamp> StampOf(const std::string& path, std::string_view content) {
    std::optional<FileStamp> stamp = TimeAndSize(path);
    if (stamp) stamp->Hash = ContentHash(content);
    return stamp;
}

bool ReadFileWithReason(const std::string& path, std::string& bytes, std::string& reason) {
    errno = 0;
    if (ReadWholeFile(path, bytes)) return true;
    reason = std::strerror(errno != 0 ? errno : EIO);
    return false;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace veldrin
