#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "plan/FileStamp.h"
#include "plan/LastSave.h"
#include "plan/LockHolder.h"
#include "plan/SharedFileLock.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

// Another copy of the program in a child process: it takes the lock with its record and
// says so on a pipe, then keeps it until it is killed, or lets go at once when asked.
class RecordingHolder {
public:
    RecordingHolder(const std::string& dataDir, const std::string& user, bool keep) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            FakeDesktop ui;
            SharedFileLock lock(ui, ui);
            LockHolderRecord record;
            record.UserName = [user] { return user; };
            lock.SetDataDir(dataDir);
            lock.SetHolderRecord(&record);
            if (!lock.AcquireFileLock()) ::_exit(1);
            if (!keep) lock.ReleaseFileLock();
            [[maybe_unused]] ssize_t w = ::write(fds[1], "h", 1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        ::close(fds[0]);
    }
    ~RecordingHolder() { Kill(); }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::string ClockText(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

TEST(LockHolder, RecordsRoundTripAndBrokenOnesReadAsNone) {
    LockHolderInfo info{"Ann Tester", "ws-12", 4242, 1766325731};
    EXPECT_EQ(ParseLockHolder(FormatLockHolder(info)), info);
    // A line break in the user name stays on its line.
    LockHolderInfo odd{"Ann\r\nTester", "ws-12", 7, 5};
    EXPECT_EQ(ParseLockHolder(FormatLockHolder(odd))->User, "Ann  Tester");
    const std::string whole = FormatLockHolder(info);
    for (size_t cut : {size_t(0), size_t(5), whole.size() / 2, whole.size() - 3})
        EXPECT_FALSE(ParseLockHolder(whole.substr(0, cut))) << cut;
    EXPECT_FALSE(ParseLockHolder("[Lock holder]\r\nAnn\r\nws\r\n-3\r\n5\r\n"));
    EXPECT_FALSE(ParseLockHolder("LOCKING\r\nAnn\r\nws\r\n3\r\n5\r\n"));
}

TEST(LockHolder, AWaitingCopySeesWhoHoldsTheLock) {
    TempDir dir;
    const std::time_t before = std::time(nullptr);
    RecordingHolder ann(dir.Path(), "Ann Tester", true);

    LockHolderRecord mine;
    const std::optional<LockHolderInfo> held = mine.Read(dir.Path());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->User, "Ann Tester");
    EXPECT_EQ(held->Machine, ThisMachine());
    EXPECT_EQ(held->Pid, ann.Pid());
    EXPECT_GE(held->Since, before);
    EXPECT_FALSE(HolderIsGone(*held));

    // The question the waiting copy asks names the holder, and so does its status panel.
    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    lock.SetHolderRecord(&mine);
    desktop.YesNoAnswers = {true};
    lock.SetGiveUpHandler([] {});
    EXPECT_FALSE(lock.AcquireFileLock());
    const std::string expected = "Waiting for Ann Tester on " + ThisMachine() + ", since " + ClockText(held->Since);
    ASSERT_EQ(desktop.Questions.size(), 1u);
    EXPECT_EQ(desktop.Questions[0].Text, std::string(kDriveOfflineQuestion) + "\n\n" + expected + ".");
    EXPECT_NE(std::find(desktop.StatusHistory.begin(), desktop.StatusHistory.end(), expected),
              desktop.StatusHistory.end());

    // Once it has gone, the lock is free and this copy's own record replaces Ann's.
    ann.Kill();
    mine.UserName = [] { return std::string("Bo"); };
    ASSERT_TRUE(lock.AcquireFileLock());
    EXPECT_EQ(mine.Read(dir.Path())->User, "Bo");
    EXPECT_EQ(mine.Read(dir.Path())->Pid, ::getpid());
}

TEST(LockHolder, ARecordOfAProcessThatHasEndedIsCalledSo) {
    TempDir dir;
    // Ann's copy took the lock and ended; now a copy that keeps no record holds it.
    RecordingHolder ann(dir.Path(), "Ann Tester", false);
    const pid_t annPid = ann.Pid();
    ann.Kill();
    FakeDesktop other;
    SharedFileLock silent(other, other);
    silent.SetDataDir(dir.Path());
    ASSERT_TRUE(silent.AcquireFileLock());

    LockHolderRecord mine;
    const std::optional<LockHolderInfo> stale = mine.Read(dir.Path());
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->Pid, annPid);
    EXPECT_TRUE(HolderIsGone(*stale));
    EXPECT_NE(mine.WaitingText(dir.Path(), kWaitingForFileAccess).find("(that process has ended)"),
              std::string::npos);
    // A process on another machine is never called gone from here.
    LockHolderInfo elsewhere = *stale;
    elsewhere.Machine = ThisMachine() + "-elsewhere";
    EXPECT_FALSE(HolderIsGone(elsewhere));
}

TEST(LockHolder, NoRecordMeansThePlainWaitingText) {
    TempDir dir;
    LockHolderRecord mine;
    EXPECT_EQ(mine.WaitingText(dir.Path(), kWaitingForFileAccess), kWaitingForFileAccess);
    // Something else in its place, even a link to a real record, is not read through.
    LockHolderRecord writer;
    writer.UserName = [] { return std::string("Ann"); };
    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0777), 0);
    writer.Taken(dir.File("real"));
    ASSERT_EQ(::symlink(LockHolderPath(dir.File("real")).c_str(), LockHolderPath(dir.Path()).c_str()), 0);
    EXPECT_FALSE(mine.Read(dir.Path()));
    // Nor is the link written through.
    writer.UserName = [] { return std::string("Bo"); };
    writer.Taken(dir.Path());
    EXPECT_EQ(mine.Read(dir.File("real"))->User, "Ann");
}

TEST(LockHolder, TheRecordGetsTheDirectorysReadAndWriteBits) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 02775), 0);
    const mode_t old = ::umask(077);
    LockHolderRecord writer;
    writer.Taken(dir.Path());
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(LockHolderPath(dir.Path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(LastSave, TheRecordNamesTheSaverWhileItDescribesTheFile) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    EXPECT_FALSE(LastSaveOf(plan));  // no file, nobody saved it
    test::WriteFile(plan, "[Projects]\r\n0\r\n");
    const std::time_t before = std::time(nullptr);
    RecordLastSave(plan, "Ann Tester", *StampOf(plan));
    std::optional<LastSaveInfo> last = LastSaveOf(plan);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->User, "Ann Tester");
    EXPECT_GE(last->At, before);
    EXPECT_EQ(LastSavedText(*last).rfind("Last saved by Ann Tester at ", 0), 0u);
    const FileStamp recorded = *StampOf(plan);
    ASSERT_TRUE(LastSaveOf(plan, recorded));
    EXPECT_EQ(LastSaveOf(plan, recorded)->User, "Ann Tester");

    // A copy that keeps no record saved since: the file's own account and time speak.
    test::WriteFile(plan, "[Projects]\r\n1\r\n\r\n[Name]\r\nA\r\n[NrProcesses]\r\n0\r\n");
    last = LastSaveOf(plan);
    ASSERT_TRUE(last);
    EXPECT_NE(last->User, "Ann Tester");
    // The stamp a reader took of the new content is what the record is held against.
    ASSERT_TRUE(LastSaveOf(plan, *StampOf(plan)));
    EXPECT_EQ(LastSaveOf(plan, *StampOf(plan))->User, last->User);
    EXPECT_FALSE(last->User.empty());
    struct stat st {};
    ASSERT_EQ(::stat(plan.c_str(), &st), 0);
    EXPECT_EQ(last->At, st.st_mtime);
}

TEST(LastSave, ABrokenRecordFallsBackToTheFile) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    test::WriteFile(plan, "x");
    for (const char* bytes : {"", "[Last save]\r\nAnn\r\n12", "[Last save]\r\nAnn\r\nx\r\n1\r\n2\r\n3\r\n",
                              "[Other]\r\nAnn\r\n1\r\n1\r\n2\r\n3\r\n"}) {
        test::WriteFile(LastSavePath(plan), bytes);
        ASSERT_TRUE(LastSaveOf(plan)) << bytes;
        EXPECT_NE(LastSaveOf(plan)->User, "Ann") << bytes;
    }
}

// The form the file's dates were written in goes after the fields older copies read, so
// they read the record as before; a record without it gives no form.
TEST(LastSave, TheRecordKeepsTheDateFormWhereOlderCopiesPassItOver) {
    TempDir dir;
    const std::string plan = dir.File("Projects.txt");
    test::WriteFile(plan, "[Projects]\r\n0\r\n");
    RecordLastSave(plan, "Ann", *StampOf(plan));
    // The record is padded with empty lines so that the next one fits in place; the
    // comparison is of the lines before the padding.
    auto unpadded = [](std::string record) {
        record.erase(record.find_last_not_of("\r\n") + 1);
        return record + "\r\n";
    };
    const std::string older = unpadded(test::ReadFile(LastSavePath(plan)));
    EXPECT_EQ(LastSaveOf(plan)->DateForm, "");
    RecordLastSave(plan, "Ann", *StampOf(plan), "dd.MM.yyyy");
    const std::string newer = unpadded(test::ReadFile(LastSavePath(plan)));
    ASSERT_TRUE(LastSaveOf(plan));
    EXPECT_EQ(LastSaveOf(plan)->DateForm, "dd.MM.yyyy");
    EXPECT_EQ(LastSaveOf(plan)->User, "Ann");
    // Line for line what an older record holds (but the time), then the form. A record may
    // be padded with empty lines where it was written over in place; readers skip them.
    auto linesOf = [](const std::string& record) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < record.size();) {
            const size_t end = record.find("\r\n", at);
            if (end == std::string::npos) break;
            lines.push_back(record.substr(at, end - at));
            at = end + 2;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        if (lines.size() > 2) lines[2].clear();  // the time of the save
        return lines;
    };
    const std::vector<std::string> was = linesOf(older), is = linesOf(newer);
    ASSERT_EQ(is.size(), was.size() + 2);
    EXPECT_TRUE(std::equal(was.begin(), was.end(), is.begin()));
    EXPECT_EQ(is[was.size()], "[Date form]");
    EXPECT_EQ(is[was.size() + 1], "dd.MM.yyyy");
}

