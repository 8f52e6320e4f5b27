/*
 * Checks the CSV text made from usage records and totals, for both separators. The record tests
 * load semicolon-separated bytes into UsageRows with Assign, choose rows with a UsageCsvSelection
 * and format them through a DateText built on the regional settings. ExpectReadsBackAs hands the
 * result to a Python script, so an independent CSV reader judges it. Where exact bytes matter, as
 * with quoting, the byte-order mark and the apostrophe guard, strings are compared directly. No
 * test changes state that another one uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "reports/UsageCsv.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::JsonString;
using veldrin::test::RunTool;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The short date pattern goes through AdjustDatePattern before a DateText is built on it. The
// tests rely on month-first dates: 12/01/26 has to come out as 2026-12-01, not as the 12th of
// January.
RegionalSettings Regional() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

using Table = std::vector<std::vector<std::string>>;

// Builds an array of arrays by hand, with a comma before each element but the first:
// {{"a","b"},{"c"}} becomes [["a","b"],["c"]], and an empty table becomes []. Escaping of the cell
// texts is left to JsonString.
std::string Json(const Table& table) {
    std::string out = "[";
    for (size_t i = 0; i < table.size(); ++i) {
        out += i ? ",[" : "[";
        for (size_t k = 0; k < table[i].size(); ++k) out += (k ? "," : "") + JsonString(table[i][k]);
        out += "]";
    }
    return out + "]";
}

// Python's csv module reads the file as a spreadsheet import would and compares.
void ExpectReadsBackAs(const std::string& csv, const Table& expected, char separator) {
    TempDir dir;
    WriteFile(dir.File("out.csv"), csv);
    WriteFile(dir.File("expected.json"), Json(expected));
    // The separator is passed on as a one-character argument, so the script splits by the dialect
    // under test and does not have to detect it. A zero exit code counts as a match; the script's
    // output is shown otherwise.
    auto run = RunTool(VELDRIN_SYSTEM_PYTHON, {std::string(VELDRIN_TEST_SCRIPTS) + "/check_csv.py", dir.File("out.csv"),
                                               dir.File("expected.json"), std::string(1, separator)});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
}

// Fields that need quoting in either dialect, a Windows-1252 comment of an older copy,
// and a record whose date and time do not read.
const char* kFile =
    "\"Acme, Inc.\";\"Web site\";P-1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"plain\"\r\n"
    "\"Birk\";\"Archive\";P-2;02/29/24;\"ola\";\"Meetings\";\"10,05\";\"No\";\"caf\xe9 with \xabquotes\xbb\"\r\n"
    "\"Birk\";\"Archive\";P-2;  /  /  ;\"ola\";\"Meetings\";\"  ,  \";\"No\";\"\"\r\n"
    "\"Ny\xc3\xb8sk\";\"Plan\";P-3;12/24/26;\"per\";\"Design\";\"00,05\";\"Yes\";\"\"\r\n";

// The export has its own column order: the file stores client before project and the date fourth,
// while here the project comes first and the date fifth. Expected rows must follow this order.
const std::vector<std::string> kHeader = {"Project",    "Client",    "Hours",   "User",      "Date",
                                          "Project ID", "Time cat.", "Comment", "Chargeable"};

}  // namespace

TEST(UsageCsvTest, AllRowsReadBackInBothDialects) {
    UsageRows rows;
    rows.Assign(kFile);
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    // Hours lose their padding and take a decimal point: " 7,50" becomes 7.50 and "00,05" becomes
    // 0.05. The single bytes E9, AB and BB of the older comment come out as UTF-8, while the name
    // that already is UTF-8 stays as it was. The date and hours that do not read are passed
    // through unchanged, so the record is still exported.
    Table expected = {
        kHeader,
        {"Web site", "Acme, Inc.", "7.50", "kari", "2026-12-01", "P-1", "Design", "plain", "Yes"},
        {"Archive", "Birk", "10.05", "ola", "2024-02-29", "P-2", "Meetings", "caf\u00e9 with \u00abquotes\u00bb", "No"},
        {"Archive", "Birk", "  ,  ", "ola", "  /  /  ", "P-2", "Meetings", "", "No"},
        {"Plan", "Ny\u00f8sk", "0.05", "per", "2026-12-24", "P-3", "Design", "", "Yes"},
    };
    UsageCsvSelection all;
    all.AllRecords = true;
    for (CsvSeparator s : {CsvSeparator::Comma, CsvSeparator::Semicolon}) {
        SCOPED_TRACE(SeparatorChar(s));
        std::string csv = FormatUsageCsv(rows, all, dates, s);
        EXPECT_EQ(csv.substr(0, 8), "Project" + std::string(1, SeparatorChar(s)));
        // The semicolon variant is for a decimal comma: its hours are "7,50".
        Table want = expected;
        // Starting at row 1 skips the header. The blank hours hold no point, so find would return
        // npos and replace would throw; they are the same in both dialects.
        if (s == CsvSeparator::Semicolon)
            for (size_t r = 1; r < want.size(); ++r)
                if (want[r][2] != "  ,  ") want[r][2].replace(want[r][2].find('.'), 1, ",");
        ExpectReadsBackAs(csv, want, SeparatorChar(s));
    }
    // Only the field that holds the separator is quoted.
    std::string comma = FormatUsageCsv(rows, all, dates, CsvSeparator::Comma);
    EXPECT_NE(comma.find("Web site,\"Acme, Inc.\",7.50,"), std::string::npos) << comma;
    std::string semi = FormatUsageCsv(rows, all, dates, CsvSeparator::Semicolon);
    // With semicolons, the comma in the name and the one in the hours are ordinary characters, so
    // neither field gets quotes.
    EXPECT_NE(semi.find("Web site;Acme, Inc.;7,50;"), std::string::npos) << semi;
}

TEST(UsageCsvTest, ByteOrderMarkOnlyWhenAsked) {
    UsageRows rows;
    rows.Assign(kFile);
    const RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageCsvSelection all;
    all.AllRecords = true;
    UsageTotals totals;
    // Hours are counted in hundredths: 150 chargeable, 0 not chargeable, 1 record. They print as
    // 1.50, 0.00, their sum 1.50, and 1.
    totals.Overall = {"", 150, 0, 1};
    for (const CsvSeparator separator : {CsvSeparator::Comma, CsvSeparator::Semicolon}) {
        // The second argument of CsvForm switches the mark on. Both forms are otherwise equal, so
        // a difference after the first three bytes would be a defect in the formatting.
        const CsvForm without(separator, false), with(separator, true);
        const std::string plain[] = {FormatUsageCsv(rows, all, dates, without),
                                     FormatTotalsCsv(totals, TotalsGrouping::Client, {}, without)};
        const std::string marked[] = {FormatUsageCsv(rows, all, dates, with),
                                      FormatTotalsCsv(totals, TotalsGrouping::Client, {}, with)};
        for (int k = 0; k < 2; ++k) {
            EXPECT_NE(plain[k].substr(0, 3), "\xEF\xBB\xBF");
            // Exactly one mark, and then the same file.
            EXPECT_EQ(marked[k], "\xEF\xBB\xBF" + plain[k]);
        }
    }
    // A spreadsheet that honours the mark reads the same rows as without it.
    TempDir dir;
    // The utf-8-sig codec drops one leading mark; a second one would stay in the first cell, which
    // would then differ from "Client". With no group rows in the totals, the Total line directly
    // follows the header as r[1].
    WriteFile(dir.File("out.csv"), FormatTotalsCsv(totals, TotalsGrouping::Client, {}, CsvForm(CsvSeparator::Comma, true)));
    auto run = RunTool(VELDRIN_SYSTEM_PYTHON,
                       {"-c", "import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')));"
                              "sys.exit(0 if r[0][0]=='Client' and r[1]==['Total','1.50','0.00','1.50','1'] else 1)",
                        dir.File("out.csv")});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
}

TEST(UsageCsvTest, SelectedRowsInListOrderAndAPeriod) {
    UsageRows rows;
    rows.Assign(kFile);
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageCsvSelection selected;
    // These are zero-based row indexes, and their order is the order of the output: row 3 (P-3)
    // comes before row 0 (P-1), although the file has them the other way round.
    selected.Records = {3, 0};
    ExpectReadsBackAs(FormatUsageCsv(rows, selected, dates, CsvSeparator::Comma),
                      {kHeader,
                       {"Plan", "Ny\u00f8sk", "0.05", "per", "2026-12-24", "P-3", "Design", "", "Yes"},
                       {"Web site", "Acme, Inc.", "7.50", "kari", "2026-12-01", "P-1", "Design", "plain", "Yes"}},
                      ',');

    UsageCsvSelection december;
    december.AllRecords = true;
    // The first day belongs to the period, as the record of 1 December is kept. The record of
    // February 2024 falls outside it, and the one whose date does not read is left out too, even
    // though AllRecords is set.
    december.Period = UsagePeriod{*EncodeDate(2026, 12, 1), *EncodeDate(2026, 12, 31)};
    std::string csv = FormatUsageCsv(rows, december, dates, CsvSeparator::Comma);
    ExpectReadsBackAs(csv,
                      {kHeader,
                       {"Web site", "Acme, Inc.", "7.50", "kari", "2026-12-01", "P-1", "Design", "plain", "Yes"},
                       {"Plan", "Ny\u00f8sk", "0.05", "per", "2026-12-24", "P-3", "Design", "", "Yes"}},
                      ',');
}

TEST(UsageCsvTest, FieldsThatNeedQuoting) {
    struct Case {
        const char* Text;
        const char* Comma;
        const char* Semicolon;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"a;b", "a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
        {"", "", ""},
    };
    // AppendCsvField adds just the field, without a separator. A quote or a line break forces
    // quoting in both dialects, inner quotes are doubled, and an empty text stays empty instead of
    // becoming a pair of quotes.
    for (const Case& c : cases) {
        std::string comma, semi;
        AppendCsvField(comma, c.Text, ',');
        AppendCsvField(semi, c.Text, ';');
        EXPECT_EQ(comma, c.Comma);
        EXPECT_EQ(semi, c.Semicolon);
    }
    Table expected = {{"x", "two\r\nlines", "say \"hi\""}, {"", "a,b", "end"}};
    std::string csv;
    // Nothing is added between the records here, so AppendCsvRecord has to end each one itself.
    // The line break inside the first record must not be taken for such an end.
    for (const auto& row : expected) AppendCsvRecord(csv, row, ',');
    ExpectReadsBackAs(csv, expected, ',');
}

TEST(UsageCsvTest, TextsThatASpreadsheetWouldRunStayText) {
    // Any member of the team can write a comment that another member's spreadsheet would
    // otherwise evaluate.
    UsageRows rows;
    // Client, project, user and comment begin with characters that start a formula. The project ID
    // -1 is a plain signed number and must come through without an apostrophe.
    rows.Assign("\"=HYPERLINK(1)\";\"+Web\";-1;12/01/26;\"@kari\";\"Design\";\"07,50\";\"Yes\";\"-2+3\"\r\n");
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageCsvSelection all;
    all.AllRecords = true;
    ExpectReadsBackAs(FormatUsageCsv(rows, all, dates, CsvSeparator::Comma),
                      {kHeader, {"'+Web", "'=HYPERLINK(1)", "7.50", "'@kari", "2026-12-01", "-1", "Design", "'-2+3", "Yes"}},
                      ',');
    // Only what a spreadsheet would evaluate is guarded; a signed number reads as itself.
    struct Case {
        const char* Text;
        // True where an apostrophe is expected. Leading blanks, tabs and line breaks do not hide a
        // formula, so "\t=1+1" is guarded while "\tx" is not. After a sign the whole rest decides:
        // "-1.5", "-50%" and "-7 " count as numbers, "-1.2.3" and "+A1" do not, and a lone "-" is
        // left alone.
        bool Guarded;
    } cases[] = {
        {"plain = fine", false}, {"", false},          {"-7", false},         {"+3", false},
        {"-1.5", false},         {"-1,5", false},      {"+2e3", false},       {"-50%", false},
        {"-", false},            {"- note", true},    {"\tx", false},        {"=1+1", true},
        {"@SUM(A1)", true},      {"-2+3", true},       {"+A1", true},         {"-1.2.3", true},
        {"\t=1+1", true},        {"\r\n-x", true},     {"  =cmd|' /C calc'!A0", true}, {"-7 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The apostrophe goes in front of the entire text, before any leading blanks, and nothing
        // else in the text changes.
        EXPECT_EQ(CsvText(c.Text), c.Guarded ? "'" + std::string(c.Text) : std::string(c.Text));
    }
}

TEST(UsageCsvTest, TotalsWithTheirPeriod) {
    UsageTotals totals;
    // After the name come chargeable hundredths, other hundredths and the record count. 750 and
    // 125 print as 7,50 and 1,25 with 8,75 as their sum; 5 must keep its leading zeros as 0,05.
    totals.Rows = {{"Acme, Inc.", 750, 125, 2}, {"Birk", 5, 0, 1}};
    // The overall entry has an empty name; the export labels it Total.
    totals.Overall = {"", 755, 125, 3};
    UsagePeriod p{*EncodeDate(2026, 12, 1), *EncodeDate(2026, 12, 31)};
    ExpectReadsBackAs(FormatTotalsCsv(totals, TotalsGrouping::Client, p, CsvSeparator::Semicolon),
                      {{"Client", "Chargeable hours", "Not chargeable hours", "Hours", "Records", "From", "To"},
                       {"Acme, Inc.", "7,50", "1,25", "8,75", "2", "2026-12-01", "2026-12-31"},
                       {"Birk", "0,05", "0,00", "0,05", "1", "2026-12-01", "2026-12-31"},
                       {"Total", "7,55", "1,25", "8,80", "3", "2026-12-01", "2026-12-31"}},
                      ';');
    // An empty period removes the From and To columns altogether, header included, instead of
    // leaving them blank.
    ExpectReadsBackAs(FormatTotalsCsv(totals, TotalsGrouping::Client, {}, CsvSeparator::Comma),
                      {{"Client", "Chargeable hours", "Not chargeable hours", "Hours", "Records"},
                       {"Acme, Inc.", "7.50", "1.25", "8.75", "2"},
                       {"Birk", "0.05", "0.00", "0.05", "1"},
                       {"Total", "7.55", "1.25", "8.80", "3"}},
                      ',');
}
