#include "timemgmt/UsageRecords.h"

#include <cstring>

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

void AppendQuoted(std::string& out, std::string_view value) {
    out += '"';
    out += value;
    out += '"';
}

}  // namespace

void AppendUsageLine(std::string& out, const UsageRecord& r) {
    AppendQuoted(out, r[kUsageClient]);
    out += ';';
    AppendQuoted(out, r[kUsageProject]);
    out += ';';
    out += r[kUsageProjectId];
    out += ';';
    out += r[kUsageDate];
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
}

void UsageRows::Assign(std::string bytes, const std::function<void(double)>& progress) {
    bytes_ = std::move(bytes);
    rows_.clear();
    const char* data = bytes_.data();
    const size_t size = bytes_.size();
    // A guess at the count from a typical record's length, so the vector rarely moves.
    rows_.reserve(size / 96 + 1);
    constexpr size_t kProgressEvery = 1 << 16;
    size_t pos = 0;
    while (pos < size) {
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        size_t next = nl ? end + 1 : size;
        if (end > pos && data[end - 1] == '\r') --end;
        std::string_view line(data + pos, end - pos);
        Row row;
        row.Start = pos;
        row.Length = static_cast<std::uint32_t>(line.size());
        size_t at = 0;
        for (int f = 0; f < kUsageFieldCount; ++f) {
            std::string_view field = NextUsageField(line, at);
            row.FieldStart[f] = static_cast<std::uint32_t>(field.data() - line.data());
            row.FieldLength[f] = static_cast<std::uint32_t>(field.size());
        }
        rows_.push_back(row);
        pos = next;
        if (progress && rows_.size() % kProgressEvery == 0) progress(static_cast<double>(pos) / size);
    }
}

}  // namespace veldrin
