#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plan/DateText.h"
#include "plan/DayNumber.h"

using namespace veldrin;

namespace {

RegionalSettings Adjusted(RegionalSettings r) {
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

RegionalSettings Dashed() {
    RegionalSettings r;
    r.ShortDateFormat = "dd-MM-yyyy";
    r.DateSeparator = "-";
    return r;
}

double Day(int y, int m, int d) { return *EncodeDate(y, m, d); }

}  // namespace

TEST(DatePattern, OnlyTheMonthDayYearDefaultIsWidened) {
    EXPECT_EQ(AdjustDatePattern("m/d/yy"), "mm/dd/YY");
    EXPECT_EQ(AdjustDatePattern("M/d/yy"), "mm/dd/YY");
    EXPECT_EQ(AdjustDatePattern("M/D/YY"), "mm/dd/YY");
    EXPECT_EQ(AdjustDatePattern("M/d/yyyy"), "M/d/yyyy");
    EXPECT_EQ(AdjustDatePattern("dd.mm.yyyy"), "dd.mm.yyyy");
}

TEST(DateFormat, WritesWithThePatternAndTheSeparator) {
    RegionalSettings us = Adjusted(RegionalSettings::EnUs());
    EXPECT_EQ(FormatDateTime(us.ShortDateFormat, 35430, us), "12/31/96");
    EXPECT_EQ(FormatDateTime(us.ShortDateFormat, Day(1997, 3, 3), us), "03/03/97");
    RegionalSettings dashed = Dashed();
    EXPECT_EQ(FormatDateTime(dashed.ShortDateFormat, 35430, dashed), "31-12-1996");
    // "/" in a pattern is the separator of the settings, not a slash.
    RegionalSettings dotted = us;
    dotted.DateSeparator = ".";
    EXPECT_EQ(FormatDateTime("d/m/yyyy", Day(2024, 7, 4), dotted), "4.7.2024");
}

TEST(DateFormat, NamedFormsUseTheRegionalNames) {
    RegionalSettings r = Adjusted(RegionalSettings::EnUs());
    double d = Day(2026, 12, 21) + *EncodeTime(14, 5, 9);
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"ddddd", "12/21/26"},
        {"dddddd", "Monday, December 21, 2026"},
        {"mmmm", "December"},
        {"mmm", "Dec"},
        {"ddd dddd", "Mon Monday"},
        {"t", "2:05 PM"},
        {"tt", "2:05:09 PM"},
        {"hh:nn", "14:05"},
        {"h:mm", "14:05"},  // m right after an hour is the minute; no am/pm, so 24 hours
        {"HH:mm:ss", "14:05:09"},
        {"c", "12/21/26 2:05:09 PM"},
        {"'at' h am/pm", "at 2 pm"},
        {"yyyy 'y' d", "2026 y 21"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, d, r), c.expected) << c.pattern;
    // The date-and-time form leaves the time out at exactly midnight.
    EXPECT_EQ(FormatDateTime("c", Day(2026, 12, 21), r), "12/21/26");
    RegionalSettings h24 = r;
    h24.LongTimeFormat = "hh:nn:ss";
    EXPECT_EQ(FormatDateTime("tt", d, h24), "14:05:09");
    EXPECT_EQ(FormatDateTime("h ampm", Day(2026, 1, 1), r), "12 AM");
}

TEST(DateFormat, SelfReferringPatternsStop) {
    RegionalSettings r;
    r.ShortDateFormat = "ddddd";
    r.LongDateFormat = "dddddd";
    // Names that only name each other stand for nothing; the blanks between them stay.
    EXPECT_EQ(FormatDateTime("dddddd ddddd c", 35430, r), "  ");
}

// A long time form that names the date and time again ("c") used to nest without end at
// the first value with a time of day, until the stack ran out.
TEST(DateFormat, LongTimeFormNamingTheDateAndTimeStops) {
    RegionalSettings r;
    r.LongTimeFormat = "c";
    std::string text = FormatDateTime("c", 35430.5, r);
    EXPECT_EQ(text.rfind(FormatDateTime(r.ShortDateFormat, 35430.5, r) + " ", 0), 0u) << text;
}

// Forms made of nothing but "c" each name the whole date and time again: the text they
// give stays small instead of growing by a power at every level.
TEST(DateFormat, FormsMadeOfManyDateAndTimesStaySmall) {
    RegionalSettings r;
    r.ShortDateFormat = std::string(16, 'c');
    r.LongTimeFormat = std::string(16, 'c');
    std::string text = FormatDateTime(std::string(16, 'c'), 35430.5, r);
    EXPECT_LT(text.size(), 200000u);
}

TEST(DateParse, MonthDayYearRules) {
    RegionalSettings us = Adjusted(RegionalSettings::EnUs());
    struct Case {
        const char* text;
        int currentYear;
        std::optional<double> expected;
    } cases[] = {
        {"12/31/96", 1996, Day(1996, 12, 31)},
        {"12/31/96", 2024, Day(2096, 12, 31)},  // the current century, not a window
        {"12/31/1996", 2024, Day(1996, 12, 31)},
        {"12/31", 2026, Day(2026, 12, 31)},
        {"1/2/03", 2026, Day(2003, 1, 2)},
        {" 1/ 2/ 03", 2026, Day(2003, 1, 2)},
        {"12/31/96/", 2024, Day(2096, 12, 31)},
        {"12/31/96/   ", 2024, Day(2096, 12, 31)},
        {"12/31/96  ", 2024, Day(2096, 12, 31)},
        {"12/31/", 2026, Day(2026, 12, 31)},
        {"02/29/97", 2024, std::nullopt},
        {"02/29/96", 2024, Day(2096, 2, 29)},
        {"13/01/96", 2024, std::nullopt},
        {"00/10/96", 2024, std::nullopt},
        {"12/31/96x", 2024, std::nullopt},
        {"12-31-96", 2024, std::nullopt},
        {"12/31/19960", 2024, std::nullopt},  // five digits
        {"12", 2024, std::nullopt},
        {"", 2024, std::nullopt},
        {"  /  /  ", 2024, std::nullopt},
        {"12//96", 2024, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text, us, c.currentYear), c.expected) << c.text;
    EXPECT_EQ(ParseDate("02/29/96", us, 1996), Day(1996, 2, 29));
}

TEST(DateParse, FieldOrderComesFromTheFirstLetter) {
    RegionalSettings dmy = Dashed();
    EXPECT_EQ(ParseDate("31-12-1996", dmy, 2024), Day(1996, 12, 31));
    EXPECT_EQ(ParseDate("31-12", dmy, 2024), Day(2024, 12, 31));
    RegionalSettings ymd;
    ymd.ShortDateFormat = "yyyy/MM/dd";
    EXPECT_EQ(ParseDate("1996/12/31", ymd, 2024), Day(1996, 12, 31));
    // Two numbers under year-month-day count as month-day.
    EXPECT_EQ(ParseDate("12/31", ymd, 2024), Day(2024, 12, 31));
    RegionalSettings none;
    none.ShortDateFormat = "/";
    EXPECT_EQ(ParseDate("12/31/96", none, 1999), Day(1996, 12, 31));
}

TEST(DateText, WrittenDatesReadBack) {
    RegionalSettings patterns[] = {Adjusted(RegionalSettings::EnUs()), Dashed()};
    for (const RegionalSettings& r : patterns) {
        DateText dates(r, 2026);
        for (double d = Day(2000, 1, 1); d < Day(2100, 1, 1); d += 37)
            ASSERT_EQ(dates.Parse(dates.Format(d)), d) << r.ShortDateFormat << " " << d;
    }
}

// A day no date can name still writes as the uncached form writes it; picking its cache
// slot must not turn such a double into an integer (undefined, and caught under UBSan).
TEST(DateText, DaysBeyondEveryDateWriteLikeTheUncachedForm) {
    RegionalSettings r = Adjusted(RegionalSettings::EnUs());
    DateText dates(r, 2026);
    for (double v : {1e300, -1e300, 1e19, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(dates.Format(v), FormatDateTime(r.ShortDateFormat, v, r)) << v;
}

TEST(ParseInteger, DecimalWithSign) {
    EXPECT_EQ(ParseInteger("0"), 0);
    EXPECT_EQ(ParseInteger("-5"), -5);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_EQ(ParseInteger("  12"), 12);
    EXPECT_FALSE(ParseInteger(""));
    EXPECT_FALSE(ParseInteger("-"));
    EXPECT_FALSE(ParseInteger("1 2"));
    EXPECT_FALSE(ParseInteger("12 "));
    EXPECT_FALSE(ParseInteger("0x10"));
    EXPECT_FALSE(ParseInteger("99999999999999999999"));
}
