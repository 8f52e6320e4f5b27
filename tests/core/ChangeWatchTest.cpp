#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/ChangeWatch.h"
#include "plan/ProjectFile.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

class ChangeWatchTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    SharedFileState plan, timeProjects, catagories;
    std::optional<FileStamp>& projectTime = plan.Stamp;
    std::optional<FileStamp>& timeProjectsTime = timeProjects.Stamp;
    std::optional<FileStamp>& catagoryTime = catagories.Stamp;
    bool& unsavedPlan = plan.Unsaved;
    std::vector<std::string> reloads;

    void SetUp() override { lock.SetDataDir(dir.Path()); }

    std::vector<WatchedFile> Files() {
        return {
            {dir.File("Projects.txt"), &plan, [&] { reloads.push_back("plan"); }},
            {dir.File("TimePrjs.txt"), &timeProjects, [&] { reloads.push_back("time"); }},
            {dir.File("catagor.txt"), &catagories, [&] { reloads.push_back("catagories"); }},
        };
    }
    void Save(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileAtomically(dir.File(name), bytes).Ok);
    }
};

}  // namespace

TEST_F(ChangeWatchTest, ReloadsWhatChangedAndRemembersItsStamp) {
    Save("Projects.txt", "[Projects]\r\n0\r\n");
    Save("TimePrjs.txt", "x");
    Save("catagor.txt", "y");
    CheckForChanges(Files(), lock, desktop);
    EXPECT_EQ(reloads, (std::vector<std::string>{"plan", "time", "catagories"}));
    EXPECT_EQ(projectTime, StampOf(dir.File("Projects.txt")));

    // Nothing changed: nothing is read again (a copy's own save stores its stamp too).
    reloads.clear();
    CheckForChanges(Files(), lock, desktop);
    EXPECT_TRUE(reloads.empty());

    Save("catagor.txt", "z");
    CheckForChanges(Files(), lock, desktop);
    EXPECT_EQ(reloads, std::vector<std::string>{"catagories"});
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(desktop.Questions.empty());
}

TEST_F(ChangeWatchTest, StopsAtTheFirstMissingFile) {
    Save("TimePrjs.txt", "x");
    Save("catagor.txt", "y");
    CheckForChanges(Files(), lock, desktop);  // no project file: nothing is looked at
    EXPECT_TRUE(reloads.empty());
    EXPECT_FALSE(timeProjectsTime);

    Save("Projects.txt", "[Projects]\r\n0\r\n");
    ::unlink(dir.File("TimePrjs.txt").c_str());
    CheckForChanges(Files(), lock, desktop);  // no time projects: categories not looked at
    EXPECT_EQ(reloads, std::vector<std::string>{"plan"});
    EXPECT_FALSE(catagoryTime);
}

TEST_F(ChangeWatchTest, AsksBeforeDroppingUnsavedEdits) {
    Save("Projects.txt", "[Projects]\r\n0\r\n");
    CheckForChanges(Files(), lock, desktop);
    reloads.clear();
    std::optional<FileStamp> before = projectTime;

    unsavedPlan = true;
    Save("Projects.txt", "[Projects]\r\n1\r\n");
    desktop.YesNoAnswers = {false};
    CheckForChanges(Files(), lock, desktop);
    ASSERT_EQ(desktop.Questions.size(), 1u);
    EXPECT_EQ(desktop.Questions[0].Text, ReplaceUnsavedQuestion(dir.File("Projects.txt")));
    EXPECT_TRUE(reloads.empty());
    // Kept: the stamp stays old, so the next save finds the conflict and asks.
    EXPECT_EQ(projectTime, before);

    // The same version of theirs is not asked about again at every look.
    CheckForChanges(Files(), lock, desktop);
    EXPECT_EQ(desktop.Questions.size(), 1u);

    // A newer save of theirs is.
    Save("Projects.txt", "[Projects]\r\n2\r\n");
    desktop.YesNoAnswers = {true};
    CheckForChanges(Files(), lock, desktop);
    EXPECT_EQ(desktop.Questions.size(), 2u);
    EXPECT_EQ(reloads, std::vector<std::string>{"plan"});
    EXPECT_EQ(projectTime, StampOf(dir.File("Projects.txt")));
}

TEST_F(ChangeWatchTest, GivingUpTheLockWaitEndsTheLookSilently) {
    Save("Projects.txt", "[Projects]\r\n0\r\n");
    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    desktop.YesNoAnswers = {true};
    CheckForChanges(Files(), lock, desktop);
    EXPECT_TRUE(reloads.empty());
    EXPECT_TRUE(desktop.Messages.empty());
}

// Two copies of the program as two processes on one data directory.
TEST(ChangeWatchAcrossProcesses, OtherCopysSaveIsReloadedOwnSaveIsNot) {
    TempDir dir;
    RegionalSettings regional;
    regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
    DateText dates(regional, 2026);
    const std::string file = dir.File("Projects.txt");

    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    auto mine = std::make_unique<Plan>();
    mine->NrProjects = 1;
    mine->Projects[0].Name = "B's first";
    SharedFileState state;
    state.Stamp = SaveProjects(*mine, true, true, file, lock, dates).Stamp;
    int reloads = 0;
    std::vector<WatchedFile> files{{file, &state, [&] {
                                        ++reloads;
                                        ReadProjectsResult r = ReadProjects(*mine, file, lock, dates);
                                        state.Stamp = r.Stamp;
                                    }}};

    CheckForChanges(files, lock, desktop);
    EXPECT_EQ(reloads, 0);  // B's own save

    auto theirs = std::make_unique<Plan>();
    theirs->NrProjects = 2;
    theirs->Projects[0].Name = "A's";
    theirs->Projects[1].Name = "A's second";
    theirs->Projects[1].NrProcesses = 1;
    theirs->Projects[1].Processes[0].NrEvents = 1;
    theirs->Projects[1].Processes[0].Events[0] = {"e", 3, 46000, 46002};
    pid_t child = ::fork();
    if (child == 0) {
        test::SilentDesktop silent;
        SharedFileLock childLock(silent, silent);
        childLock.SetDataDir(dir.Path());
        ::_exit(SaveProjects(*theirs, true, true, file, childLock, dates).Written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    CheckForChanges(files, lock, desktop);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(SamePlan(*mine, *theirs));
    CheckForChanges(files, lock, desktop);
    EXPECT_EQ(reloads, 1);
}

// Times in steps of whole seconds (SMB, FAT, sshfs): another user's save of the same size
// inside the same step is still seen, by its content.
TEST_F(ChangeWatchTest, SeesASaveThatACoarseClockHides) {
    Save("Projects.txt", "[Projects]\r\n1\r\n");
    const std::string file = dir.File("Projects.txt");
    struct timespec coarse[2] = {{1798761600, 0}, {1798761600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), coarse, 0), 0);
    CheckForChanges(Files(), lock, desktop);
    reloads.clear();

    Save("Projects.txt", "[Projects]\r\n2\r\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), coarse, 0), 0);
    CheckForChanges(Files(), lock, desktop);
    EXPECT_EQ(reloads, std::vector<std::string>{"plan"});
}

namespace {

std::int64_t TenSecondsOn() { return WallClockNs() + 10'000'000'000; }

}  // namespace

// A look that finds every file as it last read it reads none of them, takes no lock and
// writes nothing: it runs to its end while another copy holds the lock, and the holder
// record is not written. A change after that is seen and waits for the lock as before.
TEST_F(ChangeWatchTest, AQuietLookTakesNoLockAndWritesNothing) {
    Save("Projects.txt", "[Projects]\r\n0\r\n");
    Save("TimePrjs.txt", "x");
    Save("catagor.txt", "y");
    LockHolderRecord record;
    record.UserName = [] { return std::string("Ann"); };
    lock.SetHolderRecord(&record);
    CheckForChanges(Files(), lock, desktop, TenSecondsOn);
    ASSERT_EQ(reloads.size(), 3u);
    reloads.clear();
    ::unlink(LockHolderPath(dir.Path()).c_str());

    FakeDesktop otherDesktop;
    SharedFileLock other(otherDesktop, otherDesktop);
    other.SetDataDir(dir.Path());
    ASSERT_TRUE(other.AcquireFileLock());
    desktop.YesNoAnswers = {true};  // should it wait for the lock, it would give up at the question
    for (int look = 0; look < 3; ++look) CheckForChanges(Files(), lock, desktop, TenSecondsOn);
    EXPECT_TRUE(reloads.empty());
    EXPECT_EQ(desktop.Pauses, 0);
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_FALSE(FileExists(LockHolderPath(dir.Path())));
    other.ReleaseFileLock();

    Save("catagor.txt", "z");
    CheckForChanges(Files(), lock, desktop, TenSecondsOn);
    EXPECT_EQ(reloads, std::vector<std::string>{"catagories"});
}

// Writers that leave the file with the size and the modification time it had: one that
// rewrites it in place, one that replaces it and sets the time back (as a copy with times
// kept would). Each is seen at the next look, long after the last read settled.
TEST_F(ChangeWatchTest, SeesAWriterThatKeepsTheSizeAndTheTime) {
    const std::string file = dir.File("Projects.txt");
    const auto keepTime = [](const std::string& path, const struct stat& was) {
        struct timespec times[2] = {was.st_atim, was.st_mtim};
        return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    };
    struct Writer {
        const char* name;
        std::function<bool(const std::string&, const struct stat&)> write;
    } writers[] = {
        {"in place",
         [&](const std::string& path, const struct stat& was) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             const bool ok = fd >= 0 && ::pwrite(fd, "[Projects]\r\n2\r\n", 15, 0) == 15;
             if (fd >= 0) ::close(fd);
             return ok && keepTime(path, was);
         }},
        {"replaced",
         [&](const std::string& path, const struct stat& was) {
             const std::string temp = path + ".new";
             test::WriteFile(temp, "[Projects]\r\n3\r\n");
             return keepTime(temp, was) && ::rename(temp.c_str(), path.c_str()) == 0;
         }},
    };
    for (const Writer& w : writers) {
        Save("Projects.txt", "[Projects]\r\n1\r\n");
        CheckForChanges(Files(), lock, desktop, TenSecondsOn);
        reloads.clear();
        CheckForChanges(Files(), lock, desktop, TenSecondsOn);
        ASSERT_TRUE(reloads.empty()) << w.name;
        struct stat was {};
        ASSERT_EQ(::stat(file.c_str(), &was), 0);
        ASSERT_TRUE(w.write(file, was)) << w.name;
        struct stat now {};
        ASSERT_EQ(::stat(file.c_str(), &now), 0);
        ASSERT_EQ(now.st_size, was.st_size) << w.name;
        ASSERT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << w.name;
        CheckForChanges(Files(), lock, desktop, TenSecondsOn);
        EXPECT_EQ(reloads, std::vector<std::string>{"plan"}) << w.name;
        EXPECT_EQ(projectTime, StampOf(file)) << w.name;
    }
}

// When the metadata alone may be believed: only once the content was read a full step of
// the file's clock after its newest time, and two-second clocks get the wider step.
TEST(LookSettles, OnlyAStepAfterTheFilesNewestTime) {
    constexpr std::int64_t s = 1'000'000'000;
    const FileLook fine{1, 2, 10, 1000, 500, 1000, 700};
    const FileLook coarse{1, 2, 10, 1000, 0, 1000, 0};
    FileLook changedLater = fine;
    changedLater.ChangedSeconds = 1003;  // a chmod or a write after the modification time was set back
    struct Case {
        const char* name;
        FileLook look;
        std::int64_t readAt;
        bool settles;
    } cases[] = {
        {"fine, read at once", fine, 1000 * s + 700, false},
        {"fine, read half a second on", fine, 1000 * s + s / 2, false},
        {"fine, read two seconds on", fine, 1002 * s, true},
        {"coarse, read two seconds on", coarse, 1002 * s, false},
        {"coarse, read three seconds on", coarse, 1003 * s, false},
        {"coarse, read five seconds on", coarse, 1005 * s, true},
        {"change time counts", changedLater, 1002 * s, false},
        {"read before the file's time", fine, 990 * s, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LookSettles(c.look, c.readAt), c.settles) << c.name;
}
