// The History folder: the versions of a shared file that saves replaced, kept and listed.
#include "plan/SaveHistory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/SharedPaths.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

constexpr std::string_view kWhoHeader = "[Replaced by]";
constexpr const char* kWhoSuffix = ".who";

// "Projects.txt~1766325731.000123456~4242": the file's name, the time to the nanosecond
// and the saving process, so that two saves in one second by two copies never meet.
std::string VersionName(const std::string& base, std::time_t at, long nanoseconds, long pid) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "~%lld.%09ld~%ld", static_cast<long long>(at), nanoseconds, pid);
    return base + tail;
}

std::optional<HistoryVersion> ParseVersionName(const std::string& folder, const std::string& base,
                                               const std::string& name) {
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '~')
        return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(base.size() + 1);
    long long seconds = 0;
    long nanoseconds = 0, pid = 0;
    const char* p = rest.data();
    const char* end = rest.data() + rest.size();
    auto r1 = std::from_chars(p, end, seconds);
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != '.') return std::nullopt;
    auto r2 = std::from_chars(r1.ptr + 1, end, nanoseconds);
    if (r2.ec != std::errc() || r2.ptr - (r1.ptr + 1) != 9 || r2.ptr == end || *r2.ptr != '~') return std::nullopt;
    auto r3 = std::from_chars(r2.ptr + 1, end, pid);
    if (r3.ec != std::errc() || r3.ptr != end) return std::nullopt;
    HistoryVersion v;
    v.Path = folder + "/" + name;
    v.At = static_cast<std::time_t>(seconds);
    v.Nanoseconds = nanoseconds;
    return v;
}

void AppendLine(std::string& out, std::string_view text) {
    AppendAsOneLine(out, text);
    out += "\r\n";
}

// The folder, made with the data directory's permission bits so every member can add to it.
bool EnsureFolder(const std::string& folder, const std::string& dataDir) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    struct stat dir {};
    const mode_t mode = ::stat(dataDir.empty() ? "." : dataDir.c_str(), &dir) == 0 ? (dir.st_mode & 07777) : 0775;
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
    // The group bit carries the team's group on; a sticky bit would keep members from
    // pruning each other's versions.
    [[maybe_unused]] int ignored = ::chmod(folder.c_str(), mode & 02777);
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string HistoryFolder(const std::string& dataDir) { return SharedFilePath(dataDir, kHistoryFolderName); }

bool KeepReplacedVersion(const std::string& file, const std::string& user, std::time_t now) {
    std::string bytes;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (!ReadWholeFile(file, bytes)) return false;
    const std::string dataDir = DataDirOf(file);
    const std::string folder = HistoryFolder(dataDir);
    if (!EnsureFolder(folder, dataDir)) return false;
    const long long clock =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const long nanoseconds = static_cast<long>(clock % 1000000000);
    // The caller's second was read a moment before this clock, which may already be in the
    // next one: its fraction beside the caller's second would sort this version before the
    // one kept earlier in that second. A save of the present is named by this one reading.
    const std::time_t clockSeconds = static_cast<std::time_t>(clock / 1000000000);
    const std::time_t at = clockSeconds >= now && clockSeconds - now <= 2 ? clockSeconds : now;
    const std::string version = folder + "/" + VersionName(BaseNameOf(file), at, nanoseconds, ::getpid());
    // The record goes first and the bytes last: a kill in between leaves a record with no
    // version, which the list does not show, never a version that claims the wrong saver.
    std::string who;
    AppendLine(who, kWhoHeader);
    AppendLine(who, user);
    AppendLine(who, ThisMachine());
    if (!WriteFileAtomically(version + kWhoSuffix, who).Ok) return false;
    const bool kept = WriteFileAtomically(version, bytes).Ok;
    PruneHistory(file, now);
    return kept;
}

std::vector<HistoryVersion> HistoryOf(const std::string& file) {
    std::vector<HistoryVersion> versions;
    const std::string folder = HistoryFolder(DataDirOf(file));
    const std::string base = BaseNameOf(file);
    // A member's link in the folder's place would list files from anywhere.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return versions;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return versions;
    while (const dirent* entry = ::readdir(dir)) {
        std::optional<HistoryVersion> v = ParseVersionName(folder, base, entry->d_name);
        if (!v) continue;
        if (::lstat(v->Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (std::optional<std::string> who = ReadRecordFile(v->Path + kWhoSuffix)) {
            LineReader in(*who);
            if (in.Next() == kWhoHeader) {
                v->User = in.Next();
                v->Machine = in.Next();
            }
        }
        versions.push_back(std::move(*v));
    }
    ::closedir(dir);
    std::sort(versions.begin(), versions.end(), [](const HistoryVersion& a, const HistoryVersion& b) {
        return a.At != b.At ? a.At > b.At : a.Nanoseconds > b.Nanoseconds;
    });
    return versions;
}

void PruneHistory(const std::string& file, std::time_t now) {
    const std::vector<HistoryVersion> versions = HistoryOf(file);
    for (size_t i = kHistoryKeepVersions; i < versions.size(); ++i) {
        if (now - versions[i].At < kHistoryKeepSeconds) continue;
        ::unlink(versions[i].Path.c_str());
        ::unlink((versions[i].Path + kWhoSuffix).c_str());
    }
}

}  // namespace veldrin
