#pragma once
// The usage list and its totals as CSV text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/DateText.h"
#include "reports/UsageTotals.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin {

// Regional settings that write the comma as decimal mark make spreadsheets split a
// comma-separated file at every number; those users pick the semicolon.
enum class CsvSeparator { Comma, Semicolon };
inline char SeparatorChar(CsvSeparator s) { return s == CsvSeparator::Semicolon ? ';' : ','; }

// One field as RFC 4180 has it: quoted when it holds the separator, a double quote, a CR
// or an LF, with each double quote doubled. Text is made UTF-8 first.
void AppendCsvField(std::string& out, std::string_view field, char separator);
// A text from the records as a spreadsheet will read it: every member of the team writes
// the shared usage file, and a field that begins with "=", "+", "-", "@", a tab or a CR is
// run as a formula by spreadsheet programs. Such a text gets a leading apostrophe, which
// they read as "this is text".
std::string CsvText(std::string_view text);

// The fields joined by the separator, ended by CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields, char separator);

// Which usage records go into the file.
struct UsageCsvSelection {
    // Record indexes in the order to write (the list's order, or only its selected rows);
    // empty with AllRecords false writes the header alone.
    std::vector<size_t> Records;
    bool AllRecords = false;
    std::optional<UsagePeriod> Period;
};

// Header then one line per record: the list's columns, the date in ISO form (the text as
// it stands where it does not read as a date), the time as decimal hours with a point.
std::string FormatUsageCsv(const UsageRows& rows, const UsageCsvSelection& selection, const DateText& dates,
                           CsvSeparator separator);

// The totals: one line per group and one for all, hours chargeable, not chargeable and
// together, and the period in the first line's place when there is one.
std::string FormatTotalsCsv(const UsageTotals& totals, TotalsGrouping grouping,
                            const std::optional<UsagePeriod>& period, CsvSeparator separator);

// yyyy-mm-dd of a day number.
std::string IsoDate(double day);

}  // namespace veldrin
