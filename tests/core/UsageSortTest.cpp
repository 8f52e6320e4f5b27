/*
 * Checks the sorting of usage rows by each list column, both against orders written by hand and
 * against a plain std::sort that uses the row comparison directly. Records are formatted into the
 * bytes of a usage file and assigned to the rows, and the sort returns row indices while the rows
 * stay where they are. The larger tests have no hand-written order: there the two ways of sorting
 * only have to agree, ties included.
 */
#include <gtest/gtest.h>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "timemgmt/UsageSort.h"

using namespace veldrin;

namespace {

// Just the fields that the hand-written cases vary; Fill gives the others fixed values.
struct Row {
    const char* project;
    const char* date;
    const char* time;
};

class UsageSortTest : public ::testing::Test {
protected:
    // Must stay declared before dates, which is built from it, since members are initialised in
    // order of declaration. The date pattern is adjusted here so that dates sees the finished one.
    RegionalSettings regional = [] {
        RegionalSettings r;
        r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
        return r;
    }();
    DateText dates{regional, 2026};
    UsageRows rows;

    void Fill(std::initializer_list<Row> list) {
        std::string bytes;
        for (const Row& r : list) {
            UsageRecord record;
            // Fields stand in file order, which is not the order of the list columns: the project
            // is the second field but column 0, and the time is the seventh but column 2.
            record.Fields = {"Client", r.project, "P", r.date, "user", "cat", r.time, "No", ""};
            bytes += FormatUsageLine(record) + "\r\n";
        }
        rows.Assign(bytes);
    }
    std::vector<std::string> Column(const std::vector<std::uint32_t>& order, UsageField field) {
        std::vector<std::string> out;
        for (std::uint32_t i : order) out.emplace_back(rows.Field(i, field));
        return out;
    }
    // The reference order. std::sort promises nothing about equal elements, so ties come out in
    // file order only if CompareUsageRows itself separates them.
    std::vector<std::uint32_t> BySlowCompare(int column) {
        std::vector<std::uint32_t> order(rows.Size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return CompareUsageRows(rows, a, b, column, dates);
        });
        return order;
    }
};

}  // namespace

TEST_F(UsageSortTest, DatesGoByTheCalendarAndUnreadableOnesLast) {
    // Compared as text, 12/31/24 would come after 01/15/26. The date of "f" has a month 13, so it
    // counts as unreadable like the blank one of "b".
    Fill({{"a", "02/01/25", ""}, {"b", "  /  /  ", ""}, {"c", "12/31/24", ""}, {"d", "01/15/26", ""},
          {"e", "12/31/24", ""}, {"f", "13/45/26", ""}, {"g", "01/02/25", ""}});
    std::vector<std::uint32_t> order = SortUsageRows(rows, kUsageDateColumn, dates);
    // Equal dates and unreadable ones keep file order.
    EXPECT_EQ(Column(order, kUsageProject), (std::vector<std::string>{"c", "e", "g", "a", "d", "b", "f"}));
    EXPECT_EQ(order, BySlowCompare(kUsageDateColumn));
}

TEST_F(UsageSortTest, TextColumnsFoldCaseAndCompareBytes) {
    // The long names are equal for 18 characters when case is ignored, so a decision on the first
    // few characters alone cannot order them.
    Fill({{"web", "", "10,00"}, {"Audit", "", " 9,00"}, {"WEB", "", "02,50"}, {"_misc", "", "10,00"},
          {"Web site long name", "", ""}, {"Web site long Name", "", ""}, {"audit", "", ""},
          {"Web site long name!", "", ""}, {"Web", "", ""}});
    std::vector<std::uint32_t> byProject = SortUsageRows(rows, 0, dates);
    // "_" lies above the upper-case letters the texts are folded to, so "_misc" goes last.
    EXPECT_EQ(Column(byProject, kUsageProject),
              (std::vector<std::string>{"Audit", "audit", "web", "WEB", "Web", "Web site long name",
                                        "Web site long Name", "Web site long name!", "_misc"}));
    EXPECT_EQ(byProject, BySlowCompare(0));

    // Times are sorted as text, not as numbers: empty ones first, then " 9,00", because a space
    // lies below "0".
    std::vector<std::uint32_t> byTime = SortUsageRows(rows, 2, dates);
    EXPECT_EQ(Column(byTime, kUsageTimeSpent),
              (std::vector<std::string>{"", "", "", "", "", " 9,00", "02,50", "10,00", "10,00"}));
    EXPECT_EQ(byTime, BySlowCompare(2));
}

TEST_F(UsageSortTest, TextOrder) {
    // "ABC" and "abc" are less in neither direction, which makes them equal. Bytes must compare as
    // unsigned: 0xc3 is 195 and lies above "Z" at 90, while as a signed char it would be negative
    // and come first.
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"abc", "ABD", true}, {"ABC", "abc", false}, {"abc", "ABC", false}, {"Z", "_", true},
        {"10,00", "9,00", true}, {"ab", "abc", true}, {"", "", false}, {"\xc3\xa6", "z", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UsageTextLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(UsageSortTest, EveryColumnAgreesWithTheComparison) {
    std::string bytes;
    // Enough rows for texts sharing long prefixes and many ties.
    for (int i = 0; i < 300; ++i) {
        UsageRecord r;
        // Gives 23 different numbers over 300 rows, so each one is shared by 13 or more rows.
        std::string n = std::to_string((i * 37) % 23);
        r.Fields = {"Client " + n,       (i % 3 ? "project " : "PROJECT ") + n,
                    n,                   "0" + std::to_string(1 + i % 9) + "/1" + std::to_string(i % 10) + "/2" + std::to_string(i % 7),
                    i % 2 ? "kari" : "Kari", "cat" + std::to_string(i % 4),
                    std::to_string(i % 12) + ",00", i % 2 ? "Yes" : "No", i % 5 ? "" : "note " + n};
        bytes += FormatUsageLine(r) + "\r\n";
    }
    rows.Assign(bytes);
    for (int column = 0; column < kUsageColumnCount; ++column)
        EXPECT_EQ(SortUsageRows(rows, column, dates), BySlowCompare(column)) << "column " << column;
}

TEST_F(UsageSortTest, FilesTooVariedToGroupSortTheSame) {
    // More distinct projects than the rows number as they are read, and dates spread over
    // every day the short date form can tell apart.
    std::string bytes;
    for (int i = 0; i < 70000; ++i) {
        UsageRecord r;
        // 7919 and 70001 have no common factor, so the 70000 rows get 70000 different day offsets
        // in scattered order.
        const int day = (i * 7919) % 70001;
        // There are 69997 different projects; only the last three rows repeat earlier ones. Every
        // 500th row has an unreadable date, 140 in all.
        r.Fields = {"c", "p" + std::to_string((i * 31) % 69997), "1",
                    i % 500 == 0 ? "no date" : dates.Format(*EncodeDate(1900, 1, 1) + day), "u", "t", "1", "No", ""};
        bytes += FormatUsageLine(r) + "\n";
    }
    rows.Assign(bytes);
    // Without this the test could pass and prove nothing: it has to be certain that the project
    // texts could not be numbered, so that the sort must manage without.
    ASSERT_FALSE(rows.NumberTexts(kUsageProject));
    EXPECT_EQ(SortUsageRows(rows, kUsageDateColumn, dates), BySlowCompare(kUsageDateColumn));
    EXPECT_EQ(SortUsageRows(rows, 0, dates), BySlowCompare(0));
}
