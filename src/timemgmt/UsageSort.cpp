// The usage list's columns and its sort.
#include "timemgmt/UsageSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "plan/TextCase.h"

namespace veldrin {
namespace {

unsigned char Upper(char c) { return static_cast<unsigned char>(UpperAscii(c)); }

// Unreadable dates sort last and tie with each other.
double DateKey(std::string_view text, const DateText& dates) {
    auto day = dates.Parse(text);
    return day ? *day : std::numeric_limits<double>::infinity();
}

// The first eight folded bytes, big end first, so that most comparisons of a long sort
// are one integer compare; only equal prefixes look at the texts themselves.
std::uint64_t Prefix(std::string_view s) {
    std::uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < s.size() ? Upper(s[i]) : 0u);
    return key;
}

// Places each row by its bucket, keeping file order within one: a stable counting sort.
std::vector<std::uint32_t> PlaceByBucket(size_t n, size_t buckets, const auto& bucketOf) {
    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) ++start[bucketOf(i) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    std::vector<std::uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[start[bucketOf(i)]++] = static_cast<std::uint32_t>(i);
    return order;
}

// By day number, unreadable dates last. The dates of a file span a few thousand days
// however many rows there are, so each day is a bucket of a counting sort; each distinct
// date text is read once.
std::vector<std::uint32_t> SortByDate(const UsageRows& rows, const DateText& dates) {
    const size_t n = rows.Size();
    const bool grouped = rows.NumberTexts(kUsageDate);
    const std::vector<std::uint16_t>& groups = rows.Groups(kUsageDate);
    const std::vector<std::string_view>& texts = rows.GroupTexts(kUsageDate);
    // The day of each group, or of each row when the file has too many date texts.
    std::vector<double> days(grouped ? texts.size() : n);
    for (size_t k = 0; k < days.size(); ++k) days[k] = DateKey(grouped ? texts[k] : rows.Field(k, kUsageDate), dates);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    bool whole = true;
    for (double day : days)
        if (std::isfinite(day)) {
            lowest = std::min(lowest, day);
            highest = std::max(highest, day);
            whole = whole && day == std::floor(day);
        }
    const double span = highest >= lowest ? highest - lowest + 1 : 0;
    auto dayOf = [&](size_t row) { return days[grouped ? groups[row] : row]; };
    if (!whole || span > static_cast<double>(n) * 4 + 65536) {
        // Not a calendar of whole days: compared as they are, still stable.
        std::vector<std::uint32_t> order(n);
        std::iota(order.begin(), order.end(), std::uint32_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return dayOf(a) < dayOf(b); });
        return order;
    }
    // The last bucket holds the unreadable dates.
    const size_t buckets = static_cast<size_t>(span) + 1;
    std::vector<std::uint32_t> bucketOfDay(days.size());
    for (size_t k = 0; k < days.size(); ++k)
        bucketOfDay[k] = std::isfinite(days[k]) ? static_cast<std::uint32_t>(days[k] - lowest)
                                                : static_cast<std::uint32_t>(buckets - 1);
    if (grouped) return PlaceByBucket(n, buckets, [&](size_t row) { return bucketOfDay[groups[row]]; });
    return PlaceByBucket(n, buckets, [&](size_t row) { return bucketOfDay[row]; });
}

}  // namespace

bool UsageTextLess(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Upper(a[i]);
        unsigned char y = Upper(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool CompareUsageRows(const UsageRows& rows, std::uint32_t a, std::uint32_t b, int column,
                      const DateText& dates) {
    const UsageField field = kUsageColumnFields[static_cast<size_t>(column)];
    std::string_view x = rows.Field(a, field);
    std::string_view y = rows.Field(b, field);
    if (column == kUsageDateColumn) {
        double dx = DateKey(x, dates), dy = DateKey(y, dates);
        if (dx != dy) return dx < dy;
    } else {
        if (UsageTextLess(x, y)) return true;
        if (UsageTextLess(y, x)) return false;
    }
    return a < b;
}

std::vector<std::uint32_t> SortUsageRows(const UsageRows& rows, int column, const DateText& dates) {
    if (column == kUsageDateColumn) return SortByDate(rows, dates);
    const size_t n = rows.Size();
    const UsageField field = kUsageColumnFields[static_cast<size_t>(column)];

    // A column holds few distinct texts (the same projects, users and categories over and
    // over), so the distinct texts are sorted once and the rows then placed by their
    // text's rank, which keeps file order among rows whose texts tie. The project's texts
    // are numbered as the file is read already, another column's at its first sort.
    std::vector<std::string_view> distinct;
    std::vector<std::uint32_t> group;
    const bool grouped = rows.NumberTexts(field);
    const std::vector<std::uint16_t>* kept = &rows.Groups(field);
    if (grouped) {
        distinct = rows.GroupTexts(field);
    } else {
        // More texts than 16 bits number (a comment per record, say): a map of them.
        std::unordered_map<std::string_view, std::uint32_t> groupOf;
        groupOf.reserve(1024);
        group.resize(n);
        for (size_t i = 0; i < n; ++i) {
            auto [at, added] =
                groupOf.try_emplace(rows.Field(i, field), static_cast<std::uint32_t>(distinct.size()));
            if (added) distinct.push_back(at->first);
            group[i] = at->second;
        }
    }
    std::vector<std::uint32_t> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), std::uint32_t{0});
    std::vector<std::uint64_t> prefixes(distinct.size());
    for (size_t g = 0; g < distinct.size(); ++g) prefixes[g] = Prefix(distinct[g]);
    std::sort(byText.begin(), byText.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
        return UsageTextLess(distinct[a], distinct[b]);
    });
    // Texts that differ only in case share a rank.
    std::vector<std::uint32_t> rank(distinct.size());
    std::uint32_t ranks = 0;
    for (size_t k = 0; k < byText.size(); ++k) {
        if (k > 0 && UsageTextLess(distinct[byText[k - 1]], distinct[byText[k]])) ++ranks;
        rank[byText[k]] = ranks;
    }
    // Counting sort by rank: stable, and linear in the rows.
    const size_t buckets = static_cast<size_t>(ranks) + 1;
    if (grouped) return PlaceByBucket(n, buckets, [&](size_t row) { return rank[(*kept)[row]]; });
    return PlaceByBucket(n, buckets, [&](size_t row) { return rank[group[row]]; });
}

}  // namespace veldrin
