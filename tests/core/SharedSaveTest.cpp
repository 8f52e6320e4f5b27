/*
 * Checks SaveShared, which writes a file that several copies of the program share, using a real
 * file in a temporary directory and a fake desktop that supplies answers and records what is asked
 * and shown. The tests turn on the stamp in SharedFileState: a read or write by this copy
 * refreshes it, a plain WriteFile does not, and that gap is what another user's save looks like.
 * Each outcome is checked by the result flags together with the bytes on disk or the Unsaved mark.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "plan/AtomicFile.h"
#include "plan/SharedSave.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// desktop is declared before lock because members are constructed in that order and lock is handed
// desktop for both of its arguments.
class SaveSharedTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    SharedFileState file;
    std::string mine = "mine\r\n";
    int loadsOfTheirs = 0;

    void SetUp() override { lock.SetDataDir(dir.Path()); }
    std::string Path() const { return dir.File("Projects.txt"); }
    // The callbacks capture the fixture, so mine is read when Content runs, not when Save is
    // called. LoadTheirs only counts the call and takes a new stamp, without which the file would
    // still look changed by someone else at the next save.
    SharedFileSave Save() {
        SharedFileSave save;
        save.Path = Path();
        save.What = "The project file";
        save.Content = [this] { return mine; };
        save.LoadTheirs = [this] {
            ++loadsOfTheirs;
            file.ReadSucceeded(StampOf(Path()));
        };
        return save;
    }
    // What this copy saw last: the file as it is now.
    void Seen(const std::string& bytes) {
        // The write must come before the stamp; the other way round, these bytes would count as
        // another user's save.
        WriteFile(Path(), bytes);
        file.ReadSucceeded(StampOf(Path()));
    }
};

// Sets a file's modification time to a whole second, as SMB, FAT and sshfs keep it.
void CoarseTime(const std::string& path) {
    // The first entry is the access time, the second the modification time. A write moves the time
    // on again, so this has to run after WriteFile.
    struct timespec times[2] = {{1798761600, 0}, {1798761600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(SaveSharedTest, WritesWithoutAQuestionWhenNoOneElseSaved) {
    Seen("old\r\n");
    file.Unsaved = true;
    // The third argument forces the save, as File > Save does; the fourth is the Auto save
    // setting, which alone lets this write through.
    SaveResult r = SaveShared(file, Save(), false, true, lock, desktop);
    EXPECT_TRUE(r.Written);
    EXPECT_EQ(ReadFile(Path()), mine);
    EXPECT_EQ(file.Stamp, StampOf(Path()));
    EXPECT_FALSE(file.Unsaved);
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_TRUE(desktop.Messages.empty());
    EXPECT_FALSE(lock.Held());
}

TEST_F(SaveSharedTest, AutoSaveOffKeepsTheEditMarkedUnsaved) {
    Seen("old\r\n");
    SaveResult r = SaveShared(file, Save(), false, false, lock, desktop);
    EXPECT_TRUE(r.Kept);
    EXPECT_FALSE(r.Written);
    EXPECT_TRUE(file.Unsaved);
    EXPECT_EQ(ReadFile(Path()), "old\r\n");
    // File > Save writes whatever Auto save says.
    EXPECT_TRUE(SaveShared(file, Save(), true, false, lock, desktop).Written);
    EXPECT_FALSE(file.Unsaved);
}

TEST_F(SaveSharedTest, AnotherUsersSaveIsAskedAboutBothWays) {
    struct Case {
        const char* name;
        bool yes;
        const char* after;
        int loads;
    } cases[] = {
        {"yes writes mine", true, "mine\r\n", 0},
        {"no loads theirs and says so", false, "theirs\r\n", 1},
    };
    for (const Case& c : cases) {
        // Assigning over desktop drops the questions and messages of the round before, while lock
        // goes on using the same object.
        desktop = FakeDesktop();
        loadsOfTheirs = 0;
        Seen("old\r\n");
        WriteFile(Path(), "theirs\r\n");
        desktop.YesNoAnswers = {c.yes};
        SaveResult r = SaveShared(file, Save(), true, true, lock, desktop);
        ASSERT_EQ(desktop.Questions.size(), 1u) << c.name;
        EXPECT_EQ(desktop.Questions[0].Text, OverwriteQuestion(Path())) << c.name;
        EXPECT_EQ(ReadFile(Path()), c.after) << c.name;
        EXPECT_EQ(r.Written, c.yes) << c.name;
        EXPECT_EQ(loadsOfTheirs, c.loads) << c.name;
        // Both answers must end with a current stamp: Yes through the write, No through
        // LoadTheirs. A stale one would raise the question again at the next save.
        EXPECT_EQ(file.Stamp, StampOf(Path())) << c.name;
        if (!c.yes) {
            ASSERT_EQ(desktop.Messages.size(), 1u);
            EXPECT_EQ(desktop.Messages[0].Text, NotSavedMessage(Path()));
        }
    }
}

// Times in whole seconds and the same size: only the content tells the two saves apart.
TEST_F(SaveSharedTest, GuardSeesASameSecondSameSizeSaveOnCoarseTimes) {
    WriteFile(Path(), "aaaa\r\n");
    CoarseTime(Path());
    // Both versions are six bytes long with the same modification time, so a stamp of size and
    // time alone would be equal for aaaa and bbbb, and bbbb would be overwritten unasked.
    file.ReadSucceeded(StampOf(Path()));
    WriteFile(Path(), "bbbb\r\n");
    CoarseTime(Path());
    desktop.YesNoAnswers = {false};
    SaveResult r = SaveShared(file, Save(), true, true, lock, desktop);
    EXPECT_TRUE(r.Conflict);
    EXPECT_EQ(ReadFile(Path()), "bbbb\r\n");
    EXPECT_EQ(desktop.Questions.size(), 1u);
}

TEST_F(SaveSharedTest, AFileThatWasNotReadIsNeverWrittenOver) {
    const std::string team = "[Projects]\r\n1\r\n\r\n[Name]\r\nTeam\r\n[NrProcesses]\r\n0\r\n";
    WriteFile(Path(), team);
    // The stamp taken here matches the disk, so there is no conflict to find: the refusal comes
    // from the failed read itself, and its reason must turn up in the message.
    file.ReadFailed(StampOf(Path()), "Projects.txt, line 12: '21/12/26' is not a date in the form MM/dd/yy.");
    // Auto save, File > Save and the save at closing alike.
    for (bool force : {false, true}) {
        desktop = FakeDesktop();
        SaveResult r = SaveShared(file, Save(), force, true, lock, desktop);
        EXPECT_TRUE(r.Refused);
        EXPECT_FALSE(r.Written);
        EXPECT_TRUE(file.Unsaved);
        EXPECT_EQ(ReadFile(Path()), team);
        ASSERT_EQ(desktop.Messages.size(), 1u);
        const std::string& text = desktop.Messages[0].Text;
        EXPECT_NE(text.find(Path() + " was not saved"), std::string::npos) << text;
        EXPECT_NE(text.find("line 12: '21/12/26'"), std::string::npos) << text;
        EXPECT_NE(text.find("File > Reload"), std::string::npos) << text;
    }

    // Offered the way out, the user writes this copy's version elsewhere; the team's stays.
    int elsewhere = 0;
    SharedFileSave save = Save();
    save.SaveElsewhere = [&] { ++elsewhere; };
    desktop = FakeDesktop();
    desktop.YesNoAnswers = {true};
    SaveShared(file, save, true, true, lock, desktop);
    EXPECT_EQ(elsewhere, 1);
    EXPECT_EQ(ReadFile(Path()), team);

    // Once a read succeeds, saves go through again.
    file.ReadSucceeded(StampOf(Path()));
    EXPECT_TRUE(SaveShared(file, Save(), true, true, lock, desktop).Written);
}

TEST_F(SaveSharedTest, AFailedWriteIsShownAndTheEditStaysUnsaved) {
    Seen("old\r\n");
    file.Faults.FailWriteWithErrno = ENOSPC;
    SharedFileSave save = Save();
    SaveResult r = SaveShared(file, save, true, true, lock, desktop);
    EXPECT_TRUE(r.Failed);
    EXPECT_TRUE(file.Unsaved);
    EXPECT_EQ(ReadFile(Path()), "old\r\n");
    ASSERT_EQ(desktop.Messages.size(), 1u);
    EXPECT_NE(desktop.Messages[0].Text.find(std::strerror(ENOSPC)), std::string::npos);

    // A file with its own fixed text for the failure shows that one.
    save.FailedMessage = "Error writing to time database.";
    desktop = FakeDesktop();
    // The fault set on file is still in place, so this save fails as well; only the text shown
    // differs.
    SaveShared(file, save, true, true, lock, desktop);
    ASSERT_EQ(desktop.Messages.size(), 1u);
    EXPECT_EQ(desktop.Messages[0].Text, "Error writing to time database.");
}

// Where a conflict is found, the step that decides can be another than the question.
TEST_F(SaveSharedTest, TheConflictStepStandsInForTheQuestion) {
    Seen("old\r\n");
    WriteFile(Path(), "theirs\r\n");
    std::vector<std::string> asked;
    SharedFileSave save = Save();
    // Returning WriteMine has the effect of a Yes without a question being shown.
    save.OnConflict = [&](const std::string& path) {
        asked.push_back(path);
        return ConflictChoice::WriteMine;
    };
    EXPECT_TRUE(SaveShared(file, save, true, true, lock, desktop).Written);
    EXPECT_EQ(asked, std::vector<std::string>{Path()});
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_EQ(ReadFile(Path()), mine);
}
