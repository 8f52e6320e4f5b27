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

// How a CSV file is written. The semicolon goes with the decimal comma: whoever picks it
// works under regional settings that read "1,50" as a number and "1.50" as text.
struct CsvForm {
    CsvForm(CsvSeparator separator = CsvSeparator::Comma, bool byteOrderMark = false)
        : Separator(separator), ByteOrderMark(byteOrderMark) {}
    CsvSeparator Separator;
    // Spreadsheets read a file without the mark in the system's single-byte code page and
    // garble every non-ASCII letter; with it they take the file as UTF-8.
    bool ByteOrderMark;
    char DecimalMark() const { return Separator == CsvSeparator::Semicolon ? ',' : '.'; }
};
inline constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// One field as RFC 4180 has it: quoted when it holds the separator, a double quote, a CR
// or an LF, with each double quote doubled. Text is made UTF-8 first.
void AppendCsvField(std::string& out, std::string_view field, char separator);
// A text from the records as a spreadsheet will read it: every member of the team writes
// the shared usage file, and a field that begins (after blanks, tabs or line breaks) with
// "=" or "@", or with "+" or "-" not followed by a plain number, is run as a formula by
// spreadsheet programs. Such a text gets a leading apostrophe, which they read as "this is
// text". A signed number ("-7", "+3,5") is left as it is: it reads as that number.
std::string CsvText(std::string_view text);
bool ReadsAsFormula(std::string_view text);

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
// it stands where it does not read as a date), the time as decimal hours with the form's
// decimal mark; the byte-order mark first where the form asks for it.
std::string FormatUsageCsv(const UsageRows& rows, const UsageCsvSelection& selection, const DateText& dates,
                           const CsvForm& form);

// The totals: one line per group and one for all, hours chargeable, not chargeable and
// together, the amounts of the chargeable hours in a column per currency ("Amount EUR"),
// and the period in the first line's place when there is one.
std::string FormatTotalsCsv(const UsageTotals& totals, TotalsGrouping grouping,
                            const std::optional<UsagePeriod>& period, const CsvForm& form);

// yyyy-mm-dd of a day number.
std::string IsoDate(double day);

}  // namespace veldrin
