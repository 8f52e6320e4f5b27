#pragma once
// A shared file's stamp (time, size, content hash), by which another copy's save is seen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plan/FileBounds.h"

namespace veldrin {

// A file's modification time to the nanosecond, its size and a hash of its content. The
// hash is there for file systems whose times move in steps of one or two seconds (SMB
// shares, FAT, sshfs): two saves of the same size inside one step still differ in it.
struct FileStamp {
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
    std::int64_t Size = 0;
    std::uint64_t Hash = 0;
    bool operator==(const FileStamp&) const = default;
};

// What the file system tells of a file without reading it: which file the name stands for
// (device and inode), its size, and its modification and change times. The change time is
// set by the system at every write, rename, truncation or change of times, and no writer
// can set it back, so a writer that keeps the size and puts the modification time back
// still moves it.
struct FileLook {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0, ChangedNanoseconds = 0;
    bool operator==(const FileLook&) const = default;
};
// nullopt unless the name is a plain file (a link is not followed).
std::optional<FileLook> LookAtFile(const std::string& path);

// A 64-bit hash of bytes, to tell two versions of a file apart. With ascii given, it is
// told whether every byte is below 0x80 (found in the same pass).
std::uint64_t ContentHash(std::string_view bytes, bool* ascii = nullptr);

// nullopt when the file does not exist (or cannot be looked at or read). Reads the whole
// file for its hash; take it under the shared-file lock.
std::optional<FileStamp> StampOf(const std::string& path);
// The stamp of a file whose content was just read under the same lock hold: its time and
// size from the file system, its hash from those bytes, so the file is not read twice.
std::optional<FileStamp> StampOf(const std::string& path, std::string_view content);
// The same with the content's hash already taken (ContentHash).
std::optional<FileStamp> StampWithHash(const std::string& path, std::uint64_t hash);
bool FileExists(const std::string& path);

// Reads a whole shared file; on failure reason holds the system's own words for it. A
// file larger than most (the largest Veldrin writes for its kind) is refused unread.
bool ReadFileWithReason(const std::string& path, std::string& bytes, std::string& reason,
                        std::uint64_t most = kLargestSharedFile);

}  // namespace veldrin
