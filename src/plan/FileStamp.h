#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace veldrin {

// A file's modification time to the nanosecond plus its size: two saves in the same
// second still differ, which a coarse time stamp would hide.
struct FileStamp {
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
    std::int64_t Size = 0;
    bool operator==(const FileStamp&) const = default;
};

// nullopt when the file does not exist (or cannot be looked at).
std::optional<FileStamp> StampOf(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace veldrin
