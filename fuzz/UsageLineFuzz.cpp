// The usage line scanner on hostile bytes, a line at a time and as a whole file. A record
// it splits must write out as a line that splits into the same record; the rows of a
// file must be its lines, each split as the single-line scanner splits it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plan/TextLines.h"
#include "timemgmt/UsageRecords.h"
#include "FuzzText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UsageRows rows;
    rows.Assign(std::string(bytes));
    // A byte-order mark at the start belongs to no row.
    size_t pos = SkipByteOrderMark(bytes);
    for (size_t r = 0; r < rows.Size(); ++r) {
        std::string_view line = rows.Line(r);
        // The row is the file's next line, without its line end.
        if (bytes.substr(pos, line.size()) != line) std::abort();
        pos += line.size();
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;

        UsageRecord record = SplitUsageLine(line);
        if (rows.Record(r).Fields != record.Fields) std::abort();
        for (const std::string& field : record.Fields)
            if (BreaksUsageField(field)) std::abort();  // a border byte inside a field
        if (SplitUsageLine(FormatUsageLine(record)).Fields != fuzz::AsWritten(record.Fields)) std::abort();
    }
    return 0;
}
