/*
 * Checks how the time project and category lists are loaded from and saved to TimePrjs.txt and
 * TimeTypes.txt in a data directory that several copies share. A load fills the in-memory lists
 * and takes a stamp of each file it read; a guarded save compares that stamp with the file to tell
 * whether somebody else has written since. The tests call the save functions directly for file
 * content, failures and locking, and go through SaveShared for the questions and refusals a user
 * meets. Another copy is played by a second lock, a rewrite of the file or a forked child.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "plan/AtomicFile.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"
#include "timemgmt/TimeListFiles.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// Deliberately out of order, web before Audit, so that a load which forgot to sort would show. A
// record is name, marker, client, marker, id, marker-sized blank line, and the line with @ closes
// the list.
const char* kTwoProjects =
    "[Active projects]\r\nweb\r\n[Client]\r\nAcme\r\n[Project ID]\r\n1\r\n\r\n"
    "Audit\r\n[Client]\r\nBank\r\n[Project ID]\r\n2\r\n\r\n@\r\n";

class TimeListFilesTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    // Built on desktop, so it has to stay declared after it: members are constructed in
    // declaration order.
    SharedFileLock lock{desktop, desktop};
    TempDir dir;
    TimeLists lists;
    // One state per file. Stamp, unread flag and injected write faults are kept apart, so trouble
    // with one file does not spill over to the other.
    SharedFileState projects, catagories;
    // A reference, not a copy: it follows whatever a load or save puts into projects.Stamp. Tests
    // that need the earlier value have to copy it out first.
    std::optional<FileStamp>& stamp = projects.Stamp;

    // The lock works in the same directory as the lists; without this call it would not guard the
    // files the tests write.
    void SetUp() override { lock.SetDataDir(dir.Path()); }
    std::string Projects() const { return dir.File("TimePrjs.txt"); }
    std::string Types() const { return dir.File("TimeTypes.txt"); }
    LoadTimeResult Load() { return LoadTimeManagement(lists, dir.Path(), lock, projects, catagories); }
};

}  // namespace

TEST_F(TimeListFilesTest, LoadSortsProjectsKeepsCategoryOrderAndTakesTheStamp) {
    WriteFile(Projects(), kTwoProjects);
    WriteFile(Types(), "[Time catagories]\r\nTravel\r\nDesign\r\n");
    LoadTimeResult r = Load();
    EXPECT_FALSE(r.GaveUp);
    EXPECT_TRUE(r.Messages.empty());
    EXPECT_EQ(lists.Projects.Names, (std::vector<std::string>{"Audit", "web"}));
    // Clients and ids are checked next to the names because the three lists are parallel: sorting
    // the names alone would hand Bank's project to Acme.
    EXPECT_EQ(lists.Projects.Clients, (std::vector<std::string>{"Bank", "Acme"}));
    EXPECT_EQ(lists.Projects.PrjIds, (std::vector<std::string>{"2", "1"}));
    // Travel stays ahead of Design. Categories are shown in file order after a load and are sorted
    // only when they are saved.
    EXPECT_EQ(lists.Catagories, (std::vector<std::string>{"Travel", "Design"}));
    // The stamp must describe the file as it was read, since the next save compares against it.
    EXPECT_EQ(stamp, StampOf(Projects()));
    EXPECT_FALSE(lock.Held());
}

TEST_F(TimeListFilesTest, LoadStopsWhereAFileIsMissing) {
    struct Case {
        const char* name;
        bool projects;
        bool types;
        size_t projectCount;
        size_t categoryCount;
        bool stamped;
    } cases[] = {
        {"neither", false, false, 0, 0, false},
        // Read on their own: an empty list saved later would replace the team's.
        {"types without projects", false, true, 0, 1, false},
        // The stamp is taken all the same, or the first save would take this copy's own
        // earlier read for another user's save.
        {"projects without types", true, false, 2, 0, true},
        {"both", true, true, 2, 1, true},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no file of the case before is found. The lock has to
        // be pointed at it as well, because SetUp gave it the fixture's directory.
        TempDir fresh;
        lock.SetDataDir(fresh.Path());
        if (c.projects) WriteFile(fresh.File("TimePrjs.txt"), kTwoProjects);
        if (c.types) WriteFile(fresh.File("TimeTypes.txt"), "[Time catagories]\r\nDesign\r\n");
        // Whatever was there before a load is gone after it.
        lists.Projects.Append("old", "old", "old");
        lists.Catagories = {"old"};
        // Cleared by hand so that a value afterwards can only come from this load. The category
        // stamp is not cleared here: the third case follows one that set it and expects it empty,
        // so the load itself has to drop an old stamp when the file is missing.
        stamp.reset();
        LoadTimeResult r = LoadTimeManagement(lists, fresh.Path(), lock, projects, catagories);
        EXPECT_TRUE(r.Messages.empty()) << c.name;
        EXPECT_EQ(lists.Projects.Size(), c.projectCount) << c.name;
        EXPECT_EQ(lists.Catagories.size(), c.categoryCount) << c.name;
        // A stamp goes with the file that was there: projects alone are stamped even though the
        // category file is missing.
        EXPECT_EQ(stamp.has_value(), c.stamped) << c.name;
        EXPECT_EQ(catagories.Stamp.has_value(), c.types) << c.name;
        EXPECT_FALSE(lock.Held()) << c.name;
    }
}

TEST_F(TimeListFilesTest, UnreadableFilesGiveTheMessageAndTheLoadGoesOn) {
    // A file that is there but fails every read, for root too: this process's own memory
    // at address 0, which is never mapped.
    const char* unreadable = "/proc/self/mem";
    struct Case {
        const char* name;
        bool projectsUnreadable;
        size_t projects;
        size_t categories;
    } cases[] = {
        {"categories unreadable", false, 2, 0},
        {"projects unreadable", true, 0, 1},
    };
    // Both names are unlinked first, because symlink fails on a name that exists and writing
    // through a link left from the previous case would go to its target.
    for (const Case& c : cases) {
        ::unlink(Projects().c_str());
        ::unlink(Types().c_str());
        if (c.projectsUnreadable) {
            ASSERT_EQ(::symlink(unreadable, Projects().c_str()), 0);
            WriteFile(Types(), "[Time catagories]\r\nDesign\r\n");
        } else {
            WriteFile(Projects(), kTwoProjects);
            ASSERT_EQ(::symlink(unreadable, Types().c_str()), 0);
        }
        LoadTimeResult r = Load();
        // Exactly one message, and an assertion that stops the test, since Messages[0] is read
        // below.
        ASSERT_EQ(r.Messages.size(), 1u) << c.name;
        // The fixed text, then the file and the system's reason.
        const std::string& broken = c.projectsUnreadable ? Projects() : Types();
        // rfind with position 0 can only match at the very start, so this is a test for a prefix.
        EXPECT_EQ(r.Messages[0].rfind(kErrorInProjectsDataFile, 0), 0u) << c.name;
        EXPECT_NE(r.Messages[0].find(broken + " could not be read ("), std::string::npos) << r.Messages[0];
        // The file that failed is kept from being written over; the other is not.
        EXPECT_EQ(projects.Unread(), c.projectsUnreadable) << c.name;
        // The two flags are opposites in each case: one file fails and the other is read as usual,
        // and only the failed one is marked.
        EXPECT_EQ(catagories.Unread(), !c.projectsUnreadable) << c.name;
        EXPECT_EQ(lists.Projects.Size(), c.projects) << c.name;
        EXPECT_EQ(lists.Catagories.size(), c.categories) << c.name;
        EXPECT_FALSE(lock.Held()) << c.name;
    }
    // A directory in the place of the file is no file at all: missing, without a message.
    ::unlink(Projects().c_str());
    ::mkdir(Projects().c_str(), 0755);
    // The category file of the last case is still there and readable, so the directory is the only
    // thing that could have caused a message.
    EXPECT_TRUE(Load().Messages.empty());
}

TEST_F(TimeListFilesTest, SaveWritesReadsBackSortedAndRecordsItsOwnStamp) {
    lists.Projects.Append("web", "Acme", "1");
    lists.Projects.Append("Audit", "Bank", "2");
    WriteFile(Types(), "[Time catagories]\r\nDesign\r\n");
    // The two flags are force and auto-save, in that order. Here the save goes through because
    // auto-save is on, without being forced.
    SaveResult r = SaveTimeProjects(lists, false, true, dir.Path(), lock, projects, catagories);
    EXPECT_TRUE(r.Written);
    EXPECT_FALSE(r.Failed);
    // The file keeps the order of the list in memory, web first. Sorting happens on the read-back,
    // which is why the names checked below are in the other order than the file.
    EXPECT_EQ(ReadFile(Projects()),
              "[Active projects]\r\nweb\r\n[Client]\r\nAcme\r\n[Project ID]\r\n1\r\n\r\n"
              "Audit\r\n[Client]\r\nBank\r\n[Project ID]\r\n2\r\n\r\n@\r\n");
    EXPECT_EQ(lists.Projects.Names, (std::vector<std::string>{"Audit", "web"}));
    // Nothing put Design into the lists in this test; it arrives because the read-back after a
    // project save loads the category file too.
    EXPECT_EQ(lists.Catagories, std::vector<std::string>{"Design"});
    // The save records the stamp of what it wrote itself. With the old stamp kept, the next
    // guarded save would take this write for another user's.
    EXPECT_EQ(stamp, StampOf(Projects()));
}

TEST_F(TimeListFilesTest, AutoSaveOffWritesOnlyWhenForced) {
    lists.Projects.Append("web", "Acme", "1");
    lists.Projects.Append("Audit", "Bank", "2");
    lists.Catagories = {"Travel", "design"};
    // Neither forced nor on auto-save: no file appears, the lists are not sorted and no stamp is
    // taken, so the call leaves nothing behind.
    EXPECT_FALSE(SaveTimeProjects(lists, false, false, dir.Path(), lock, projects, catagories).Written);
    EXPECT_FALSE(SaveCatagories(lists, false, false, dir.Path(), lock, catagories).Written);
    EXPECT_FALSE(FileExists(Projects()));
    EXPECT_FALSE(FileExists(Types()));
    EXPECT_EQ(lists.Projects.Names, (std::vector<std::string>{"web", "Audit"}));  // not sorted
    EXPECT_EQ(lists.Catagories, (std::vector<std::string>{"Travel", "design"}));
    EXPECT_FALSE(stamp.has_value());

    // Categories are saved before projects on purpose. The project save reads both files back and
    // takes the categories from TimeTypes.txt, so they have to be in that file by then.
    EXPECT_TRUE(SaveCatagories(lists, true, false, dir.Path(), lock, catagories).Written);
    // Unlike the project file, this one is written sorted, and without regard to case: design
    // comes before Travel although a capital T is the smaller byte.
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\ndesign\r\nTravel\r\n");
    EXPECT_TRUE(SaveTimeProjects(lists, true, false, dir.Path(), lock, projects, catagories).Written);
    EXPECT_EQ(lists.Projects.Names, (std::vector<std::string>{"Audit", "web"}));
    // The read-back also brought the saved categories back.
    EXPECT_EQ(lists.Catagories, (std::vector<std::string>{"design", "Travel"}));
}

TEST_F(TimeListFilesTest, EmptyListsRoundTrip) {
    // The marker alone stands for an empty category list, so the read-back of the project save
    // finds a file with no names in it.
    WriteFile(Types(), "[Time catagories]\r\n");
    EXPECT_TRUE(SaveTimeProjects(lists, true, false, dir.Path(), lock, projects, catagories).Written);
    // The closing @ is written for an empty list as well.
    EXPECT_EQ(ReadFile(Projects()), "[Active projects]\r\n@\r\n");
    EXPECT_TRUE(lists.Projects.Empty());
    EXPECT_TRUE(SaveCatagories(lists, true, false, dir.Path(), lock, catagories).Written);
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\n");
}

TEST_F(TimeListFilesTest, FailedWritesKeepFileAndEditsAndSayWhy) {
    WriteFile(Projects(), kTwoProjects);
    WriteFile(Types(), "[Time catagories]\r\nDesign\r\n");
    ASSERT_TRUE(Load().Messages.empty());
    // auto drops the reference, so this is a real copy that the failing save cannot change.
    auto before = stamp;
    lists.Projects.Append("Zulu", "Z", "9");
    lists.Catagories.push_back("Travel");
    // The next write of each file is made to fail as on a full disk. Only the writing is
    // disturbed; the files stay readable for the checks below.
    projects.Faults.FailWriteWithErrno = ENOSPC;
    catagories.Faults.FailWriteWithErrno = ENOSPC;

    SaveResult p = SaveTimeProjects(lists, true, true, dir.Path(), lock, projects, catagories);
    EXPECT_TRUE(p.Failed);
    EXPECT_FALSE(p.Written);
    EXPECT_EQ(p.Message, kErrorWritingTimeDatabase);
    // A failed save must leave the old content whole, not a cut or empty file.
    EXPECT_EQ(ReadFile(Projects()), kTwoProjects);
    EXPECT_EQ(lists.Projects.Size(), 3u);  // the unsaved edit is still there for the next save
    // The file did not change, so its stamp must not either, or the next save would misjudge
    // whether others have written.
    EXPECT_EQ(stamp, before);

    SaveResult c = SaveCatagories(lists, true, true, dir.Path(), lock, catagories);
    EXPECT_TRUE(c.Failed);
    EXPECT_EQ(c.Message, kErrorCreatingTimeCategoriesFile);
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\nDesign\r\n");
    // The failure path has to give the lock back too, or other copies would wait for it.
    EXPECT_FALSE(lock.Held());
}

// Another lock holds the directory while each operation runs. The operation has to pause; the
// pause hook then checks that nothing has been done yet and releases the other lock, after which
// the operation can finish. An operation that ignored the lock would leave Pauses at 0 and
// doneWhileHeld at true, and both checks would fail.
TEST_F(TimeListFilesTest, EveryOperationWaitsForTheLock) {
    WriteFile(Projects(), kTwoProjects);
    WriteFile(Types(), "[Time catagories]\r\nDesign\r\n");
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
    } cases[] = {
        {"load", [&] { Load(); }, [&] { return lists.Projects.Size() == 2; }},
        {"save projects",
         [&] {
             lists.Projects.Append("new", "c", "i");
             SaveTimeProjects(lists, true, true, dir.Path(), lock, projects, catagories);
         },
         [&] { return ReadFile(Projects()).find("new") != std::string::npos; }},
        {"save categories",
         [&] {
             lists.Catagories.push_back("Extra");
             SaveCatagories(lists, true, true, dir.Path(), lock, catagories);
         },
         [&] { return ReadFile(Types()).find("Extra") != std::string::npos; }},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the load counts as done at two projects and must not start
        // out that way.
        lists = {};
        // The holder has a desktop of its own, so the pauses counted and hooked below belong to
        // the operation under test alone.
        FakeDesktop otherDesktop;
        SharedFileLock other(otherDesktop, otherDesktop);
        other.SetDataDir(dir.Path());
        ASSERT_TRUE(other.AcquireFileLock());
        // Starts as true so that the test fails if the hook is not reached at all.
        bool doneWhileHeld = true;
        desktop.OnPause = [&] {
            // Only the first pause finds the lock held; later ones must not overwrite the answer
            // with one taken after the release.
            if (other.Held()) {
                doneWhileHeld = c.done();
                other.ReleaseFileLock();
            }
        };
        desktop.Pauses = 0;
        c.run();
        // The hook refers to variables of this round of the loop, so it is removed before they go
        // out of scope.
        desktop.OnPause = nullptr;
        EXPECT_GT(desktop.Pauses, 0) << c.name;
        EXPECT_FALSE(doneWhileHeld) << c.name;
        EXPECT_TRUE(c.done()) << c.name;
    }
}

// The time projects are rewritten whole, so a save must not write over another user's.
TEST(TimeProjectsGuard, ConflictLeavesTheirFileUnlessOverwriteIsChosen) {
    test::TempDir dir;
    test::FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    TimeLists lists;
    lists.Projects.Append("Mine", "Client", "P1");
    SharedFileState projects, catagories;
    // Follows projects.Stamp, so the guards built from it below use what the last save recorded.
    std::optional<FileStamp>& seen = projects.Stamp;
    // No file and no stamp yet: a guarded save into an empty directory is no conflict.
    ASSERT_TRUE(SaveTimeProjects(lists, true, true, dir.Path(), lock, projects, catagories, SaveGuard{seen}).Written);
    ASSERT_TRUE(seen);

    const std::string path = dir.File("TimePrjs.txt");
    std::string theirs = test::ReadFile(path);
    // Both words have four letters, so the file keeps its size and the change has to be noticed by
    // something other than its length.
    theirs.replace(theirs.find("Mine"), 4, "Your");
    ASSERT_TRUE(WriteFileAtomically(path, theirs).Ok);
    const std::optional<FileStamp> before = seen;

    SaveResult conflict = SaveTimeProjects(lists, true, true, dir.Path(), lock, projects, catagories, SaveGuard{seen});
    EXPECT_TRUE(conflict.Conflict);
    EXPECT_FALSE(conflict.Written);
    EXPECT_EQ(test::ReadFile(path), theirs);
    // The old stamp stays. Taking over the new one here would let the next plain save write over
    // their file without a conflict.
    EXPECT_EQ(seen, before);

    // The second value of the guard is the choice to overwrite. The stamp is just as outdated as
    // above, and yet the save is written.
    SaveResult overwrite = SaveTimeProjects(lists, true, true, dir.Path(), lock, projects, catagories, SaveGuard{seen, true});
    EXPECT_TRUE(overwrite.Written);
    EXPECT_NE(test::ReadFile(path).find("Mine"), std::string::npos);
    EXPECT_EQ(seen, StampOf(path));
}

namespace {

// Another member's copy, as a child process: loads both lists, applies an edit, saves
// the time categories through the guard.
int OtherCopyAddsCategory(const std::string& dataDir, const std::string& name) {
    pid_t child = ::fork();
    // The child leaves through _exit, so destructors and exit handlers inherited from the parent
    // do not run a second time; the parent's temporary directory would be among their victims.
    if (child == 0) {
        test::SilentDesktop silent;
        SharedFileLock lock(silent, silent);
        lock.SetDataDir(dataDir);
        TimeLists lists;
        SharedFileState projects, catagories;
        LoadTimeManagement(lists, dataDir, lock, projects, catagories);
        lists.Catagories.push_back(name);
        ::_exit(SaveShared(catagories, TimeCategoriesSave(lists, dataDir, lock, catagories), false, true, lock, silent)
                        .Written
                    ? 0
                    : 1);
    }
    int status = 0;
    // A child that was ended by a signal has no exit status and gives -1, which the caller's check
    // for 0 rejects just like a save that was not written.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// TimeTypes.txt is rewritten whole too: a member adding a category must not drop the one
// another member added meanwhile.
TEST_F(TimeListFilesTest, TimeCategoriesOfTwoCopiesAreGuarded) {
    WriteFile(Projects(), kTwoProjects);
    WriteFile(Types(), "[Time catagories]\r\nDesign\r\n");
    ASSERT_TRUE(Load().Messages.empty());
    // Written after this copy's load, so the category stamp taken above is now out of date.
    ASSERT_EQ(OtherCopyAddsCategory(dir.Path(), "Travel"), 0);
    ASSERT_EQ(ReadFile(Types()), "[Time catagories]\r\nDesign\r\nTravel\r\n");

    lists.Catagories.push_back("Meetings");
    // The answer No is laid ready for the overwrite question.
    desktop.YesNoAnswers = {false};
    SaveResult r = SaveShared(catagories, TimeCategoriesSave(lists, dir.Path(), lock, catagories), false, true, lock,
                              desktop);
    EXPECT_TRUE(r.Conflict);
    ASSERT_EQ(desktop.Questions.size(), 1u);
    EXPECT_EQ(desktop.Questions[0].Text, OverwriteQuestion(Types()));
    // No: theirs is kept, and loaded, so the member now sees both.
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\nDesign\r\nTravel\r\n");
    // Meetings is gone from memory: the list was replaced by theirs, not merged with it, so the
    // member has to add it again.
    EXPECT_EQ(lists.Catagories, (std::vector<std::string>{"Design", "Travel"}));

    // Added again on their version, it goes through without a question.
    lists.Catagories.push_back("Meetings");
    // The reload after No also renewed the stamp, so this save meets the file it expects.
    EXPECT_TRUE(SaveShared(catagories, TimeCategoriesSave(lists, dir.Path(), lock, catagories), false, true, lock,
                           desktop)
                    .Written);
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\nDesign\r\nMeetings\r\nTravel\r\n");
}

// Without TimePrjs.txt the categories are still read, so adding one keeps the others.
TEST_F(TimeListFilesTest, CategoriesWithoutTimeProjectsAreReadAndKept) {
    WriteFile(Types(), "[Time catagories]\r\nDesign\r\nTravel\r\nMeetings\r\n");
    ASSERT_TRUE(Load().Messages.empty());
    lists.Catagories.push_back("Support");
    EXPECT_TRUE(SaveShared(catagories, TimeCategoriesSave(lists, dir.Path(), lock, catagories), false, true, lock,
                           desktop)
                    .Written);
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\nDesign\r\nMeetings\r\nSupport\r\nTravel\r\n");
    // The category stamp was taken although the project file is missing; without it this save
    // could have asked about the copy's own earlier read.
    EXPECT_TRUE(desktop.Questions.empty());
}

// TimePrjs.txt without TimeTypes.txt: the first save after the load (a project added
// before the first look of the change watch) must not take this copy's read for another
// user's save.
TEST_F(TimeListFilesTest, FirstSaveAfterALoadAsksNothing) {
    WriteFile(Projects(), kTwoProjects);
    ASSERT_TRUE(Load().Messages.empty());
    lists.Projects.Append("New", "C", "3");
    SaveResult r = SaveShared(projects, TimeProjectsSave(lists, dir.Path(), lock, projects, catagories), false, true,
                              lock, desktop);
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(desktop.Questions.empty());
    // The two projects of the file and the new one, still complete after the save.
    EXPECT_EQ(lists.Projects.Size(), 3u);
}

// A list file that could not be read is not written over, whichever of the two it is.
TEST_F(TimeListFilesTest, AListFileThatWasNotReadIsNotWritten) {
    WriteFile(Projects(), kTwoProjects);
    ASSERT_EQ(::symlink("/proc/self/mem", Types().c_str()), 0);
    ASSERT_EQ(Load().Messages.size(), 1u);
    ::unlink(Types().c_str());
    // The file is readable by now, but this copy has not seen what it holds. The failed load is
    // what counts, so the save must still be refused.
    WriteFile(Types(), "[Time catagories]\r\nTheirs\r\n");
    lists.Catagories = {"Mine"};
    // Drops the load's message, so the count at the end is the refusal's alone.
    desktop.Messages.clear();
    SaveResult r = SaveShared(catagories, TimeCategoriesSave(lists, dir.Path(), lock, catagories), true, true, lock,
                              desktop);
    EXPECT_TRUE(r.Refused);
    EXPECT_EQ(ReadFile(Types()), "[Time catagories]\r\nTheirs\r\n");
    EXPECT_EQ(desktop.Messages.size(), 1u);
}
