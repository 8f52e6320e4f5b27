#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <string>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedPaths.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

// The lock_holder program in a child process, driven through its stdin and stdout.
class LockHolderProcess {
public:
    explicit LockHolderProcess(const std::string& dataDir) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::execl(VELDRIN_LOCK_HOLDER, VELDRIN_LOCK_HOLDER, dataDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = ::fdopen(fromChild[0], "r");
    }
    ~LockHolderProcess() {
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) ::fclose(out_);
    }
    std::string ReadLine() {
        char buf[64] = {};
        if (!::fgets(buf, sizeof buf, out_)) return {};
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    void Send(const std::string& line) {
        std::string l = line + "\n";
        ASSERT_EQ(::write(in_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
};

class SharedFileLockTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    void SetUp() override {
        lock.SetDataDir(dir.Path());
        desktop.Status = "Ready";
    }
};

}  // namespace

// The lock file's content means nothing and is never written: a teammate who gave it a
// second name (the plan's) must not have that file emptied by the next lock.
TEST_F(SharedFileLockTest, FreeLockIsTakenAtOnceAndTheFileLeftAsItIs) {
    test::WriteFile(dir.File("LOCKING.BIN"), "leftover");
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(desktop.Pauses, 0);
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_EQ(test::ReadFile(dir.File("LOCKING.BIN")), "leftover");
    // The pointer is set back to normal on success, whoever set it before.
    ASSERT_FALSE(desktop.Pointers.empty());
    EXPECT_EQ(desktop.Pointers.back(), PointerShape::Normal);
    EXPECT_EQ(desktop.Status, "Ready");
    lock.ReleaseFileLock();
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(FileExists(dir.File("LOCKING.BIN")));  // never deleted
}

TEST_F(SharedFileLockTest, TwoHandlesInOneProcessExcludeEachOther) {
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    // The other handle lets go during the first failed attempt's pause.
    desktop.OnPause = [&] { other.ReleaseFileLock(); };
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Pauses, 11);  // one failed attempt: eleven slices of 10 ms
    EXPECT_EQ(desktop.PausedMs, 110);
}

TEST_F(SharedFileLockTest, AsksEveryTwentySixFailedAttemptsAndEndsOnYes) {
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());

    desktop.YesNoAnswers = {false, true};
    bool gaveUp = false;
    lock.SetGiveUpHandler([&] { gaveUp = true; });
    EXPECT_FALSE(lock.AcquireFileLock());
    EXPECT_TRUE(gaveUp);
    EXPECT_FALSE(lock.Held());
    ASSERT_EQ(desktop.Questions.size(), 2u);
    EXPECT_EQ(desktop.Questions[0].Text,
              "The drive where the datafiles are located just went offline.\nClick OK to shut down Veldrin at once.");
    EXPECT_EQ(desktop.Questions[0].Icon, MessageIcon::Information);
    EXPECT_EQ(desktop.Pauses, 2 * 26 * 11);  // 26 failed attempts before each question
    EXPECT_EQ(desktop.EventRounds, 2);
    EXPECT_EQ(desktop.Status, "Waiting for file access");
    // After the No the pointer shows a starting program until the lock comes or the user ends.
    EXPECT_NE(std::find(desktop.Pointers.begin(), desktop.Pointers.end(), PointerShape::AppStarting),
              desktop.Pointers.end());
}

// The program told to end (SIGTERM) while it waits: the wait stops within the pause it is
// in, asks nothing and ends nothing itself; the caller's operation gives way.
TEST_F(SharedFileLockTest, AWaitStopsWhenTheProgramIsToEnd) {
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    desktop.OnPause = [&] {
        if (desktop.Pauses == 30) desktop.EndingValue = true;
    };
    bool gaveUp = false;
    lock.SetGiveUpHandler([&] { gaveUp = true; });
    EXPECT_FALSE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Pauses, 30);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.Waiting());
    EXPECT_FALSE(lock.Failed());  // no failure to report: the directory is fine
    EXPECT_FALSE(gaveUp);
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_TRUE(desktop.Messages.empty());
    EXPECT_EQ(desktop.Status, "Ready");
    EXPECT_EQ(desktop.Pointers.back(), PointerShape::Normal);
}

TEST_F(SharedFileLockTest, StatusTextComesBackAfterAWaitWithAQuestion) {
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    desktop.YesNoAnswers = {false};
    desktop.OnPause = [&] {
        if (!desktop.Questions.empty()) other.ReleaseFileLock();
    };
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Questions.size(), 1u);
    EXPECT_EQ(desktop.Status, "Ready");
    EXPECT_EQ(desktop.Pointers.back(), PointerShape::Normal);
}

TEST_F(SharedFileLockTest, SecondCallReopensInsteadOfNesting) {
    ASSERT_TRUE(lock.AcquireFileLock());
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Pauses, 0);
    lock.ReleaseFileLock();  // the first release ends the hold
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    EXPECT_EQ(otherDesktop.Pauses, 0);
}

TEST_F(SharedFileLockTest, WaitsForAnotherProcessAndGetsItWithinOnePause) {
    LockHolderProcess holder(dir.Path());
    ASSERT_EQ(holder.ReadLine(), "held");
    int releasedAfterPauses = -1;
    desktop.OnPause = [&] {
        // Let the other process go once this copy has failed three times.
        if (desktop.Pauses == 3 * 11) {
            holder.Send("release");
            EXPECT_EQ(holder.ReadLine(), "released");
            releasedAfterPauses = desktop.Pauses;
        }
    };
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(releasedAfterPauses, 33);
    // The attempt right after that pause succeeds: no further pause.
    EXPECT_EQ(desktop.Pauses, 33);
}

TEST_F(SharedFileLockTest, HolderKilledWithSigkillFreesTheLock) {
    LockHolderProcess holder(dir.Path());
    ASSERT_EQ(holder.ReadLine(), "held");
    desktop.OnPause = [&] {
        if (desktop.Pauses == 11) holder.Kill();
    };
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Pauses, 11);
}

// What a team's directory can hold in place of a usable lock file. Each is refused at
// once, with no wait and no "offline" question; the message names the file and the reason,
// is shown once however often the lock is tried, and again only after the lock was had.
struct Obstacle {
    const char* Label;
    const char* DataDir;  // relative to the test directory
    std::function<void(const TempDir&)> Plant;
    std::function<void(const TempDir&)> Clear;
    const char* Reason;
    const char* Advice;
};

void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.Label; }

class LockObstacles : public ::testing::TestWithParam<Obstacle> {};

TEST_P(LockObstacles, RefusedAtOnceAndReportedOnce) {
    const Obstacle& o = GetParam();
    TempDir dir;
    std::filesystem::create_directories(dir.File("team"));
    const std::string victim = dir.File("victim.txt");
    test::WriteFile(victim, "the victim's own file");
    o.Plant(dir);
    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.File(o.DataDir));

    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(lock.AcquireFileLock());
        EXPECT_TRUE(lock.Failed());
        EXPECT_FALSE(lock.Held());
    }
    EXPECT_EQ(desktop.Pauses, 0);
    EXPECT_TRUE(desktop.Questions.empty());
    ASSERT_EQ(desktop.Messages.size(), 1u);
    const std::string& text = desktop.Messages[0].Text;
    EXPECT_NE(text.find(lock.LockFilePath()), std::string::npos) << text;
    EXPECT_NE(text.find(o.Reason), std::string::npos) << text;
    EXPECT_NE(text.find(o.Advice), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(victim), "the victim's own file");

    o.Clear(dir);
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_FALSE(lock.Failed());
    lock.ReleaseFileLock();
    std::filesystem::remove_all(dir.File(o.DataDir) + "/LOCKING.BIN");
    if (std::string(o.DataDir) != "team") std::filesystem::remove_all(dir.File(o.DataDir));
    o.Plant(dir);
    EXPECT_FALSE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Messages.size(), 2u);
}

void Remove(const TempDir& dir, const char* name) { std::filesystem::remove_all(dir.File(name)); }

INSTANTIATE_TEST_SUITE_P(
    Directory, LockObstacles,
    ::testing::Values(
        Obstacle{"LinkToAFileOfTheVictims", "team",
                 [](const TempDir& d) { std::filesystem::create_symlink(d.File("victim.txt"), d.File("team/LOCKING.BIN")); },
                 [](const TempDir& d) { Remove(d, "team/LOCKING.BIN"); }, "symbolic link", "remove it"},
        Obstacle{"DanglingLink", "team",
                 [](const TempDir& d) { std::filesystem::create_symlink(d.File("team/nowhere"), d.File("team/LOCKING.BIN")); },
                 [](const TempDir& d) { Remove(d, "team/LOCKING.BIN"); }, "symbolic link", "remove it"},
        Obstacle{"ADirectory", "team",
                 [](const TempDir& d) { std::filesystem::create_directory(d.File("team/LOCKING.BIN")); },
                 [](const TempDir& d) { Remove(d, "team/LOCKING.BIN"); }, "Is a directory", "remove it"},
        Obstacle{"AFifo", "team", [](const TempDir& d) { ::mkfifo(d.File("team/LOCKING.BIN").c_str(), 0666); },
                 [](const TempDir& d) { Remove(d, "team/LOCKING.BIN"); }, "not a plain file", "remove it"},
        Obstacle{"NoDataDirectory", "gone", [](const TempDir&) {},
                 [](const TempDir& d) { std::filesystem::create_directory(d.File("gone")); }, "No such file or directory",
                 "Options page"},
        Obstacle{"DataDirectoryIsAFile", "plain", [](const TempDir& d) { test::WriteFile(d.File("plain"), "x"); },
                 [](const TempDir& d) {
                     Remove(d, "plain");
                     std::filesystem::create_directory(d.File("plain"));
                 },
                 "Not a directory", "Options page"}),
    [](const auto& info) { return std::string(info.param.Label); });

// The lock file another member's copy will open is created for the group, whatever
// this user's umask; an own lock file an older copy left with the umask's bits is widened.
TEST_F(SharedFileLockTest, LockFileBitsFollowTheDirectoryWhateverTheUmask) {
    const std::string file = dir.File("LOCKING.BIN");
    for (mode_t dirMode : {02770u, 0775u, 0700u}) {
        SCOPED_TRACE(dirMode);
        std::filesystem::remove(file);
        ASSERT_EQ(::chmod(dir.Path().c_str(), dirMode), 0);
        mode_t old = ::umask(077);
        ASSERT_TRUE(lock.AcquireFileLock());
        ::umask(old);
        lock.ReleaseFileLock();
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, ModeFollowingDirectory(dirMode));
    }
    EXPECT_EQ(ModeFollowingDirectory(02770), 0660u);
    EXPECT_EQ(ModeFollowingDirectory(0775), 0664u);
    EXPECT_EQ(ModeFollowingDirectory(0750), 0640u);
    EXPECT_EQ(ModeFollowingDirectory(0700), 0600u);

    ASSERT_EQ(::chmod(dir.Path().c_str(), 02770), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(lock.AcquireFileLock());
    lock.ReleaseFileLock();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    ::chmod(dir.Path().c_str(), 0700);
}
