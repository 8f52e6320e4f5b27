// A shared file's stamp (time, size, content hash), by which another copy's save is seen.
#include "plan/FileStamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"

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

std::uint64_t ContentHash(std::string_view bytes, bool* ascii) {
    // Four independent lanes of eight bytes: every save and every look of the change watch
    // hashes the whole plan file, and one chain of multiplies would cost more than reading it.
    // The words are or-ed together on the way, so a reader that needs to know whether the
    // bytes are all ASCII learns it from this pass rather than a second one.
    constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ULL;
    std::uint64_t lane[4] = {kPrime ^ bytes.size(), 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                             0x27d4eb2f165667c5ULL};
    std::uint64_t seen = 0;
    const char* p = bytes.data();
    size_t left = bytes.size();
    for (; left >= 32; p += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + 8 * k, 8);
            seen |= word;
            lane[k] = (lane[k] ^ word) * kPrime;
            lane[k] ^= lane[k] >> 29;
        }
    }
    std::uint64_t h = Mix(lane[0]) ^ Mix(lane[1] + 1) ^ Mix(lane[2] + 2) ^ Mix(lane[3] + 3);
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        seen |= word;
        h = Mix(h ^ word);
    }
    std::uint64_t tail = 0;
    if (left > 0) std::memcpy(&tail, p, left);
    seen |= tail;
    if (ascii) *ascii = (seen & 0x8080808080808080ULL) == 0;
    return Mix(h ^ Mix(tail + left));
}

std::optional<FileStamp> StampOf(const std::string& path) {
    std::optional<FileStamp> stamp = TimeAndSize(path);
    if (!stamp) return stamp;
    // No shared file is ever this large, and its reader refuses it unread: its time and
    // size tell its changes apart well enough, and it is not read just for a hash.
    if (static_cast<std::uint64_t>(stamp->Size) > kLargestSharedFile) return stamp;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return std::nullopt;
    stamp->Hash = ContentHash(bytes);
    return stamp;
}

std::optional<FileStamp> StampOf(const std::string& path, std::string_view content) {
    return StampWithHash(path, ContentHash(content));
}

std::optional<FileStamp> StampWithHash(const std::string& path, std::uint64_t hash) {
    std::optional<FileStamp> stamp = TimeAndSize(path);
    if (stamp) stamp->Hash = hash;
    return stamp;
}

bool ReadFileWithReason(const std::string& path, std::string& bytes, std::string& reason, std::uint64_t most) {
    errno = 0;
    if (ReadWholeFile(path, bytes, most)) return true;
    const int err = errno != 0 ? errno : EIO;
    reason = FileErrorReason(err);
    if (err == kLargerThanWritten) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            reason = "it is " + std::to_string(Megabytes(static_cast<std::uint64_t>(st.st_size))) +
                     " MB, larger than Veldrin ever writes such a file (" + std::to_string(Megabytes(most)) +
                     " MB at most)";
    }
    errno = err;
    return false;
}

std::optional<FileLook> LookAtFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileLook{static_cast<std::uint64_t>(st.st_dev),        static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::int64_t>(st.st_size),        static_cast<std::int64_t>(st.st_mtim.tv_sec),
                    static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_ctim.tv_sec),
                    static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace veldrin
