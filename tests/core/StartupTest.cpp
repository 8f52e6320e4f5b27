#include <gtest/gtest.h>

#include <string>

#include "plan/DayNumber.h"
#include "shell/Startup.h"

using namespace veldrin;

namespace {

struct CropCase {
    const char* In;
    const char* Out;
};

class CropToDirTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropToDirTest, CutsAtTheLastSlash) {
    std::string path = GetParam().In;
    CropToDir(path);
    EXPECT_EQ(path, GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Paths, CropToDirTest,
                         ::testing::Values(CropCase{"/usr/bin/veldrin", "/usr/bin"},
                                           CropCase{"/veldrin", "/"},
                                           CropCase{"/", "/"},
                                           CropCase{"dir/", "dir"},
                                           CropCase{"veldrin", "veldrin"},
                                           CropCase{"", ""},
                                           CropCase{"\"/opt/v v/veldrin\" /tmp/x", "\"/opt/v v/veldrin\" /tmp"}));

TEST(TodaysDateText, LongDateWithCapitalFirstLetter) {
    RegionalSettings us;
    double day = *EncodeDate(2026, 12, 21);
    EXPECT_EQ(TodaysDateText(day, us), "Todays date: Monday, December 21, 2026");
    RegionalSettings lower = us;
    lower.LongDateFormat = "dddd d. mmmm yyyy";
    lower.LongDayNames[1] = "montag";
    lower.LongMonthNames[11] = "dezember";
    EXPECT_EQ(TodaysDateText(day, lower), "Todays date: Montag 21. dezember 2026");
}

}  // namespace
