/*
 * Checks the numbering of days: a double counts days from 30 December 1899, and its fraction is
 * the time of day. EncodeDate and EncodeTime give an empty optional for values that do not exist,
 * whereas DecodeDate and DayOfWeek answer with day 0 for numbers out of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plan/DayNumber.h"

using namespace veldrin;

TEST(DayNumber, KnownDaysOfTheConvention) {
    struct Case {
        int y, m, d;
        double day;
    } cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1996, 12, 31, 35430}, {1997, 3, 3, 35492},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        // Comparing the optional with a plain double also fails when it is empty, so no separate
        // check is needed.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DecodeDate(c.day), (CivilDate{c.y, c.m, c.d})) << c.day;
    }
}

TEST(DayNumber, EveryDayRoundTripsAcrossFourCenturies) {
    // Starting one day before the loop lets the first day be checked too. A wrong leap year, or a
    // wrong DaysInMonth, breaks the chain of previous + 1.
    double previous = *EncodeDate(1799, 12, 31);
    for (int y = 1800; y <= 2200; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                auto day = EncodeDate(y, m, d);
                ASSERT_TRUE(day);
                ASSERT_EQ(*day, previous + 1) << y << "-" << m << "-" << d;
                ASSERT_EQ(DecodeDate(*day), (CivilDate{y, m, d}));
                previous = *day;
            }
}

TEST(DayNumber, RefusesDaysThatDoNotExist) {
    EXPECT_FALSE(EncodeDate(1997, 2, 29));
    EXPECT_TRUE(EncodeDate(1996, 2, 29));
    // 1900 divides by 100 but not by 400, so it has no leap day, unlike 2000.
    EXPECT_FALSE(EncodeDate(1900, 2, 29));
    EXPECT_FALSE(EncodeDate(2024, 4, 31));
    EXPECT_FALSE(EncodeDate(2024, 13, 1));
    EXPECT_FALSE(EncodeDate(2024, 0, 1));
    EXPECT_FALSE(EncodeDate(0, 1, 1));
    EXPECT_FALSE(EncodeDate(10000, 1, 1));
}

TEST(DayNumber, TimeOfDayIsTheFraction) {
    double t = *EncodeDate(2024, 5, 1) + *EncodeTime(13, 45, 30);
    EXPECT_EQ(DecodeDate(t), (CivilDate{2024, 5, 1}));
    TimeOfDay tod = DecodeTime(t);
    EXPECT_EQ(tod.Hour, 13);
    EXPECT_EQ(tod.Minute, 45);
    EXPECT_EQ(tod.Second, 30);
    EXPECT_FALSE(EncodeTime(24, 0, 0));
    // Before day 0 the date counts towards zero and the time is the fraction's size.
    EXPECT_EQ(DecodeDate(-1.25), (CivilDate{1899, 12, 29}));
    // A quarter of a day is 6 hours. Rounding down would split -1.25 into -2 and 0.75, giving 28
    // December at 18:00.
    EXPECT_EQ(DecodeTime(-1.25).Hour, 6);
}

TEST(DayNumber, OutOfRangeValuesDecodeToDayZero) {
    // 2958466 and -693594 lie one day beyond the last and first valid days. NaN compares false
    // with everything, so a check for "too small or too large" alone would let it through.
    for (double v : {1e300, -1e300, 2958466.0, -693594.0, std::nan("")})
        EXPECT_EQ(DecodeDate(v), (CivilDate{1899, 12, 30})) << v;
}

// Caught under UBSan: the weekday of such a value used to convert it to an integer first.
TEST(DayNumber, OutOfRangeValuesHaveTheWeekdayOfDayZero) {
    for (double v : {1e300, -1e300, 2958466.0, -693594.0, std::nan(""), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(DayOfWeek(v), 7) << v;
}

TEST(DayNumber, WeekdaysStartOnSunday) {
    EXPECT_EQ(DayOfWeek(0), 7);                          // Saturday
    EXPECT_EQ(DayOfWeek(*EncodeDate(2026, 12, 20)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(*EncodeDate(2026, 12, 21)), 2);  // Monday
    // In C++ the remainder of a negative number is not positive, so a bare % 7 would go wrong
    // before day 0.
    EXPECT_EQ(DayOfWeek(-1), 6);                         // Friday
}
