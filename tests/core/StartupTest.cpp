/*
 * Checks that the text showing today's date follows the long date format and begins the date with
 * a capital.
 */
#include <gtest/gtest.h>

#include <string>

#include "plan/DayNumber.h"
#include "shell/Startup.h"

using namespace veldrin;

namespace {

TEST(TodaysDateText, LongDateWithCapitalFirstLetter) {
    RegionalSettings us;
    double day = *EncodeDate(2026, 12, 21);
    EXPECT_EQ(TodaysDateText(day, us), "Todays date: Monday, December 21, 2026");
    RegionalSettings lower = us;
    lower.LongDateFormat = "dddd d. mmmm yyyy";
    // Index 1 is Monday. Only this first letter is raised; dezember stays small.
    lower.LongDayNames[1] = "montag";
    lower.LongMonthNames[11] = "dezember";
    EXPECT_EQ(TodaysDateText(day, lower), "Todays date: Montag 21. dezember 2026");
}

}  // namespace
