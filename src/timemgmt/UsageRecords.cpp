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

std::string_view UsageRows::Field(size_t row, int field) const {
    const std::string_view line = Line(row);
    const char* text = line.data();
    const size_t n = line.size();
    const size_t avail = size_ - static_cast<size_t>(text - data_.get());
    // The steps of NextUsageField, with the border search done in blocks.
    size_t at = 0;
    for (int f = 0;; ++f) {
        if (at < n && text[at] == '"') ++at;
        const size_t begin = at < n ? at : n;
        at = FindBorder(text, n, avail, begin);
        if (f == field) return line.substr(begin, at - begin);
        if (at < n && text[at] == '"') ++at;
        if (at < n && text[at] == ';') ++at;
    }
}

UsageRecord UsageRows::Record(size_t row) const {
    UsageRecord record;
    size_t pos = 0;
    const std::string_view line = Line(row);
    for (auto& field : record.Fields) field = NextUsageField(line, pos);
    return record;
}

void UsageRows::Clear() {
    data_.reset();
    size_ = 0;
    lastEnd_ = 0;
    std::vector<std::uint32_t>().swap(starts_);
    std::vector<size_t>().swap(highRows_);
}

void UsageRows::Assign(std::string_view bytes, const std::function<void(double)>& progress) {
    FileBytes copy;
    copy.Data.reset(new char[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(copy.Data.get(), bytes.data(), bytes.size());
    copy.Size = bytes.size();
    Assign(std::move(copy), progress);
}

void UsageRows::Assign(FileBytes bytes, const std::function<void(double)>& progress) {
    Clear();
    data_ = std::move(bytes.Data);
    size_ = bytes.Size;
    const char* data = data_.get();
    const size_t size = size_;
    constexpr size_t kProgressEvery = 1 << 16;
    std::uint64_t nextHigh = std::uint64_t{1} << 32;
    // A byte-order mark would shift every field of the first record.
    size_t pos = SkipByteOrderMark(std::string_view(data, size));
    while (pos < size) {
        if (pos >= nextHigh) {
            highRows_.push_back(starts_.size());
            nextHigh += std::uint64_t{1} << 32;
        }
        starts_.push_back(static_cast<std::uint32_t>(pos));
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        if (!nl) {
            lastEnd_ = size;
            break;
        }
        lastEnd_ = static_cast<size_t>(static_cast<const char*>(nl) - data);
        pos = lastEnd_ + 1;
        if (progress && starts_.size() % kProgressEvery == 0) progress(static_cast<double>(pos) / size);
    }
    // Grown by doubling; the spare room would be a tenth of a long list's memory.
    starts_.shrink_to_fit();
}

}  // namespace veldrin
