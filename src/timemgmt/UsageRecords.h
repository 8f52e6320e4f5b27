#pragma once
// A time usage record and its line in TimeUse.txt.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

// The chargeable field holds one of two words, as the entry writes them; the totals count a
// record as chargeable only on the exact "Yes".
inline constexpr const char* kChargeableYes = "Yes";
inline constexpr const char* kChargeableNo = "No";
inline const char* ChargeableText(bool chargeable) { return chargeable ? kChargeableYes : kChargeableNo; }
inline bool IsChargeable(std::string_view field) { return field == kChargeableYes; }

// What the time spent field goes back to after a record was committed.
inline constexpr const char* kTimeSpentReset = "00,00";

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

// A file's bytes in a buffer the read fills directly, without clearing it first.
struct FileBytes {
    std::unique_ptr<char[]> Data;
    size_t Size = 0;
};

// Every line of TimeUse.txt as last read. Beside the file's bytes only where each line
// starts is kept, and for each column sorted by since, a number per row for its text among
// the few that column holds; a field is found in its line when it is asked for, so years
// of records cost little more than the file itself. Line numbers count from 1 over every line, empty
// ones too.
class UsageRows {
public:
    size_t Size() const { return starts_.size(); }
    bool Empty() const { return starts_.empty(); }
    std::string_view Field(size_t row, int field) const;
    // The line as it stood in the file, to check before deleting that it is still there.
    std::string_view Line(size_t row) const {
        const std::uint64_t begin = Start(row);
        std::uint64_t end = row + 1 < starts_.size() ? Start(row + 1) - 1 : lastEnd_;
        if (end > begin && data_[end - 1] == '\r') --end;
        return std::string_view(data_.get() + begin, end - begin);
    }
    std::uint32_t LineNumber(size_t row) const { return static_cast<std::uint32_t>(row + 1); }
    // The file's bytes as read, and the first row that starts at or after a byte of them.
    std::string_view Bytes() const { return std::string_view(data_.get(), size_); }
    size_t FirstRowFrom(std::uint64_t offset) const {
        size_t low = 0, high = starts_.size();
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (Start(mid) < offset) low = mid + 1;
            else high = mid;
        }
        return low;
    }
    UsageRecord Record(size_t row) const;
    // Gives back the memory too, so that a new read need not stand beside the old one.
    void Clear();
    // The bytes held, for the memory a list costs.

    // Numbers a field's texts: each row's group of rows with the very same text in that
    // field, and each group's text. Done the first time a column is sorted by the field,
    // not at the read, which only finds the lines; kept with the rows from then on (two
    // bytes a row). False, with both lists empty, for a field that holds more texts than
    // can be numbered so (tens of thousands).
    bool NumberTexts(UsageField field) const;
    // The numbers as NumberTexts left them: empty before it ran.
    const std::vector<std::uint16_t>& Groups(UsageField field) const;
    const std::vector<std::string_view>& GroupTexts(UsageField field) const;

    // Takes the file's bytes; progress gets the share done now and then on a long file.
    void Assign(FileBytes bytes, const std::function<void(double)>& progress = {});
    void Assign(std::string_view bytes, const std::function<void(double)>& progress = {});

private:
    // Starts are kept in 32 bits; each further 4 GiB of a (very) long file begins at the
    // row listed in highRows_.
    std::uint64_t Start(size_t row) const {
        std::uint64_t high = 0;
        if (!highRows_.empty())
            high = static_cast<std::uint64_t>(std::upper_bound(highRows_.begin(), highRows_.end(), row) -
                                              highRows_.begin());
        return (high << 32) | starts_[row];
    }
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t lastEnd_ = 0;  // where the last line ends, before its line end if it has one
    std::vector<std::uint32_t> starts_;
    std::vector<size_t> highRows_;
    // Each field's numbers, once a sort asked for them.
    mutable std::array<std::vector<std::uint16_t>, kUsageFieldCount> groups_;
    mutable std::array<std::vector<std::string_view>, kUsageFieldCount> texts_;
    mutable std::array<bool, kUsageFieldCount> numbered_{};
};

}  // namespace veldrin
