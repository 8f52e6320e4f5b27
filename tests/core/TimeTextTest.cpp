/*
 * These tests cover reading times and date-times from text under different regional settings. Two
 * helpers supply a US and a German setup, and tests alter copies of them to isolate one separator,
 * designator or pattern. Parsers return an optional that is empty for refused text, while a good
 * value is a day number plus the time as a fraction of a day. Formatted values are also read back
 * to show that both directions agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "appointments/TimeText.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"

using namespace veldrin;

namespace {

RegionalSettings Us() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// Both designators are empty here, which lets a test show that an empty one matches nothing.
RegionalSettings German() {
    RegionalSettings r;
    r.ShortDateFormat = "dd.mm.yyyy";
    r.DateSeparator = ".";
    r.ShortTimeFormat = "hh:nn";
    r.LongTimeFormat = "hh:nn:ss";
    r.TimeAMString = "";
    r.TimePMString = "";
    return r;
}

std::optional<double> Time(int h, int n, int s = 0) { return EncodeTime(h, n, s); }

}  // namespace

// With a designator the hour must lie in 1 to 12: "12:10:00 AM" gives 0:10 and "12:30 PM" stays
// 12:30, while "0:30 AM" and "13:00 PM" are refused.
TEST(TimeText, ReadsTypedAndWrittenTimes) {
    RegionalSettings us = Us();
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"00:10", Time(0, 10)},
        {"10:00", Time(10, 0)},
        {"23:59:59", Time(23, 59, 59)},
        {"3:00 PM", Time(15, 0)},
        {"03:00 pm", Time(15, 0)},
        {"12:10:00 AM", Time(0, 10)},  // how the long time form writes ten minutes
        {"12:30 PM", Time(12, 30)},
        {"PM 4:15", Time(16, 15)},
        {" 9:05 AM", Time(9, 5)},  // a masked field hands out empty positions as blanks
        {"9:05AM", Time(9, 5)},
        {"7", Time(7, 0)},
        {"7 am", Time(7, 0)},
        {"24:00", std::nullopt},
        {"10:60", std::nullopt},
        {"10:00:60", std::nullopt},
        {"13:00 PM", std::nullopt},
        {"0:30 AM", std::nullopt},
        {"  :10", std::nullopt},
        {"10:", std::nullopt},
        {"10:00 XM", std::nullopt},
        {"10.00", std::nullopt},
        {"", std::nullopt},
        {"99999999999:00", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = ParseTime(c.text, us);
        // Stops before the dereferences below when only one side holds a value; rows where both
        // are empty end here.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
    }
}

TEST(TimeText, FollowsTheRegionalSeparatorAndDesignators) {
    RegionalSettings german = German();
    EXPECT_EQ(ParseTime("14:05:09", german), Time(14, 5, 9));
    // An empty regional designator never matches, but the plain AM/PM still do.
    EXPECT_EQ(ParseTime("2:05 PM", german), Time(14, 5));

    RegionalSettings dotted = Us();
    dotted.TimeSeparator = ".";
    dotted.TimeAMString = "vorm.";
    dotted.TimePMString = "nachm.";
    EXPECT_EQ(ParseTime("2.05 nachm.", dotted), Time(14, 5));
    EXPECT_EQ(ParseTime("2.05 VORM.", dotted), Time(2, 5));
    // The regional separator replaces the colon instead of joining it, so a colon is refused here
    // just as "10.00" is under the US settings.
    EXPECT_FALSE(ParseTime("2:05", dotted).has_value());
}

TEST(TimeText, ReadsTheDateAndTimeFormBack) {
    struct Case {
        RegionalSettings regional;
        double value;
    } cases[] = {
        {Us(), *EncodeDate(2026, 12, 21) + *EncodeTime(14, 5, 9)},
        {Us(), *EncodeDate(2026, 12, 21)},  // midnight: the date alone
        {Us(), *EncodeDate(2027, 1, 1) + *EncodeTime(0, 0, 1)},
        {German(), *EncodeDate(2026, 3, 4) + *EncodeTime(9, 30, 0)},
        {German(), *EncodeDate(2026, 3, 4) + *EncodeTime(23, 59, 59)},
    };
    for (const Case& c : cases) {
        std::string text = FormatDateTime("c", c.value, c.regional);
        auto back = ParseDateTime(text, c.regional, 2026);
        ASSERT_TRUE(back.has_value()) << text;
        // The tolerance of 1e-9 day is under a tenth of a millisecond, so a lost second would
        // still fail.
        EXPECT_NEAR(*back, c.value, 1e-9) << text;
    }
}

TEST(TimeText, DateAndTimeSplitsWhereTheDateEnds) {
    // This pattern puts blanks inside the date, so cutting "21. 12. 2026 10:00:00" at its first
    // blank would leave only "21." as the date.
    RegionalSettings spaced = German();
    spaced.ShortDateFormat = "d. m. yyyy";
    spaced.DateSeparator = ". ";
    double expected = *EncodeDate(2026, 12, 21) + *EncodeTime(10, 0, 0);
    auto got = ParseDateTime("21. 12. 2026 10:00:00", spaced, 2026);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(*got, expected, 1e-9);

    RegionalSettings us = Us();
    // In turn: hour out of range, trailing text, month out of range, nothing at all, and a time
    // without its date.
    for (const char* bad : {"12/21/26 25:00", "12/21/26 10:00 junk", "13/45/26 10:00", "", "10:00"})
        EXPECT_FALSE(ParseDateTime(bad, us, 2026).has_value()) << bad;
}

TEST(TimeText, TimesBeforeDayZeroAreMagnitudes) {
    // Before day zero the time is subtracted, giving -1 - 0.25 = -1.25; plain addition would give
    // -0.75.
    EXPECT_DOUBLE_EQ(CombineDateAndTime(-1, 0.25), -1.25);
    EXPECT_DOUBLE_EQ(CombineDateAndTime(45000, 0.25), 45000.25);
}
