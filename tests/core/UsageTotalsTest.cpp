/*
 * Checks how hours are read and summed per group, with and without a period, and how kept sums
 * follow a list that changes. Amounts are whole hundredths of an hour throughout, so totals are
 * compared exactly. A small file with known sums serves most tests. The kept sums are instead held
 * against a fresh SumUsage of the same list after each step, and the return values tell whether
 * they were carried on or summed anew.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "reports/UsageTotals.h"

using namespace veldrin;

namespace {

// The en-US settings put the month first, so 12/01/26 is 1 December.
RegionalSettings Regional() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// Takes real dates only, as the optional from EncodeDate is dereferenced unchecked.
double Day(int y, int m, int d) { return *EncodeDate(y, m, d); }

// Ten records of three users on two clients, worked out by hand below.
const char* kFile =
    "\"Acme\";\"Web site\";P-1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"\"\r\n"
    "\"Acme\";\"Web site\";P-1;12/02/26;\"ola\";\"Design\";\"01,25\";\"No\";\"\"\r\n"
    "\"Acme\";\"web site\";P-1;12/03/26;\"kari\";\"Meetings\";\"00,05\";\"Yes\";\"\"\r\n"
    "\"Birk\";\"Archive\";P-2;12/14/26;\"kari\";\"Meetings\";\"10,00\";\"No\";\"\"\r\n"
    "\"Birk\";\"Archive\";P-2;12/15/26;\"per\";\"Design\";\" 0,10\";\"Yes\";\"\"\r\n"
    "\"Birk\";\"Archive\";P-2;12/20/26;\"per\";\"Design\";\"02,20\";\"Yes\";\"\"\r\n"
    "\r\n"
    "\"Acme\";\"Web site\";P-1;11/30/26;\"ola\";\"Design\";\"03,33\";\"Yes\";\"\"\r\n"
    "\"Acme\";\"Web site\";P-1;  /  /  ;\"ola\";\"Design\";\"01,00\";\"Yes\";\"\"\r\n"
    "\"Acme\";\"Web site\";P-1;12/21/26;\"ola\";\"Design\";\"  ,  \";\"Yes\";\"\"\r\n";

UsageRows Rows() {
    UsageRows rows;
    rows.Assign(kFile);
    return rows;
}

// Amounts are in hundredths of an hour, and Records counts only records whose time could be read.
struct Expected {
    std::string Group;
    long long Chargeable, NotChargeable;
    int Records;
};

void ExpectTotals(const UsageTotals& t, const std::vector<Expected>& rows, long long chargeable,
                  long long notChargeable) {
    // Stops this helper before the loop could index past the shorter list.
    ASSERT_EQ(t.Rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Group);
        EXPECT_EQ(t.Rows[i].Group, rows[i].Group);
        EXPECT_EQ(t.Rows[i].Chargeable, rows[i].Chargeable);
        EXPECT_EQ(t.Rows[i].NotChargeable, rows[i].NotChargeable);
        EXPECT_EQ(t.Rows[i].Records, rows[i].Records);
    }
    EXPECT_EQ(t.Overall.Chargeable, chargeable);
    EXPECT_EQ(t.Overall.NotChargeable, notChargeable);
}

}  // namespace

// Comma and point both separate decimals, and a single decimal means tenths, so "7.5" is 750.
// Leading blanks are accepted, but a blank inside the number, a third decimal, a sign or trailing
// text makes the whole value unreadable.
TEST(UsageTotalsTest, HoursReadAsHundredths) {
    struct Case {
        const char* Text;
        std::optional<long long> Hundredths;
    } cases[] = {
        {"07,50", 750}, {" 7,50", 750}, {"00,05", 5}, {"99,99", 9999}, {"7.5", 750}, {"12", 1200},
        {"  ,  ", std::nullopt}, {"", std::nullopt}, {"7,5x", std::nullopt}, {"1,234", std::nullopt},
        {"-1,00", std::nullopt}, {" 7, 5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHundredths(c.Text), c.Hundredths) << '"' << c.Text << '"';
    EXPECT_EQ(FormatHundredths(750), "7.50");
    EXPECT_EQ(FormatHundredths(5), "0.05");
    EXPECT_EQ(FormatHundredths(123456, ','), "1234,56");
    // Negative amounts can be written although ParseHundredths refuses to read them.
    EXPECT_EQ(FormatHundredths(-125), "-1.25");
}

TEST(UsageTotalsTest, AllRecordsByEachGrouping) {
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageRows rows = Rows();
    // Chargeable: 750 + 5 + 10 + 220 + 333 + 100 = 1418; not: 125 + 1000 = 1125. The empty
    // line is no record; the blank time counts nowhere.
    UsageTotals byProject = SumUsage(rows, dates, std::nullopt, TotalsGrouping::TimeProject);
    // Groups keep case apart, unlike the sorting of the list: "web site" has its own row with the
    // single 00,05. "Web site" gets 750 + 333 + 100 = 1183 from its chargeable records.
    ExpectTotals(byProject,
                 {{"Archive", 230, 1000, 3}, {"Web site", 1183, 125, 4}, {"web site", 5, 0, 1}}, 1418, 1125);
    EXPECT_EQ(byProject.BadTime, 1);
    // One record has a blank date, but with no period its date is not needed, so it is summed and
    // not reported as bad.
    EXPECT_EQ(byProject.BadDate, 0);

    ExpectTotals(SumUsage(rows, dates, std::nullopt, TotalsGrouping::Client),
                 {{"Acme", 1188, 125, 5}, {"Birk", 230, 1000, 3}}, 1418, 1125);
    ExpectTotals(SumUsage(rows, dates, std::nullopt, TotalsGrouping::TimeCategory),
                 {{"Design", 1413, 125, 6}, {"Meetings", 5, 1000, 2}}, 1418, 1125);
    ExpectTotals(SumUsage(rows, dates, std::nullopt, TotalsGrouping::User),
                 {{"kari", 755, 1000, 3}, {"ola", 433, 125, 3}, {"per", 230, 0, 2}}, 1418, 1125);
}

TEST(UsageTotalsTest, APeriodTakesItsDaysOnly) {
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageRows rows = Rows();
    // 1 to 15 December: 750, 125 (No), 5, 1000 (No), 10; not 11/30, not 12/20; the record
    // without a date cannot be placed in any period.
    UsageTotals t = SumUsage(rows, dates, UsagePeriod{Day(2026, 12, 1), Day(2026, 12, 15)}, TotalsGrouping::User);
    // Both end days belong to the period: the 7,50 of 1 December and the 0,10 of 15 December are
    // counted. ola keeps only the 01,25, since the 03,33 is from November and the 01,00 has no
    // date.
    ExpectTotals(t, {{"kari", 755, 1000, 3}, {"ola", 0, 125, 1}, {"per", 10, 0, 1}}, 765, 1125);
    EXPECT_EQ(t.BadDate, 1);
    // 765 chargeable and 1125 not chargeable make 1890 hundredths.
    EXPECT_EQ(FormatHundredths(t.Overall.Total()), "18.90");
}

TEST(UsageTotalsTest, PresetPeriods) {
    // Monday 21 December 2026: its week runs from Sunday the 20th.
    const double monday = Day(2026, 12, 21) + 0.6;
    // The cases include both edge days of a week, a Sunday and a Saturday, a last month that lies
    // in the previous year, and 31 March, whose previous month has no 31st.
    struct Case {
        PeriodPreset Preset;
        double Today;
        UsagePeriod Want;
    } cases[] = {
        {PeriodPreset::ThisWeek, monday, {Day(2026, 12, 20), Day(2026, 12, 26)}},
        {PeriodPreset::LastWeek, monday, {Day(2026, 12, 13), Day(2026, 12, 19)}},
        {PeriodPreset::ThisWeek, Day(2026, 12, 20), {Day(2026, 12, 20), Day(2026, 12, 26)}},
        {PeriodPreset::ThisWeek, Day(2026, 12, 26), {Day(2026, 12, 20), Day(2026, 12, 26)}},
        {PeriodPreset::ThisMonth, monday, {Day(2026, 12, 1), Day(2026, 12, 31)}},
        {PeriodPreset::LastMonth, monday, {Day(2026, 11, 1), Day(2026, 11, 30)}},
        {PeriodPreset::LastMonth, Day(2027, 1, 5), {Day(2026, 12, 1), Day(2026, 12, 31)}},
        {PeriodPreset::LastMonth, Day(2024, 3, 31), {Day(2024, 2, 1), Day(2024, 2, 29)}},
    };
    // Compared exactly, so the time of day in Today, the 0.6 of the Monday, must be gone from both
    // ends of the period.
    for (const Case& c : cases) {
        UsagePeriod p = PresetPeriod(c.Preset, c.Today);
        EXPECT_EQ(p.From, c.Want.From) << static_cast<int>(c.Preset) << " " << c.Today;
        EXPECT_EQ(p.To, c.Want.To) << static_cast<int>(c.Preset) << " " << c.Today;
    }
}

TEST(UsageTotalsTest, ManySmallAmountsAddUpExactly) {
    // A tenth of an hour a thousand times is a hundred hours, not 99.99999.
    std::string file;
    // Each record adds 10, so the sum is exactly 10000 hundredths.
    for (int i = 0; i < 1000; ++i) file += "\"C\";\"P\";1;12/01/26;\"u\";\"t\";\"00,10\";\"Yes\";\"\"\r\n";
    UsageRows rows;
    rows.Assign(file);
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    UsageTotals t = SumUsage(rows, dates, std::nullopt, TotalsGrouping::Client);
    EXPECT_EQ(FormatHundredths(t.Overall.Total()), "100.00");
}

namespace {

// Also compares the record count and the numbers of unreadable times and dates, as kept sums could
// get these wrong while the hours still agree.
void ExpectSame(const UsageTotals& got, const UsageTotals& want) {
    ASSERT_EQ(got.Rows.size(), want.Rows.size());
    for (size_t i = 0; i < want.Rows.size(); ++i) {
        SCOPED_TRACE(want.Rows[i].Group);
        EXPECT_EQ(got.Rows[i].Group, want.Rows[i].Group);
        EXPECT_EQ(got.Rows[i].Chargeable, want.Rows[i].Chargeable);
        EXPECT_EQ(got.Rows[i].NotChargeable, want.Rows[i].NotChargeable);
        EXPECT_EQ(got.Rows[i].Records, want.Rows[i].Records);
    }
    EXPECT_EQ(got.Overall.Chargeable, want.Overall.Chargeable);
    EXPECT_EQ(got.Overall.NotChargeable, want.Overall.NotChargeable);
    EXPECT_EQ(got.Overall.Records, want.Overall.Records);
    EXPECT_EQ(got.BadTime, want.BadTime);
    EXPECT_EQ(got.BadDate, want.BadDate);
}

}  // namespace

// Kept sums follow the list from what changed, and come out as a new sum of the list would,
// with and without a period.
TEST(UsageTotalsTest, KeptSumsFollowAddedAndDeletedRecords) {
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    // Both records fall inside the period used below. The second has an unreadable time, so the
    // count of bad times has to follow the added lines too.
    const std::string more = "\"Cole\";\"Barn\";3;12/05/26;\"per\";\"Design\";\"01,00\";\"No\";\"\"\r\n"
                             "\"Acme\";\"Web site\";P-1;12/06/26;\"kari\";\"Design\";\"x\";\"Yes\";\"\"\r\n";
    for (const std::optional<UsagePeriod>& period :
         {std::optional<UsagePeriod>{}, std::optional<UsagePeriod>{UsagePeriod{Day(2026, 12, 1), Day(2026, 12, 15)}}}) {
        SCOPED_TRACE(period ? "period" : "all dates");
        RunningUsageTotals sums(dates, period, TotalsGrouping::TimeProject);
        UsageRows rows = Rows();
        // False means that everything was summed from the start, which the first update cannot
        // avoid; true means that the earlier sums were carried on.
        EXPECT_FALSE(sums.Update(rows));

        // Begins with exactly the bytes already counted, which is what allows the update to add
        // the new end alone.
        UsageRows longer;
        longer.Assign(std::string(kFile) + more);
        EXPECT_TRUE(sums.Update(longer));  // only the two records at the end are added
        ExpectSame(sums.Totals(), SumUsage(longer, dates, period, TotalsGrouping::TimeProject));

        // Lines 2 and 4 ("Web site" of ola, "Archive" of kari) and the new Barn: the only
        // Barn record goes, and its group with it.
        sums.Remove(longer, {1, 3, 10});
        // Removal takes two steps. Remove gets the old list, where the records can still be read,
        // and Removed then gets the list without them.
        UsageRows left;
        std::string kept;
        // The empty line takes a row index as well: the first file fills rows 0 to 9, so Barn is
        // row 10. The empty line is copied to the kept text like the others.
        for (size_t r = 0; r < longer.Size(); ++r)
            if (r != 1 && r != 3 && r != 10) kept += std::string(longer.Line(r)) + "\r\n";
        left.Assign(kept);
        EXPECT_TRUE(sums.Removed(left));
        ExpectSame(sums.Totals(), SumUsage(left, dates, period, TotalsGrouping::TimeProject));
        // A group left without records must disappear, not stay behind with zero hours.
        for (const TotalsRow& row : sums.Totals().Rows) EXPECT_NE(row.Group, "Barn");
        EXPECT_TRUE(sums.Update(left));  // nothing new

        // A change inside the counted bytes, even of the same length, is summed anew.
        std::string edited = kept;
        // Turns the first record's 7,50 into 8,50. Five characters replace five, so the length
        // alone cannot reveal the change.
        edited.replace(edited.find("07,50") != std::string::npos ? edited.find("07,50") : edited.find(" 7,50"), 5, "08,50");
        UsageRows changed;
        changed.Assign(edited);
        EXPECT_FALSE(sums.Update(changed));
        ExpectSame(sums.Totals(), SumUsage(changed, dates, period, TotalsGrouping::TimeProject));
    }
}

// Taking records off sums of other rows would be wrong: the next update sums anew instead.
TEST(UsageTotalsTest, RemovalFromSumsOfOtherRowsIsForgotten) {
    RegionalSettings regional = Regional();
    DateText dates(regional, 2026);
    RunningUsageTotals sums(dates, std::nullopt, TotalsGrouping::User);
    UsageRows rows = Rows();
    // The kept sums now belong to the full file.
    sums.Update(rows);
    UsageRows other;
    other.Assign("\"Acme\";\"Web site\";P-1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"\"\r\n");
    // This record equals the first one counted, so its contents alone would not give away that it
    // comes from another list.
    sums.Remove(other, {0});
    UsageRows none;
    none.Assign("");
    // The refused removal also drops the kept sums, so the update that follows returns false and
    // sums the empty list from nothing.
    EXPECT_FALSE(sums.Removed(none));
    EXPECT_FALSE(sums.Update(none));
    EXPECT_EQ(sums.Totals().Overall.Records, 0);
    EXPECT_TRUE(sums.Totals().Rows.empty());
}
