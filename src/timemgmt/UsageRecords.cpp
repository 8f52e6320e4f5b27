#include "timemgmt/UsageRecords.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plan/TextLines.h"

namespace veldrin {
namespace {

// The scanner looks for the two border bytes on every byte of a long file; a table keeps
// that to one load per byte.
struct BorderTable {
    bool Is[256] = {};
    constexpr BorderTable() {
        Is[static_cast<unsigned char>(';')] = true;
        Is[static_cast<unsigned char>('"')] = true;
    }
};
constexpr BorderTable kBorders;

// The first border at or after pos, or n. A long file is mostly field text, so sixteen
// bytes are looked at a time where that many can be read from the buffer (avail counts
// the bytes from line on, past the line's end too); the answer is still cut at n.
size_t FindBorder(const char* line, size_t n, size_t avail, size_t pos) {
#if defined(__SSE2__)
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i quote = _mm_set1_epi8('"');
    while (pos < n && pos + 16 <= avail) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + pos));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, semicolon), _mm_cmpeq_epi8(block, quote)));
        if (mask != 0) {
            size_t at = pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            return at < n ? at : n;
        }
        pos += 16;
    }
#else
    (void)avail;
#endif
    while (pos < n && !kBorders.Is[static_cast<unsigned char>(line[pos])]) ++pos;
    return pos < n ? pos : n;
}

// A record is one line of the file: a line break in a value (a paste can bring one)
// would cut the record in two and move the number of every line after it.
void AppendValue(std::string& out, std::string_view value) { AppendAsOneLine(out, value); }

void AppendQuoted(std::string& out, std::string_view value) {
    out += '"';
    AppendValue(out, value);
    out += '"';
}

}  // namespace

void AppendUsageLine(std::string& out, const UsageRecord& r) {
    AppendQuoted(out, r[kUsageClient]);
    out += ';';
    AppendQuoted(out, r[kUsageProject]);
    out += ';';
    AppendValue(out, r[kUsageProjectId]);
    out += ';';
    AppendValue(out, r[kUsageDate]);
    out += ';';
    for (UsageField f : {kUsageUser, kUsageTimeCategory, kUsageTimeSpent, kUsageChargeable}) {
        AppendQuoted(out, r[f]);
        out += ';';
    }
    AppendQuoted(out, r[kUsageComment]);
}

std::string FormatUsageLine(const UsageRecord& record) {
    std::string out;
    AppendUsageLine(out, record);
    return out;
}

std::string_view NextUsageField(std::string_view line, size_t& pos) {
    const size_t n = line.size();
    if (pos < n && line[pos] == '"') ++pos;
    const size_t start = pos;
    while (pos < n && !kBorders.Is[static_cast<unsigned char>(line[pos])]) ++pos;
    std::string_view field = line.substr(start < n ? start : n, pos - start);
    if (pos < n && line[pos] == '"') ++pos;
    if (pos < n && line[pos] == ';') ++pos;
    return field;
}

UsageRecord SplitUsageLine(std::string_view line) {
    UsageRecord record;
    size_t pos = 0;
    for (auto& field : record.Fields) field = NextUsageField(line, pos);
    return record;
}

bool BreaksUsageField(std::string_view value) {
    return value.find_first_of(";\"") != std::string_view::npos;
}

UsageRecord UsageRows::Record(size_t row) const {
    UsageRecord record;
    for (int f = 0; f < kUsageFieldCount; ++f) record.Fields[f] = Field(row, f);
    return record;
}

void UsageRows::Clear() {
    bytes_.clear();
    rows_.clear();
    wide_.clear();
}

void UsageRows::Assign(std::string bytes, const std::function<void(double)>& progress) {
    bytes_ = std::move(bytes);
    rows_.clear();
    wide_.clear();
    const char* data = bytes_.data();
    const size_t size = bytes_.size();
    // Counting the lines first costs far less than moving a growing vector of rows.
    size_t lines = 0;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - data))));) {
        ++lines;
        ++p;
    }
    rows_.reserve(lines + 1);
    constexpr size_t kProgressEvery = 1 << 16;
    // A byte-order mark would shift every field of the first record.
    size_t pos = SkipByteOrderMark(bytes_);
    while (pos < size) {
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        size_t next = nl ? end + 1 : size;
        if (end > pos && data[end - 1] == '\r') --end;
        std::string_view line(data + pos, end - pos);
        Row row;
        row.Start = pos;
        row.Length = static_cast<std::uint32_t>(line.size());
        row.Wide = kNarrow;
        WideFields places;
        // The steps of NextUsageField, with the border search done in blocks.
        const char* text = data + pos;
        const size_t n = line.size();
        const size_t avail = size - pos;
        size_t at = 0;
        for (int f = 0; f < kUsageFieldCount; ++f) {
            if (at < n && text[at] == '"') ++at;
            const size_t begin = at < n ? at : n;
            at = FindBorder(text, n, avail, begin);
            places.Start[f] = static_cast<std::uint32_t>(begin);
            places.Length[f] = static_cast<std::uint32_t>(at - begin);
            row.FieldStart[f] = static_cast<std::uint16_t>(begin);
            row.FieldLength[f] = static_cast<std::uint16_t>(at - begin);
            if (at < n && text[at] == '"') ++at;
            if (at < n && text[at] == ';') ++at;
        }
        if (n > 0xFFFF) {
            row.Wide = static_cast<std::uint32_t>(wide_.size());
            wide_.push_back(places);
        }
        rows_.push_back(row);
        pos = next;
        if (progress && rows_.size() % kProgressEvery == 0) progress(static_cast<double>(pos) / size);
    }
}

}  // namespace veldrin
