#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

inline constexpr const char* kTimeUsageFileName = "TimeUse.txt";

// The nine fields of a usage record, in the order of a TimeUse.txt line.
enum UsageField : int {
    kUsageClient,
    kUsageProject,
    kUsageProjectId,
    kUsageDate,
    kUsageUser,
    kUsageTimeCategory,
    kUsageTimeSpent,
    kUsageChargeable,
    kUsageComment,
    kUsageFieldCount
};

struct UsageRecord {
    std::array<std::string, kUsageFieldCount> Fields;
    std::string& operator[](UsageField f) { return Fields[f]; }
    const std::string& operator[](UsageField f) const { return Fields[f]; }
};

// One record line without its line end. Nothing is escaped: the reader cannot tell a
// ";" or a double quote inside a value from a field border, so callers refuse such text.
std::string FormatUsageLine(const UsageRecord& record);
void AppendUsageLine(std::string& out, const UsageRecord& record);

// The field scanner: one field from position pos of the line, pos moved past it and past
// its closing quote and semicolon. Past the end of the line every field is empty.
std::string_view NextUsageField(std::string_view line, size_t& pos);

UsageRecord SplitUsageLine(std::string_view line);

// True when a value would break its record apart on reading: a ";" or a double quote.
bool BreaksUsageField(std::string_view value);

// Every line of TimeUse.txt as last read, each split into its nine fields. The fields
// are slices of the file's bytes held here, so a list of years of records costs little
// more than the file itself. Line numbers count from 1 over every line, empty ones too.
class UsageRows {
public:
    size_t Size() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    std::string_view Field(size_t row, int field) const {
        const Row& r = rows_[row];
        if (r.Wide != kNarrow) {
            const WideFields& w = wide_[r.Wide];
            return std::string_view(bytes_).substr(r.Start + w.Start[field], w.Length[field]);
        }
        return std::string_view(bytes_).substr(r.Start + r.FieldStart[field], r.FieldLength[field]);
    }
    // The line as it stood in the file, to check before deleting that it is still there.
    std::string_view Line(size_t row) const {
        const Row& r = rows_[row];
        return std::string_view(bytes_).substr(r.Start, r.Length);
    }
    std::uint32_t LineNumber(size_t row) const { return static_cast<std::uint32_t>(row + 1); }
    UsageRecord Record(size_t row) const;
    void Clear();

    // Takes the file's bytes; progress gets the share done now and then on a long file.
    void Assign(std::string bytes, const std::function<void(double)>& progress = {});

private:
    // Field places are kept in 16 bits, which every real record fits; the rare line
    // longer than that keeps its places beside the rows instead.
    static constexpr std::uint32_t kNarrow = 0xFFFFFFFFu;
    struct Row {
        std::uint64_t Start;
        std::uint32_t Length;
        std::uint32_t Wide;  // index into wide_, or kNarrow
        std::array<std::uint16_t, kUsageFieldCount> FieldStart;
        std::array<std::uint16_t, kUsageFieldCount> FieldLength;
    };
    struct WideFields {
        std::array<std::uint32_t, kUsageFieldCount> Start;
        std::array<std::uint32_t, kUsageFieldCount> Length;
    };
    std::string bytes_;
    std::vector<Row> rows_;
    std::vector<WideFields> wide_;
};

}  // namespace veldrin
