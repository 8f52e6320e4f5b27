// The History folder: the versions of a shared file that saves replaced, kept, thinned and listed.
#include "plan/SaveHistory.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/LockHolder.h"
#include "plan/SharedPaths.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

// The index: a header line, then one line per version a save kept, appended by that
// save. Each line carries the count and the bytes of the versions listed so far, so a
// save learns whether the limits are passed from the last line alone, without reading
// the rest or listing the folder.
constexpr std::string_view kIndexHeader = "[History index 1]";
constexpr const char* kIndexSuffix = ".index";
// A save reads this much of the index's end to find its last line.
constexpr size_t kIndexTail = 4096;
// An index this long is no index of ours (a few hundred lines of well under 1 KB).
constexpr std::int64_t kLargestIndex = 1 << 20;
// The versions of earlier releases carry their saver in a record beside them.
constexpr std::string_view kWhoHeader = "[Replaced by]";
constexpr const char* kWhoSuffix = ".who";
// The newest versions are kept whatever their age, so a day of work can be stepped back.
constexpr size_t kKeepNewest = 10;

std::mutex& LimitsGuard() {
    static std::mutex m;
    return m;
}
HistoryLimits& Limits() {
    static HistoryLimits limits;
    return limits;
}

// "Projects.txt~1766325731.000123456~4242": the file's name, the time to the nanosecond
// and the saving process, so that two saves in one second by two copies never meet.
std::string VersionName(const std::string& base, std::time_t at, long nanoseconds, long pid) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "~%lld.%09ld~%ld", static_cast<long long>(at), nanoseconds, pid);
    return base + tail;
}

// The name's time; nothing for a name that is not exactly a version name of base (which
// also keeps a planted "../" or "/" out of every path built from the index).
std::optional<HistoryVersion> ParseVersionName(const std::string& folder, const std::string& base,
                                               std::string_view name) {
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '~')
        return std::nullopt;
    const std::string_view rest = name.substr(base.size() + 1);
    long long seconds = 0;
    long nanoseconds = 0, pid = 0;
    const char* end = rest.data() + rest.size();
    auto r1 = std::from_chars(rest.data(), end, seconds);
    if (r1.ec != std::errc() || r1.ptr == rest.data() || r1.ptr == end || *r1.ptr != '.') return std::nullopt;
    auto r2 = std::from_chars(r1.ptr + 1, end, nanoseconds);
    if (r2.ec != std::errc() || r2.ptr - (r1.ptr + 1) != 9 || r2.ptr == end || *r2.ptr != '~') return std::nullopt;
    auto r3 = std::from_chars(r2.ptr + 1, end, pid);
    if (r3.ec != std::errc() || r3.ptr != end || r3.ptr == r2.ptr + 1) return std::nullopt;
    HistoryVersion v;
    v.Path = folder + "/" + std::string(name);
    v.At = static_cast<std::time_t>(seconds);
    v.Nanoseconds = nanoseconds;
    return v;
}

template <class Number>
std::optional<Number> NumberOf(std::string_view text, int base = 10) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A field of an index line: one line, and no tab, which parts the fields.
void AppendField(std::string& out, std::string_view text) {
    const size_t at = out.size();
    AppendAsOneLine(out, text);
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] == '\t') out[i] = ' ';
}

struct IndexEntry {
    std::string Name;
    std::int64_t Size = 0;
    std::uint64_t Hash = 0;
    std::uint64_t Count = 0;  // versions listed up to and with this one
    std::uint64_t Total = 0;  // their bytes
    std::string User, Machine;
    std::time_t At = 0;
    long Nanoseconds = 0;
};

std::string IndexLine(const IndexEntry& e) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\t%lld\t%016llx\t%llu\t%llu\t", static_cast<long long>(e.Size),
                  static_cast<unsigned long long>(e.Hash), static_cast<unsigned long long>(e.Count),
                  static_cast<unsigned long long>(e.Total));
    std::string line;
    AppendField(line, e.Name);
    line += numbers;
    AppendField(line, e.User);
    line += '\t';
    AppendField(line, e.Machine);
    line += "\r\n";
    return line;
}

std::optional<IndexEntry> ParseIndexLine(std::string_view line, const std::string& base) {
    std::string_view field[7];
    size_t n = 0;
    for (size_t start = 0; n < 7;) {
        const size_t tab = line.find('\t', start);
        field[n++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (n != 7) return std::nullopt;
    std::optional<HistoryVersion> name = ParseVersionName("", base, field[0]);
    const auto size = NumberOf<std::int64_t>(field[1]);
    const auto hash = NumberOf<std::uint64_t>(field[2], 16);
    const auto count = NumberOf<std::uint64_t>(field[3]);
    const auto total = NumberOf<std::uint64_t>(field[4]);
    if (!name || !size || *size < 0 || !hash || !count || !total) return std::nullopt;
    IndexEntry e;
    e.Name = std::string(field[0]);
    e.Size = *size;
    e.Hash = *hash;
    e.Count = *count;
    e.Total = *total;
    e.User = std::string(field[5]);
    e.Machine = std::string(field[6]);
    e.At = name->At;
    e.Nanoseconds = name->Nanoseconds;
    return e;
}

// Every well-formed line of an index's bytes, in the order written.
std::vector<IndexEntry> ParseIndex(std::string_view bytes, const std::string& base) {
    std::vector<IndexEntry> entries;
    // A line cut short by a kill has no line end and is not taken.
    const size_t whole = bytes.rfind('\n');
    std::string_view complete = whole == std::string_view::npos ? std::string_view{} : bytes.substr(0, whole + 1);
    LineReader lines(complete);
    while (!lines.AtEnd())
        if (std::optional<IndexEntry> e = ParseIndexLine(lines.Next(), base)) entries.push_back(std::move(*e));
    return entries;
}

bool PreadAll(int fd, std::string& bytes, off_t at, size_t length) {
    bytes.resize(length);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, bytes.data() + done, length - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return done == length;
}

bool WriteAllAt(int fd, std::string_view bytes, off_t at) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder opened as itself (a link in its place is refused), for every name in it to
// be opened relative to it: swapping the folder for a link half-way changes nothing.
int OpenFolder(const std::string& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The History folder takes the data directory's group and bits, like every file there:
// where the data directory is not setgid, a new folder would otherwise get its creator's
// private group, and no other member could keep a version in it. Returns the folder
// opened, or -1.
int EnsureFolder(const std::string& folder, const struct stat& dataDir) {
    int fd = OpenFolder(folder);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
        fd = OpenFolder(folder);
    }
    // A folder of this account's (new, or left with its private group by an earlier
    // release) is put right; another member's stays as it is, and the versions follow the
    // data directory whatever the folder's bits.
    struct stat st {};
    const mode_t wanted = dataDir.st_mode & 02777;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_gid != dataDir.st_gid || (st.st_mode & 07777) != wanted)) {
        if (st.st_gid != dataDir.st_gid) [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), dataDir.st_gid);
        // The group bit carries the team's group on; a sticky bit would keep members
        // from thinning each other's versions. chmod after chown, which may clear it.
        ::fchmod(fd, wanted);
    }
    return fd;
}

std::string OwnerName(uid_t uid) {
    static std::mutex guard;
    static std::map<uid_t, std::string> known;
    std::lock_guard<std::mutex> hold(guard);
    if (auto it = known.find(uid); it != known.end()) return it->second;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string name = (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
                           ? std::string(found->pw_name)
                           : "user " + std::to_string(uid);
    return known[uid] = name;
}

// A new file in the folder, written whole, with the data directory's group and bits (not
// the folder's: a folder a member made 0777 must not make the versions writable for all).
// Not flushed to the disk: the version is a help, and the index names it with its size
// and hash, so one a crash cut short is not listed and never restored. The file named in
// the index is created exclusively, never opened through a link.
bool WriteNewFile(int folderFd, const std::string& name, std::string_view bytes, const struct stat& dataDir) {
    int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    FollowDirectory(fd, dataDir);
    const bool ok = WriteAllAt(fd, bytes, 0);
    if (::close(fd) != 0 || !ok) {
        ::unlinkat(folderFd, name.c_str(), 0);
        return false;
    }
    return true;
}

std::string TempIndexPrefix(const std::string& base) { return "." + base + kIndexSuffix + ".tmp-"; }

// Writes a whole new index over the old by rename, not flushed: an index a crash loses
// leaves the old one, whose lines of versions since thinned name files no longer there,
// which the list skips.
bool ReplaceIndex(int folderFd, const std::string& base, const std::vector<IndexEntry>& entries,
                  const struct stat& dataDir) {
    std::string bytes(kIndexHeader);
    bytes += "\r\n";
    for (const IndexEntry& e : entries) bytes += IndexLine(e);
    const std::string temp = TempIndexPrefix(base) + std::to_string(::getpid());
    ::unlinkat(folderFd, temp.c_str(), 0);
    if (!WriteNewFile(folderFd, temp, bytes, dataDir)) return false;
    if (::renameat(folderFd, temp.c_str(), folderFd, (base + kIndexSuffix).c_str()) != 0) {
        ::unlinkat(folderFd, temp.c_str(), 0);
        return false;
    }
    return true;
}

// The versions of a folder of an earlier release, which kept no index: found by listing
// it, their savers read from the record beside each. Only where there is no index yet.
std::vector<IndexEntry> ListFolder(int folderFd, const std::string& base) {
    std::vector<IndexEntry> entries;
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return entries;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return entries;
    }
    ::rewinddir(dir);
    while (const dirent* d = ::readdir(dir)) {
        std::optional<HistoryVersion> v = ParseVersionName("", base, d->d_name);
        if (!v) continue;
        struct stat st {};
        if (::fstatat(folderFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        IndexEntry e;
        e.Name = d->d_name;
        e.Size = static_cast<std::int64_t>(st.st_size);
        e.At = v->At;
        e.Nanoseconds = v->Nanoseconds;
        const int who = ::openat(folderFd, (e.Name + kWhoSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (who >= 0) {
            struct stat ws {};
            std::string record;
            if (::fstat(who, &ws) == 0 && S_ISREG(ws.st_mode) && ws.st_size < 4096 &&
                PreadAll(who, record, 0, static_cast<size_t>(ws.st_size))) {
                LineReader in(record);
                if (in.Next() == kWhoHeader) {
                    e.User = std::string(in.Next());
                    e.Machine = std::string(in.Next());
                }
            }
            ::close(who);
        }
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.At != b.At ? a.At < b.At : a.Nanoseconds < b.Nanoseconds;
    });
    return entries;
}

void Renumber(std::vector<IndexEntry>& entries) {
    std::uint64_t count = 0, total = 0;
    for (IndexEntry& e : entries) {
        e.Count = ++count;
        e.Total = total += static_cast<std::uint64_t>(e.Size);
    }
}

// Which of the entries (oldest first) stay: the newest few whole, then one in each slot
// of time that grows with age, then the oldest dropped until the limits hold. A version
// dated in the future counts as new: its claim decides nothing but its own slot.
std::vector<IndexEntry> Thinned(std::vector<IndexEntry> entries, std::time_t now, const HistoryLimits& limits,
                                double share) {
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.At != b.At ? a.At > b.At : a.Nanoseconds > b.Nanoseconds;
    });
    std::vector<IndexEntry> kept;
    std::set<long long> slots;
    std::set<std::string> names;
    for (IndexEntry& e : entries) {
        if (!names.insert(e.Name).second) continue;
        const long long age = std::max<long long>(0, static_cast<long long>(now) - static_cast<long long>(e.At));
        long long slot;
        if (age < 3600) slot = -1;
        else if (age < 86400) slot = age / 3600;
        else if (age < 30LL * 86400) slot = 1000 + age / 86400;
        else slot = 100000 + age / (7 * 86400);
        const bool newSlot = slot < 0 || slots.insert(slot).second;
        if (!newSlot && kept.size() >= kKeepNewest) continue;
        kept.push_back(std::move(e));
    }
    // Thinned below the limits by a margin, so the index is rewritten once in many saves.
    const auto mostVersions = static_cast<std::size_t>(static_cast<double>(limits.MostVersions) * share);
    const auto mostBytes = static_cast<std::uint64_t>(static_cast<double>(limits.MostBytes) * share);
    std::uint64_t bytes = 0;
    size_t keep = 0;
    for (; keep < kept.size(); ++keep) {
        const auto size = static_cast<std::uint64_t>(kept[keep].Size);
        if (keep > 0 && (keep + 1 > mostVersions || bytes + size > mostBytes)) break;
        bytes += size;
    }
    kept.resize(keep);
    std::reverse(kept.begin(), kept.end());
    Renumber(kept);
    return kept;
}

// Removes what thinning let go and writes the index of what stays.
void ThinFolder(int folderFd, const std::string& base, std::vector<IndexEntry> entries, std::time_t now,
                const HistoryLimits& limits, const struct stat& dataDir) {
    std::vector<IndexEntry> kept = Thinned(entries, now, limits, 0.9);
    std::set<std::string> stay;
    for (const IndexEntry& e : kept) stay.insert(e.Name);
    if (!ReplaceIndex(folderFd, base, kept, dataDir)) return;
    for (const IndexEntry& e : entries) {
        if (stay.count(e.Name)) continue;
        ::unlinkat(folderFd, e.Name.c_str(), 0);
        ::unlinkat(folderFd, (e.Name + kWhoSuffix).c_str(), 0);
    }
}

// The index opened for reading or appending, never through a link, and never one with a
// second name: an append through a hard link a member made would write into their file.
int OpenIndex(int folderFd, const std::string& base, int access, struct stat& st) {
    int fd = ::openat(folderFd, (base + kIndexSuffix).c_str(), access | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (access != O_RDONLY && st.st_nlink != 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole index (its last kLargestIndex bytes where a planted one is longer).
std::optional<std::vector<IndexEntry>> ReadIndex(int folderFd, const std::string& base) {
    struct stat st {};
    int fd = OpenIndex(folderFd, base, O_RDONLY, st);
    if (fd < 0) return std::nullopt;
    const std::int64_t length = std::min<std::int64_t>(st.st_size, kLargestIndex);
    std::string bytes;
    const bool read = PreadAll(fd, bytes, static_cast<off_t>(st.st_size - length), static_cast<size_t>(length));
    ::close(fd);
    if (!read) return std::nullopt;
    return ParseIndex(bytes, base);
}

}  // namespace

void SetHistoryLimits(const HistoryLimits& limits) {
    std::lock_guard<std::mutex> hold(LimitsGuard());
    Limits() = limits;
}

HistoryLimits CurrentHistoryLimits() {
    std::lock_guard<std::mutex> hold(LimitsGuard());
    return Limits();
}

std::string HistoryFolder(const std::string& dataDir) { return SharedFilePath(dataDir, kHistoryFolderName); }

std::string HistoryIndexPath(const std::string& file) {
    return HistoryFolder(DataDirOf(file)) + "/" + BaseNameOf(file) + kIndexSuffix;
}

bool KeepReplacedVersion(const std::string& file, std::string_view bytes, const std::string& user, std::time_t now,
                         std::optional<std::uint64_t> hash) {
    const HistoryLimits limits = CurrentHistoryLimits();
    if (bytes.size() > kLargestKeptVersion || bytes.size() > limits.MostBytes) return false;
    const std::string dataDir = DataDirOf(file);
    struct stat dirStat {};
    if (::stat(dataDir.empty() ? "." : dataDir.c_str(), &dirStat) != 0) return false;
    const int folderFd = EnsureFolder(HistoryFolder(dataDir), dirStat);
    if (folderFd < 0) return false;
    const std::string base = BaseNameOf(file);

    // What the index says so far: the last line's running count and bytes.
    IndexEntry last;
    bool indexOk = false;
    struct stat st {};
    int indexFd = OpenIndex(folderFd, base, O_RDWR, st);
    std::string tail;
    if (indexFd >= 0 && st.st_size <= kLargestIndex) {
        const size_t length = static_cast<size_t>(std::min<off_t>(st.st_size, kIndexTail));
        if (PreadAll(indexFd, tail, st.st_size - static_cast<off_t>(length), length)) {
            if (static_cast<off_t>(length) == st.st_size) {
                indexOk = tail.substr(0, kIndexHeader.size()) == kIndexHeader;
            } else {
                indexOk = true;
            }
            std::vector<IndexEntry> seen = ParseIndex(tail, base);
            if (!seen.empty()) last = seen.back();
            else if (static_cast<off_t>(length) != st.st_size) indexOk = false;
        }
    }

    const long long clock =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const long nanoseconds = static_cast<long>(clock % 1000000000);
    // The caller's second was read a moment before this clock, which may already be in the
    // next one: its fraction beside the caller's second would sort this version before the
    // one kept earlier in that second. A save of the present is named by this one reading.
    const std::time_t clockSeconds = static_cast<std::time_t>(clock / 1000000000);
    const std::time_t at = clockSeconds >= now && clockSeconds - now <= 2 ? clockSeconds : now;
    IndexEntry entry;
    entry.Name = VersionName(base, at, nanoseconds, ::getpid());
    entry.Size = static_cast<std::int64_t>(bytes.size());
    entry.Hash = hash ? *hash : ContentHash(bytes);
    entry.User = user;
    entry.Machine = ThisMachine();
    entry.At = at;
    entry.Nanoseconds = nanoseconds;
    entry.Count = last.Count + 1;
    entry.Total = last.Total + bytes.size();
    // The version first and its line last: a kill in between leaves a file the index does
    // not name, never a line that names a version not yet whole.
    bool kept = WriteNewFile(folderFd, entry.Name, bytes, dirStat);

    if (kept && indexOk) {
        std::string line = IndexLine(entry);
        // A line a killed save left unfinished stays on a line of its own, unread.
        if (!tail.empty() && tail.back() != '\n') line = "\r\n" + line;
        kept = WriteAllAt(indexFd, line, st.st_size);
        if (entry.Count > limits.MostVersions || entry.Total > limits.MostBytes) {
            if (std::optional<std::vector<IndexEntry>> all = ReadIndex(folderFd, base))
                ThinFolder(folderFd, base, std::move(*all), now, limits, dirStat);
        }
    } else if (kept) {
        // No index yet, or one that is not ours: what the folder holds is indexed anew.
        std::vector<IndexEntry> entries = ListFolder(folderFd, base);
        for (IndexEntry& e : entries)
            if (e.Name == entry.Name) e = entry;
        ThinFolder(folderFd, base, std::move(entries), now, limits, dirStat);
    }
    if (indexFd >= 0) ::close(indexFd);
    ::close(folderFd);
    return kept;
}

bool KeepReplacedVersion(const std::string& file, const std::string& user, std::time_t now) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (static_cast<std::uint64_t>(st.st_size) > kLargestKeptVersion) return false;
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    return KeepReplacedVersion(file, bytes, user, now);
}

std::vector<HistoryVersion> HistoryOf(const std::string& file, std::time_t now) {
    std::vector<HistoryVersion> versions;
    const std::string folder = HistoryFolder(DataDirOf(file));
    const std::string base = BaseNameOf(file);
    // A member's link in the folder's place would list files from anywhere.
    const int folderFd = OpenFolder(folder);
    if (folderFd < 0) return versions;
    std::optional<std::vector<IndexEntry>> entries = ReadIndex(folderFd, base);
    if (!entries) entries = ListFolder(folderFd, base);
    std::set<std::string> names;
    for (const IndexEntry& e : *entries) {
        if (!names.insert(e.Name).second) continue;
        struct stat st {};
        // A version whose file is gone, is no plain file, or is not the size its line
        // says (cut short by a crash, or swapped since) is not offered.
        if (::fstatat(folderFd, e.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_size != e.Size)
            continue;
        HistoryVersion v;
        v.Path = folder + "/" + e.Name;
        v.At = e.At;
        v.Nanoseconds = e.Nanoseconds;
        v.User = e.User;
        v.Machine = e.Machine;
        v.Owner = OwnerName(st.st_uid);
        v.Size = e.Size;
        v.Hash = e.Hash;
        v.FromFuture = e.At > now + kHistoryClockSlack;
        versions.push_back(std::move(v));
    }
    ::close(folderFd);
    std::sort(versions.begin(), versions.end(), [](const HistoryVersion& a, const HistoryVersion& b) {
        if (a.FromFuture != b.FromFuture) return !a.FromFuture;
        return a.At != b.At ? a.At > b.At : a.Nanoseconds > b.Nanoseconds;
    });
    return versions;
}

void PruneHistory(const std::string& file, std::time_t now, const HistoryLimits& limits) {
    const std::string dataDir = DataDirOf(file);
    struct stat dirStat {};
    if (::stat(dataDir.empty() ? "." : dataDir.c_str(), &dirStat) != 0) return;
    const int folderFd = OpenFolder(HistoryFolder(dataDir));
    if (folderFd < 0) return;
    const std::string base = BaseNameOf(file);
    std::optional<std::vector<IndexEntry>> entries = ReadIndex(folderFd, base);
    if (!entries) entries = ListFolder(folderFd, base);
    std::vector<IndexEntry> kept = Thinned(*entries, now, limits, 1.0);
    std::set<std::string> stay;
    for (const IndexEntry& e : kept) stay.insert(e.Name);
    if (ReplaceIndex(folderFd, base, kept, dirStat)) {
        for (const IndexEntry& e : *entries) {
            if (stay.count(e.Name)) continue;
            ::unlinkat(folderFd, e.Name.c_str(), 0);
            ::unlinkat(folderFd, (e.Name + kWhoSuffix).c_str(), 0);
        }
    }
    ::close(folderFd);
}

bool ReadVersion(const HistoryVersion& version, std::string& bytes, std::string& why) {
    const int fd = ::open(version.Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = FileErrorReason(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = FileErrorReason(EINVAL);
    if (ok && static_cast<std::uint64_t>(st.st_size) > kLargestKeptVersion) {
        why = "it is larger than any version History keeps";
        ok = false;
    }
    ok = ok && PreadAll(fd, bytes, 0, static_cast<size_t>(st.st_size));
    if (ok && version.Hash != 0 && ContentHash(bytes) != version.Hash) {
        why = "its content is not what was kept";
        ok = false;
    } else if (!ok && why.empty()) {
        why = "it could not be read whole";
    }
    ::close(fd);
    return ok;
}

}  // namespace veldrin
