#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace veldrin::bench {

// The plainest ways to move a file's bytes, which the program's readers and writers are
// measured against in the same run.

// Every line of a file with std::getline into a vector.
std::vector<std::string> ReadLinesWithGetline(const std::string& path);

// The bytes written over a file with one flush to disk; false when that failed.
bool WriteBytesWithOneFlush(const std::string& path, std::string_view bytes);

}  // namespace veldrin::bench
