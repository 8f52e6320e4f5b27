#pragma once
// The time entry's running timer: what it times, kept on disk so it survives a restart or a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veldrin {

// In the user's own data directory: a timer is one person's, never the team's.
inline constexpr std::string_view kTimerFileName = "Timer.txt";

struct RunningTimer {
    // Seconds since the epoch: a local wall-clock time would jump at a change of summer time.
    std::int64_t StartedAt = 0;
    // The time project and time category as their lists hold them, byte for byte.
    std::string Project;
    std::string Category;
    bool operator==(const RunningTimer&) const = default;
};

// How the time spent is rounded when the timer stops: every started unit counts.
enum class TimerRounding { Minute = 1, QuarterHour = 15 };

// The time spent in the usage file's own form, hours with two decimals and a comma:
// "01,50" for an hour and a half. nullopt past "99,99", which the field cannot hold.
std::optional<std::string> TimeSpentText(std::int64_t seconds, TimerRounding rounding);

// "1:05" for an hour and five minutes, as the tray's tip and the page show a running timer.
std::string ElapsedText(std::int64_t seconds);

// The file: a marker line, then the start, the project and the category, each a line.
std::string TimerFileText(const RunningTimer& timer);
std::optional<RunningTimer> ParseTimerFile(std::string_view text);

// Reads the kept timer; nullopt when there is none or it does not read (a file cut by a
// crash is as good as no timer: the start it held is lost either way).
std::optional<RunningTimer> ReadRunningTimer(const std::string& path);
// Keeps the timer, whole or not at all; the system's reason on failure, else empty.
std::string KeepRunningTimer(const std::string& path, const RunningTimer& timer);
// Forgets it; the system's reason on failure, else empty. No file is no failure.
std::string ForgetRunningTimer(const std::string& path);

}  // namespace veldrin
