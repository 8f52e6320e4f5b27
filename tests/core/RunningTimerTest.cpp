#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "support/TempDir.h"
#include "timemgmt/RunningTimer.h"

using namespace veldrin;

namespace {

TEST(RunningTimer, TimeSpentIsRoundedUpToTheUnitInTheFilesForm) {
    constexpr auto Minute = TimerRounding::Minute;
    constexpr auto Quarter = TimerRounding::QuarterHour;
    struct Case {
        std::int64_t seconds;
        TimerRounding rounding;
        std::optional<std::string> text;
    } cases[] = {
        {0, Minute, "00,02"},                 // started and stopped: one minute
        {59, Minute, "00,02"},
        {60, Minute, "00,02"},
        {61, Minute, "00,03"},                // two started minutes
        {20 * 60, Minute, "00,33"},
        {40 * 60, Minute, "00,67"},
        {90 * 60, Minute, "01,50"},
        {90 * 60 + 1, Quarter, "01,75"},
        {14 * 60, Quarter, "00,25"},
        {0, Quarter, "00,25"},
        {10 * 3600, Quarter, "10,00"},
        {99 * 3600 + 59 * 60, Minute, "99,98"},  // the most a whole number of minutes makes
        {99 * 3600 + 59 * 60 + 1, Minute, std::nullopt},  // 100 hours: past what the field holds
        {-30, Minute, "00,02"},               // a clock set back: no negative time
        {INT64_MAX, Quarter, std::nullopt},   // a start from a damaged file: no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeSpentText(c.seconds, c.rounding), c.text) << c.seconds << " s";
}

TEST(RunningTimer, ElapsedTextIsHoursAndMinutes) {
    EXPECT_EQ(ElapsedText(0), "0:00");
    EXPECT_EQ(ElapsedText(65 * 60 + 59), "1:05");
    EXPECT_EQ(ElapsedText(125 * 3600), "125:00");
}

TEST(RunningTimer, TheFileKeepsTheTimerAcrossARestartAndACutFileIsNoTimer) {
    test::TempDir dir;
    const std::string path = dir.File("Timer.txt");
    EXPECT_FALSE(ReadRunningTimer(path));
    const RunningTimer timer{1798000000, "Caf\xE9 project", "Design"};
    EXPECT_EQ(KeepRunningTimer(path, timer), "");
    EXPECT_EQ(ReadRunningTimer(path), timer);
    // One person's: nobody else reads what they work on from it.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const std::string whole = TimerFileText(timer);
    for (size_t cut = 0; cut < whole.size() - 2; ++cut)
        EXPECT_FALSE(ParseTimerFile(whole.substr(0, cut))) << "cut at " << cut;
    for (const char* start : {"soon", "-5", "99999999999999"})
        EXPECT_FALSE(ParseTimerFile(std::string("[Timer]\r\n") + start + "\r\nA\r\nB\r\n")) << start;

    EXPECT_EQ(ForgetRunningTimer(path), "");
    EXPECT_FALSE(ReadRunningTimer(path));
    EXPECT_EQ(ForgetRunningTimer(path), "");
}

}  // namespace
