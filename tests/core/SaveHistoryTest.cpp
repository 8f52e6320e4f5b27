#include <gtest/gtest.h>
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

TEST(SaveHistory, PruningKeepsTheNewestHundredOrThirtyDaysWhicheverIsMore) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    test::WriteFile(plan, "v");
    const std::time_t start = 1700000000;
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(KeepReplacedVersion(plan, "Ann", start + i * 60));
    // All of them are younger than thirty days at the last save: all are kept.
    EXPECT_EQ(HistoryOf(plan).size(), 120u);
    // A month on, only the newest hundred stay.
    const std::time_t later = start + 120 * 60 + kHistoryKeepSeconds;
    PruneHistory(plan, later);
    const std::vector<HistoryVersion> kept = HistoryOf(plan);
    ASSERT_EQ(kept.size(), kHistoryKeepVersions);
    EXPECT_EQ(kept.front().At, start + 119 * 60);
    EXPECT_EQ(kept.back().At, start + 20 * 60);
    // A new save keeps its version and lets the oldest go.
    ASSERT_TRUE(KeepReplacedVersion(plan, "Ann", later));
    const std::vector<HistoryVersion> after = HistoryOf(plan);
    ASSERT_EQ(after.size(), kHistoryKeepVersions);
    EXPECT_EQ(after.front().At, later);
    EXPECT_EQ(after.back().At, start + 21 * 60);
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
