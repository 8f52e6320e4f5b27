// The time entry's running timer: what it times, kept on disk so it survives a restart or a crash.
#include "timemgmt/RunningTimer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/TextLines.h"

namespace veldrin {

namespace {

constexpr std::string_view kMarker = "[Timer]";
constexpr std::int64_t kMostHundredths = 9999;
constexpr std::int64_t kMostSeconds = 100 * 3600;
// A start outside these seconds since the epoch (1970 to about 2100) is a damaged file.
constexpr long long kLatestStart = 4102444800;

}  // namespace

std::optional<std::string> TimeSpentText(std::int64_t seconds, TimerRounding rounding) {
    if (seconds < 0) seconds = 0;
    // Past a hundred hours nothing fits; stopping here also keeps the sums below from
    // overflowing for a start read from a damaged file.
    if (seconds > kMostSeconds) return std::nullopt;
    const std::int64_t unit = static_cast<std::int64_t>(rounding) * 60;
    // A timer started and stopped at once is still a started unit: it was meant to count.
    const std::int64_t units = seconds == 0 ? 1 : (seconds + unit - 1) / unit;
    const std::int64_t minutes = units * static_cast<std::int64_t>(rounding);
    // Hundredths of an hour, to the nearest: 20 minutes are 0,33, 40 are 0,67.
    const std::int64_t hundredths = (minutes * 100 + 30) / 60;
    if (hundredths > kMostHundredths) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld,%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return std::string(text);
}

std::string ElapsedText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t minutes = seconds / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return text;
}

std::string TimerFileText(const RunningTimer& timer) {
    std::string out(kMarker);
    out += "\r\n";
    AppendDecimal(out, timer.StartedAt);
    out += "\r\n" + timer.Project + "\r\n" + timer.Category + "\r\n";
    return out;
}

std::optional<RunningTimer> ParseTimerFile(std::string_view text) {
    // Every line ends in a line break, so a file cut inside its last text is seen as cut.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    LineReader lines(text);
    if (lines.Next() != kMarker) return std::nullopt;
    const std::optional<long long> started = ParseInteger(lines.Next());
    const std::string project(lines.Next());
    const std::string category(lines.Next());
    // A file cut short by a crash ends before its category.
    if (!started || *started < 0 || *started > kLatestStart || project.empty() || category.empty())
        return std::nullopt;
    return RunningTimer{*started, project, category};
}

std::optional<RunningTimer> ReadRunningTimer(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return std::nullopt;
    return ParseTimerFile(bytes);
}

std::string KeepRunningTimer(const std::string& path, const RunningTimer& timer) {
    // Made private before anything is in it; a replacing write keeps the bits it finds.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    const WriteOutcome outcome = WriteFileAtomically(path, TimerFileText(timer));
    return outcome.Ok ? std::string() : outcome.Error;
}

std::string ForgetRunningTimer(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return std::strerror(errno);
}

}  // namespace veldrin
