#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin::bench {

// The floors the program's readers, writers and sorts are measured against in the same
// run: the least work that does the same job, with nothing of the program's own.

// A file's bytes, how many lines they hold and the lines' length without their line ends
// (which stands for whatever a reader would do with each line, and keeps the split from
// being optimised away).
struct SplitFile {
    std::unique_ptr<char[]> Bytes;
    size_t Size = 0;
    size_t Lines = 0;
    size_t LineBytes = 0;
};

// Reading: the bytes read whole into a buffer that is not cleared first, then cut into
// lines with memchr, each line looked at once and kept nowhere. Size is 0 when the file
// cannot be read.
SplitFile ReadAndSplitWithMemchr(const std::string& path);

// Saving: the least a write must do to leave either the old file or the new one after a
// crash: a temporary file beside it written and flushed, renamed over it, the directory
// flushed. False when a step failed.
bool WriteCrashSafely(const std::string& path, std::string_view bytes);

// Sorting: a stable counting sort of keys below buckets; the positions in key order.
std::vector<std::uint32_t> CountingSortOrder(const std::vector<std::uint32_t>& keys, std::uint32_t buckets);

}  // namespace veldrin::bench
