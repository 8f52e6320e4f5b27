// The usage list and its totals as CSV text.
#include "reports/UsageCsv.h"

#include <algorithm>
#include <cmath>

#include "plan/DayNumber.h"
#include "plan/TextEncoding.h"

namespace veldrin {
namespace {

// Writes the usage records and their totals as CSV text. Texts taken from the records first pass
// CsvText, which marks would-be formulas as text, and then go with all other fields through
// AppendCsvRecord and AppendCsvField, which quote them; in this order the apostrophe ends up
// inside the quotes. Dates and numbers formatted here skip CsvText. CsvForm decides the separator,
// and with it the decimal mark, for the whole file.
void AppendPadded(std::string& out, int value, int digits) {
    std::string text = std::to_string(value);
    for (int i = static_cast<int>(text.size()); i < digits; ++i) out += '0';
    out += text;
}

// The list's columns, as the usage list and the printed report show them.
constexpr int kCsvColumns[] = {kUsageProject,  kUsageClient,       kUsageTimeSpent, kUsageUser,      kUsageDate,
                               kUsageProjectId, kUsageTimeCategory, kUsageComment,   kUsageChargeable};
// One header for each entry of kCsvColumns, in the same order. Nothing checks the two arrays
// against each other, so they must be changed together.
constexpr const char* kCsvHeaders[] = {"Project",    "Client",    "Hours",   "User",      "Date",
                                       "Project ID", "Time cat.", "Comment", "Chargeable"};

}  // namespace

std::string IsoDate(double day) {
    // The fraction of a day number is the time of day and is dropped. Padding then gives, for year
    // 2026, month 3 and day 5, "2026-03-05".
    CivilDate d = DecodeDate(std::floor(day));
    std::string out;
    AppendPadded(out, d.Year, 4);
    out += '-';
    AppendPadded(out, d.Month, 2);
    out += '-';
    AppendPadded(out, d.Day, 2);
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one decimal mark (point or comma), an optional exponent and an
// optional percent sign: what a spreadsheet takes as a number after a sign.
bool PlainNumber(std::string_view s) {
    size_t i = 0, digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the mark count together, so ",5" and "5," pass while a lone "," does
    // not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        // An exponent needs digits of its own: "2e3" is a number, "2e" and "2e+" are not.
        if (i == start) return false;
    }
    if (i < s.size() && s[i] == '%') ++i;
    // Only blanks may follow. The "7+A1" of "-7+A1" stops at the second sign and is therefore no
    // plain number.
    return s.find_first_not_of(" \t\r\n", i) == std::string_view::npos;
}

}  // namespace

// The first character after the blanks decides. "=" and "@" settle it at once; after a sign the
// rest is examined, so "-7" and "+3,5" are numbers, while "-A1" is a formula. "- 5" counts as one
// too, because PlainNumber accepts no blank in front.
bool ReadsAsFormula(std::string_view text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return false;
    const char first = text[i];
    if (first == '=' || first == '@') return true;
    if (first != '+' && first != '-') return false;
    std::string_view rest = text.substr(i + 1);
    // A lone sign, or a sign before blanks, is text to every spreadsheet.
    if (rest.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
    return !PlainNumber(rest);
}

std::string CsvText(std::string_view text) {
    // The apostrophe goes before any leading blanks, and the text behind it stays as it was.
    if (ReadsAsFormula(text)) return "'" + std::string(text);
    return std::string(text);
}

void AppendCsvField(std::string& out, std::string_view field, char separator) {
    const std::string text = ShownText(field);
    // Tested on the converted text and with the separator in use: "1,50" needs quotes in a comma
    // file but none in a semicolon file.
    const bool quote = text.find_first_of(std::string{'"', '\r', '\n', separator}) != std::string::npos;
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // A quote inside the field is written twice, so say "hi" comes out as "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields, char separator) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += separator;
        AppendCsvField(out, fields[i], separator);
    }
    out += "\r\n";
}

std::string FormatUsageCsv(const UsageRows& rows, const UsageCsvSelection& selection, const DateText& dates,
                           const CsvForm& form) {
    const char sep = SeparatorChar(form.Separator);
    std::string out = form.ByteOrderMark ? kUtf8ByteOrderMark : "";
    AppendCsvRecord(out, std::vector<std::string>(std::begin(kCsvHeaders), std::end(kCsvHeaders)), sep);
    auto writeRecord = [&](size_t r) {
        // A selected index may lie past the end of the list, and an empty line is no record; both
        // are passed over.
        if (r >= rows.Size() || rows.Line(r).empty()) return;
        std::optional<double> day = dates.Parse(rows.Field(r, kUsageDate));
        // With a period set, a record whose date cannot be read is left out; without one it is
        // written with its date text as it stands. Rounding down keeps a record with a time of day
        // on the period's last day.
        if (selection.Period && (!day || !selection.Period->Contains(std::floor(*day)))) return;
        std::vector<std::string> fields;
        fields.reserve(std::size(kCsvColumns));
        for (int column : kCsvColumns) {
            std::string_view value = rows.Field(r, column);
            if (column == kUsageDate && day) {
                fields.push_back(IsoDate(*day));
            } else if (column == kUsageTimeSpent) {
                std::optional<long long> hours = ParseHundredths(value);
                // Readable hours are rewritten in one form, so "7,5" becomes "7.50" in a comma
                // file. Others stay visible as text and are not dropped.
                fields.push_back(hours ? FormatHundredths(*hours, form.DecimalMark()) : CsvText(value));
            } else {
                fields.push_back(CsvText(value));
            }
        }
        AppendCsvRecord(out, fields, sep);
    };
    // AllRecords takes precedence, and Records is then not looked at.
    if (selection.AllRecords) {
        for (size_t r = 0; r < rows.Size(); ++r) writeRecord(r);
    } else {
        for (size_t r : selection.Records) writeRecord(r);
    }
    return out;
}

std::string FormatTotalsCsv(const UsageTotals& totals, TotalsGrouping grouping,
                            const std::optional<UsagePeriod>& period, const CsvForm& form) {
    const char sep = SeparatorChar(form.Separator);
    const char mark = form.DecimalMark();
    std::string out = form.ByteOrderMark ? kUtf8ByteOrderMark : "";
    std::vector<std::string> header = {GroupingHeader(grouping), "Chargeable hours", "Not chargeable hours",
                                       "Hours", "Records"};
    // One column a currency, so that each holds numbers a spreadsheet sums.
    std::vector<std::string> currencies;
    // Deletions can leave a currency with a sum of zero, which would give an empty column. The
    // groups are searched as well, since a currency may come to zero overall and still have
    // amounts in single groups.
    for (const auto& [currency, exact] : totals.Overall.Charged)
        if (exact != 0) currencies.push_back(currency);
    for (const TotalsRow& row : totals.Rows)
        for (const auto& [currency, exact] : row.Charged)
            if (exact != 0 && std::find(currencies.begin(), currencies.end(), currency) == currencies.end())
                currencies.push_back(currency);
    std::sort(currencies.begin(), currencies.end());
    for (const std::string& currency : currencies) header.push_back("Amount " + currency);
    if (period) {
        header.push_back("From");
        header.push_back("To");
    }
    AppendCsvRecord(out, header, sep);
    auto line = [&](const TotalsRow& row, const std::string& name) {
        std::vector<std::string> fields = {name, FormatHundredths(row.Chargeable, mark),
                                           FormatHundredths(row.NotChargeable, mark), FormatHundredths(row.Total(), mark),
                                           std::to_string(row.Records)};
        for (const std::string& currency : currencies) {
            auto it = row.Charged.find(currency);
            // A group without this currency gets a zero amount, so that the later columns stay
            // under their headers.
            fields.push_back(FormatAmount(it == row.Charged.end() ? 0 : it->second, mark));
        }
        if (period) {
            // The period is repeated on every line, the overall one included, to fill the two
            // columns added to the header.
            fields.push_back(IsoDate(period->From));
            fields.push_back(IsoDate(period->To));
        }
        AppendCsvRecord(out, fields, sep);
    };
    for (const TotalsRow& row : totals.Rows) line(row, CsvText(row.Group));
    line(totals.Overall, "Total");
    return out;
}

}  // namespace veldrin
