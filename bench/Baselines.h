#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin::bench {

// The floors the program's readers, writers and sorts are measured against in the same
// run: the least work that does the same job, with nothing of the program's own.

// A file's bytes and its lines, without their line ends, as slices of them.
struct SplitFile {
    std::unique_ptr<char[]> Bytes;
    size_t Size = 0;
    std::vector<std::string_view> Lines;
};

// Reading: the bytes read whole into a buffer that is not cleared first, then cut into
// lines with memchr. Size is 0 and Lines empty when the file cannot be read.
SplitFile ReadAndSplitWithMemchr(const std::string& path);

// Saving: the least a write must do to leave either the old file or the new one after a
// crash: a temporary file beside it written and flushed, renamed over it, the directory
// flushed. False when a step failed.
bool WriteCrashSafely(const std::string& path, std::string_view bytes);

// Sorting: a stable counting sort of keys below buckets; the positions in key order.
std::vector<std::uint32_t> CountingSortOrder(const std::vector<std::uint32_t>& keys, std::uint32_t buckets);

}  // namespace veldrin::bench
