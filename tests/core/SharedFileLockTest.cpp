#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "plan/FileStamp.h"
#include "plan/SharedFileLock.h"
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

TEST_F(SharedFileLockTest, FreeLockIsTakenAtOnceAndTheFileEmptied) {
    test::WriteFile(dir.File("LOCKING.BIN"), "leftover");
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(desktop.Pauses, 0);
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_EQ(StampOf(dir.File("LOCKING.BIN"))->Size, 0);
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

TEST_F(SharedFileLockTest, UnreachableDirectoryKeepsAsking) {
    lock.SetDataDir(dir.File("gone"));
    desktop.YesNoAnswers = {true};
    EXPECT_FALSE(lock.AcquireFileLock());
    EXPECT_EQ(desktop.Questions.size(), 1u);
}
