#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <set>
#include <string>

#include "plan/LockHolder.h"
#include "plan/SaveHistory.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

// Waits for real and keeps waiting, as a copy with a patient user would.
struct WaitingDesktop : test::SilentDesktop {
    void Pause(int milliseconds) override { ::usleep(static_cast<useconds_t>(milliseconds) * 1000); }
};

// A copy of the program as the saves see it: a lock that knows whose it is.
struct Copy {
    WaitingDesktop ui;
    SharedFileLock lock{ui, ui};
    LockHolderRecord record;
    Copy(const std::string& dataDir, const std::string& user) {
        record.UserName = [user] { return user; };
        lock.SetDataDir(dataDir);
        lock.SetHolderRecord(&record);
    }
    bool Save(const std::string& path, const std::string& bytes) {
        return SaveSharedFile(path, bytes, lock, std::nullopt, true).Written;
    }
};

std::string Version(int writer, int n) {
    // Long enough that a torn copy would show.
    return "[Projects]\r\n" + std::to_string(writer) + "/" + std::to_string(n) + "\r\n" + std::string(20000, 'x') +
           "\r\nend\r\n";
}

// A version exactly as one writer wrote it, not a torn one.
bool IsWholeVersion(const std::string& bytes) {
    const size_t start = bytes.find("\r\n");
    const size_t slash = bytes.find('/', start);
    const size_t end = bytes.find("\r\n", start + 2);
    if (start == std::string::npos || slash == std::string::npos || end == std::string::npos) return false;
    const int writer = std::atoi(bytes.substr(start + 2, slash - start - 2).c_str());
    const int n = std::atoi(bytes.substr(slash + 1, end - slash - 1).c_str());
    return bytes == Version(writer, n);
}

}  // namespace

TEST(SaveHistory, EverySaveKeepsTheVersionItReplacedNewestFirst) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    Copy ann(dir.Path(), "Ann Tester");
    ASSERT_TRUE(ann.Save(plan, "first"));
    EXPECT_TRUE(HistoryOf(plan).empty());  // nothing was replaced
    ASSERT_TRUE(ann.Save(plan, "second"));
    Copy bo(dir.Path(), "Bo");
    ASSERT_TRUE(bo.Save(plan, "third"));

    const std::vector<HistoryVersion> versions = HistoryOf(plan);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(test::ReadFile(versions[0].Path), "second");
    EXPECT_EQ(versions[0].User, "Bo");
    EXPECT_EQ(versions[0].Machine, ThisMachine());
    EXPECT_EQ(test::ReadFile(versions[1].Path), "first");
    EXPECT_EQ(versions[1].User, "Ann Tester");
    EXPECT_LE(std::time(nullptr) - versions[0].At, 60);
    // Each shared file has its own versions.
    ASSERT_TRUE(bo.Save(dir.File("catagor.txt"), "c1"));
    ASSERT_TRUE(bo.Save(dir.File("catagor.txt"), "c2"));
    EXPECT_EQ(HistoryOf(dir.File("catagor.txt")).size(), 1u);
    EXPECT_EQ(HistoryOf(plan).size(), 2u);
}

TEST(SaveHistory, ACopyThatKeepsNoHistoryLeavesTheFolderAlone) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    FakeDesktop ui;
    SharedFileLock plain(ui, ui);
    plain.SetDataDir(dir.Path());
    for (const char* bytes : {"a", "b", "c"})
        ASSERT_TRUE(SaveSharedFile(plan, bytes, plain, std::nullopt, true).Written);
    EXPECT_FALSE(FileExists(HistoryFolder(dir.Path())));
}

// A save every ten minutes for three weeks, thinned: the last hour whole, then no two in
// one hour for the last day and no two in one day before that, yet no hour or day that
// had a version is left without one.
TEST(SaveHistory, ThinningKeepsTheNewestWholeAndFewerTheOlderTheyAre) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    const std::time_t start = 1700000000;
    constexpr int kSaves = 21 * 24 * 6;
    const HistoryLimits wide{100000, std::uint64_t{1} << 30};
    SetHistoryLimits(wide);
    std::vector<std::time_t> times;
    for (int i = 0; i < kSaves; ++i) {
        times.push_back(start + i * 600);
        ASSERT_TRUE(KeepReplacedVersion(plan, "v" + std::to_string(i), "Ann", times.back()));
    }
    const std::time_t now = times.back();
    ASSERT_EQ(HistoryOf(plan, now).size(), size_t(kSaves));  // within the limits nothing goes
    PruneHistory(plan, now, wide);
    const std::vector<HistoryVersion> kept = HistoryOf(plan, now);
    std::set<std::time_t> at;
    for (const HistoryVersion& v : kept) at.insert(v.At);
    std::set<long long> hours, days;
    ASSERT_GT(kept.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(kept[i].At, times[times.size() - 1 - i]);  // the newest, whole
    for (size_t i = 10; i < kept.size(); ++i) {
        const long long age = now - kept[i].At;
        if (age < 3600) continue;
        if (age < 86400) EXPECT_TRUE(hours.insert(age / 3600).second) << age;
        else EXPECT_TRUE(days.insert(age / 86400).second) << age;
    }
    for (std::time_t t : times) {
        const long long age = now - t;
        if (age < 3600) EXPECT_TRUE(at.count(t)) << "a version of the last hour went: " << age;
    }
    EXPECT_GE(hours.size(), 21u);
    EXPECT_EQ(days.size(), 20u);
    EXPECT_LT(kept.size(), 60u);
    // Every kept version still reads as what was kept.
    std::string bytes, why;
    ASSERT_TRUE(ReadVersion(kept.back(), bytes, why)) << why;
    EXPECT_EQ(bytes, "v" + std::to_string((kept.back().At - start) / 600));
    SetHistoryLimits({});
}

// The limits hold after every save, whatever the saves' pace: count and bytes alike, and
// a file larger than History may hold is never copied into it.
TEST(SaveHistory, SavesKeepHistoryWithinItsCountAndBytes) {
    struct Case {
        const char* name;
        HistoryLimits limits;
        size_t versionBytes;
        size_t mostVersions;  // as the limits allow
    } cases[] = {
        {"count", {20, 1 << 20}, 100, 20},
        {"bytes", {1000, 10000}, 1000, 10},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string plan = dir.File("Projects.txt");
        SetHistoryLimits(c.limits);
        for (int i = 0; i < 100; ++i) {
            std::string bytes(c.versionBytes, 'a' + i % 26);
            ASSERT_TRUE(KeepReplacedVersion(plan, bytes, "Ann", 1700000000 + i)) << c.name;
            const std::vector<HistoryVersion> versions = HistoryOf(plan, 1700000000 + i);
            ASSERT_LE(versions.size(), c.mostVersions) << c.name << " after " << i;
            EXPECT_EQ(versions.front().At, 1700000000 + i) << c.name;
        }
        // What the index lists is all the folder holds: thinned versions are gone.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(HistoryFolder(dir.Path())))
            files += entry.path().filename().string().find('~') != std::string::npos;
        EXPECT_EQ(files, HistoryOf(plan, 1700000100).size()) << c.name;
        // Larger than the whole of History may be: not kept, and the folder is as it was.
        EXPECT_FALSE(KeepReplacedVersion(plan, std::string(c.limits.MostBytes + 1, 'x'), "Ann", 1700000200))
            << c.name;
        EXPECT_EQ(HistoryOf(plan, 1700000200).front().At, 1700000099) << c.name;
    }
    SetHistoryLimits({});
    // A planted sparse giant in the plan's place is neither copied nor read whole.
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    const int fd = ::open(plan.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kLargestKeptVersion) + 1), 0);
    ::close(fd);
    Copy ann(dir.Path(), "Ann");
    EXPECT_TRUE(ann.Save(plan, "[Projects]\r\n0\r\n"));
    EXPECT_TRUE(HistoryOf(plan).empty());
    EXPECT_EQ(test::ReadFile(plan), "[Projects]\r\n0\r\n");
}

// The index and the folder are a teammate's to write. What a line claims is shown as a
// claim beside the file's real owner; a version dated in the future is listed last; a
// line naming a file outside the folder, a link, or a file not of its recorded size is
// not offered; and an index that is not one is built anew from the folder.
TEST(SaveHistory, AHostileIndexNamesOnlyVersionsOfThisFileAndShowsTheirOwner) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    Copy ann(dir.Path(), "Ann");
    ASSERT_TRUE(ann.Save(plan, "one"));
    ASSERT_TRUE(ann.Save(plan, "two"));
    const std::vector<HistoryVersion> real = HistoryOf(plan);
    ASSERT_EQ(real.size(), 1u);
    const std::string folder = HistoryFolder(dir.Path());
    const std::time_t future = std::time(nullptr) + 365 * 86400;
    const std::string futureName = "Projects.txt~" + std::to_string(future) + ".000000000~1";
    test::WriteFile(folder + "/" + futureName, "evil");
    test::WriteFile(dir.File("secret"), "theirs");
    ASSERT_EQ(::symlink(dir.File("secret").c_str(), (folder + "/Projects.txt~1700000001.000000000~1").c_str()), 0);
    test::WriteFile(folder + "/Projects.txt~1700000002.000000000~1", "longer than it says");
    std::string index = test::ReadFile(HistoryIndexPath(plan));
    index += futureName + "\t4\t0000000000000000\t2\t7\tAnn Tester\xE2\x80\xAE\tws-1\r\n";
    index += "Projects.txt~1700000001.000000000~1\t6\t0000000000000000\t3\t13\tx\tx\r\n";
    index += "Projects.txt~1700000002.000000000~1\t3\t0000000000000000\t4\t16\tx\tx\r\n";
    index += "../secret\t6\t0000000000000000\t5\t22\tx\tx\r\n";
    index += "Projects.txt~1700000003.000000000~1/../../secret\t6\t0000000000000000\t6\t28\tx\tx\r\n";
    test::WriteFile(HistoryIndexPath(plan), index);
    if (::geteuid() == 0) ASSERT_EQ(::chown((folder + "/" + futureName).c_str(), 4242, 4242), 0);

    const std::vector<HistoryVersion> listed = HistoryOf(plan);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Path, real[0].Path);
    EXPECT_FALSE(listed[0].FromFuture);
    EXPECT_EQ(listed[1].At, future);
    EXPECT_TRUE(listed[1].FromFuture);
    EXPECT_EQ(listed[1].User, "Ann Tester\xE2\x80\xAE");  // the claim, kept as a claim
    if (::geteuid() == 0) EXPECT_EQ(listed[1].Owner, "user 4242");
    struct passwd* me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me);
    EXPECT_EQ(listed[0].Owner, me->pw_name);
    // A version swapped after it was kept is refused when chosen.
    test::WriteFile(listed[0].Path, "owt");
    std::string bytes, why;
    EXPECT_FALSE(ReadVersion(HistoryOf(plan)[0], bytes, why));
    EXPECT_FALSE(why.empty());

    // Garbage in the index's place: the next save indexes the folder anew.
    test::WriteFile(HistoryIndexPath(plan), "no index at all\n");
    ASSERT_TRUE(ann.Save(plan, "three"));
    const std::vector<HistoryVersion> rebuilt = HistoryOf(plan);
    ASSERT_GE(rebuilt.size(), 2u);
    EXPECT_EQ(test::ReadFile(rebuilt[0].Path), "two");
    EXPECT_EQ(test::ReadFile(dir.File("secret")), "theirs");
}

// A save's second is read before the file, and the clock may pass into the next second
// while the file is read: the version kept then is still the newest in the list.
TEST(SaveHistory, AVersionKeptAsTheSecondTurnsIsListedNewest) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    const std::time_t now = std::time(nullptr);
    test::WriteFile(plan, "first");
    ASSERT_TRUE(KeepReplacedVersion(plan, "Ann", now));
    test::WriteFile(plan, "second");
    ASSERT_TRUE(KeepReplacedVersion(plan, "Ann", now - 1));
    const std::vector<HistoryVersion> versions = HistoryOf(plan);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(test::ReadFile(versions[0].Path), "second");
}

TEST(SaveHistory, SeveralProcessesSavingAtOnceEachKeepWhatTheyReplaced) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    test::WriteFile(plan, Version(0, 0));
    constexpr int kWriters = 4, kSaves = 10;
    std::vector<pid_t> children;
    for (int w = 1; w <= kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            Copy copy(dir.Path(), "writer " + std::to_string(w));
            for (int n = 1; n <= kSaves; ++n)
                if (!copy.Save(plan, Version(w, n))) ::_exit(1);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> valid{Version(0, 0)};
    for (int w = 1; w <= kWriters; ++w)
        for (int n = 1; n <= kSaves; ++n) valid.insert(Version(w, n));
    const std::vector<HistoryVersion> versions = HistoryOf(plan);
    ASSERT_EQ(versions.size(), size_t(kWriters * kSaves));
    std::set<std::string> seen;
    for (const HistoryVersion& v : versions) {
        const std::string bytes = test::ReadFile(v.Path);
        EXPECT_TRUE(valid.count(bytes)) << v.Path;
        EXPECT_TRUE(seen.insert(bytes).second) << "kept twice: " << v.Path;
    }
    // Together with the file, every version ever written is there exactly once.
    seen.insert(test::ReadFile(plan));
    EXPECT_EQ(seen, valid);
}

TEST(SaveHistory, AKillDuringSavesLeavesEveryKeptVersionWhole) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    test::WriteFile(plan, Version(0, 0));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        Copy copy(dir.Path(), "Ann");
        for (int n = 1;; ++n) {
            copy.Save(plan, Version(1, n));
            if (n == 3) [[maybe_unused]] ssize_t w = ::write(ready[1], "r", 1);
        }
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::usleep(20000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::vector<HistoryVersion> versions = HistoryOf(plan);
    ASSERT_GE(versions.size(), 3u);
    for (const HistoryVersion& v : versions) EXPECT_TRUE(IsWholeVersion(test::ReadFile(v.Path))) << v.Path;
    EXPECT_TRUE(IsWholeVersion(test::ReadFile(plan)));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SaveHistory, LinksInTheFolderAreNotVersions) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    Copy ann(dir.Path(), "Ann");
    ASSERT_TRUE(ann.Save(plan, "one"));
    ASSERT_TRUE(ann.Save(plan, "two"));
    ASSERT_EQ(HistoryOf(plan).size(), 1u);
    // A member's link dressed as a version, pointing at a file of theirs.
    test::WriteFile(dir.File("secret"), "theirs");
    const std::string fake = HistoryFolder(dir.Path()) + "/Projects.txt~1700000000.000000000~1";
    ASSERT_EQ(::symlink(dir.File("secret").c_str(), fake.c_str()), 0);
    EXPECT_EQ(HistoryOf(plan).size(), 1u);
    // And the folder itself replaced by a link lists nothing and keeps nothing through it.
    std::filesystem::rename(HistoryFolder(dir.Path()), dir.File("elsewhere"));
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), HistoryFolder(dir.Path()).c_str()), 0);
    EXPECT_TRUE(HistoryOf(plan).empty());
    EXPECT_TRUE(ann.Save(plan, "three"));  // the save itself goes on
    EXPECT_EQ(test::ReadFile(plan), "three");
}
