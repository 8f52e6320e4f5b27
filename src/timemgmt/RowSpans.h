#pragma once
// Runs of consecutive rows, as a list selection holds them.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace veldrin {

// Rows first to last - 1 of a list, as a selection holds them.
struct RowSpan {
    size_t First = 0;
    size_t End = 0;
    bool operator==(const RowSpan&) const = default;
};

// The spans in row order, each row in one span at most: a selection built up click by
// click holds its spans in any order and overlapping. Cost grows with the spans, not the
// rows they cover.
inline std::vector<RowSpan> MergeRowSpans(std::vector<RowSpan> spans) {
    std::erase_if(spans, [](const RowSpan& s) { return s.End <= s.First; });
    std::sort(spans.begin(), spans.end(), [](const RowSpan& a, const RowSpan& b) { return a.First < b.First; });
    std::vector<RowSpan> merged;
    for (const RowSpan& s : spans) {
        if (!merged.empty() && s.First <= merged.back().End)
            merged.back().End = std::max(merged.back().End, s.End);
        else
            merged.push_back(s);
    }
    return merged;
}

}  // namespace veldrin
