// Who holds the shared-file lock, as the holder wrote it beside the lock.
#include "plan/LockHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>

#include "plan/AtomicFile.h"
#include "plan/PlainText.h"
#include "plan/SharedPaths.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

constexpr std::string_view kHeader = "[Lock holder]";
// Far more than a record takes; a longer file is not one of ours.
constexpr size_t kMostBytes = 4096;

template <class Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

void AppendLine(std::string& out, std::string_view text) {
    AppendAsOneLine(out, text);
    out += "\r\n";
}

}  // namespace

std::string FormatLockHolder(const LockHolderInfo& info) {
    std::string out;
    AppendLine(out, kHeader);
    AppendLine(out, info.User);
    AppendLine(out, info.Machine);
    AppendLine(out, std::to_string(info.Pid));
    AppendLine(out, std::to_string(static_cast<long long>(info.Since)));
    return out;
}

std::optional<LockHolderInfo> ParseLockHolder(std::string_view bytes) {
    // The record is written in one go and ends with a line end: without it, a writer is
    // still at work (a number cut short still reads as a number).
    if (bytes.empty() || bytes.back() != '\n') return std::nullopt;
    LineReader in(bytes);
    if (in.Next() != kHeader) return std::nullopt;
    LockHolderInfo info;
    info.User = in.Next();
    info.Machine = in.Next();
    const std::optional<long> pid = NumberOf<long>(in.Next());
    const std::optional<long long> since = NumberOf<long long>(in.Next());
    if (!pid || !since || *pid <= 0) return std::nullopt;
    info.Pid = *pid;
    info.Since = static_cast<std::time_t>(*since);
    return info;
}

std::string LockHolderPath(const std::string& dataDir) { return SharedFilePath(dataDir, kLockHolderFileName); }

std::string ThisMachine() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

bool HolderIsGone(const LockHolderInfo& info) {
    if (info.Machine != ThisMachine() || info.Pid <= 0) return false;
    // EPERM means it exists under another account, which is the usual case in a team.
    return ::kill(static_cast<pid_t>(info.Pid), 0) != 0 && errno == ESRCH;
}

std::string WaitingForText(const LockHolderInfo& info) {
    // Both come from a file any member may write: shown as plain text, spelled out.
    std::string text = "Waiting for " + (info.User.empty() ? std::string("another user") : EscapedForDisplay(info.User));
    if (!info.Machine.empty()) text += " on " + EscapedForDisplay(info.Machine);
    std::tm local{};
    char clock[16] = {};
    if (::localtime_r(&info.Since, &local) && std::strftime(clock, sizeof clock, "%H:%M:%S", &local))
        text += std::string(", since ") + clock;
    if (HolderIsGone(info)) text += " (that process has ended)";
    return text;
}

void LockHolderRecord::Taken(const std::string& dataDir) const {
    LockHolderInfo info;
    if (UserName) info.User = UserName();
    info.Machine = ThisMachine();
    info.Pid = static_cast<long>(::getpid());
    info.Since = std::time(nullptr);
    const std::string bytes = FormatLockHolder(info);

    // Replaced whole, never written in place: whatever stands at the name (a link, a
    // second name of the usage file) is replaced, not written through. The new record
    // takes the directory's group and bits, so every member's copy can replace it in turn.
    [[maybe_unused]] bool written = ReplaceRecordFile(LockHolderPath(dataDir), bytes);
}

std::optional<std::string> ReadRecordFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes(kMostBytes + 1, '\0');
    struct stat file {};
    ssize_t got = -1;
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) got = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    if (got <= 0 || static_cast<size_t>(got) > kMostBytes) return std::nullopt;
    bytes.resize(static_cast<size_t>(got));
    return bytes;
}

std::optional<LockHolderInfo> LockHolderRecord::Read(const std::string& dataDir) const {
    const std::optional<std::string> bytes = ReadRecordFile(LockHolderPath(dataDir));
    return bytes ? ParseLockHolder(*bytes) : std::nullopt;
}

std::string LockHolderRecord::WaitingText(const std::string& dataDir, const std::string& plain) const {
    const std::optional<LockHolderInfo> info = Read(dataDir);
    return info ? WaitingForText(*info) : plain;
}

}  // namespace veldrin
