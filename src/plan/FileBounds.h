#pragma once
// The largest file Veldrin writes for each kind of shared file, so that a larger one, which
// no copy of the program wrote, is refused before it is read rather than held whole.
#include <cstddef>
#include <cstdint>

#include "plan/CategoryTable.h"
#include "plan/Plan.h"

namespace veldrin {

// One line of text as the program's fields hold it (a name, a description, a comment).
// Far beyond what anyone types in one field; the bounds below take every slot at this length.
inline constexpr std::uint64_t kLongestTextLine = 1024 + 2;
// A number or a date with its line end, in any date form the settings allow.
inline constexpr std::uint64_t kLongestValueLine = 64 + 2;

// The project file with every slot of the plan in use, every text at its longest.
inline constexpr std::uint64_t kLargestProjectFile =
    3 + 12 + kLongestValueLine +
    std::uint64_t{kProjectSlots} * (2 + 8 + kLongestTextLine + 15 + kLongestValueLine) +
    std::uint64_t{kProjectSlots} * kProcessSlots * (kLongestTextLine + 12 + kLongestValueLine) +
    std::uint64_t{kProjectSlots} * kProcessSlots * kEventSlots * (kLongestTextLine + 3 * kLongestValueLine);

// A list kept in a drop-down (time projects, time categories): no one picks from more.
inline constexpr std::uint64_t kLongestList = 16384;
inline constexpr std::uint64_t kLargestTimeListFile = 64 + kLongestList * (3 * kLongestTextLine + 32);
// The category table's entries, a name and a colour each.
inline constexpr std::uint64_t kLargestCategoryFile =
    64 + std::uint64_t{kCategoryCount} * (kLongestTextLine + 2 * kLongestValueLine);
// Usage records have no count of their own; years of a large team's records stay far below.
inline constexpr std::uint64_t kLargestUsageFile = std::uint64_t{512} << 20;

// The largest of them all: what any shared file may be before it is read for its hash.
inline constexpr std::uint64_t kLargestSharedFile = kLargestUsageFile;

// "79 MB", for the messages.
inline constexpr std::uint64_t Megabytes(std::uint64_t bytes) { return (bytes + (1 << 20) - 1) >> 20; }

}  // namespace veldrin
