/*
 * Tests how a plan is turned into the shared text file and back, and what callers are told when
 * that fails. Most tests fill the fixture's plan, save it or write bytes by hand, read the file
 * into the same or a second plan, and compare plans or bytes. Saves and reads run under a shared
 * lock in a temporary directory. Each save or read hands back a stamp of the file, and a guarded
 * save compares the stamp it is given with the file to notice another user's save. The last tests
 * go below the file level, to the line search, the line break search and the content hash.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "plan/DayNumber.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The short date pattern goes through AdjustDatePattern first. The error messages checked further
// down show the pattern that results: MM/dd/yy, with a two-digit year.
RegionalSettings UsAdjusted() {
    RegionalSettings r;
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

const std::string kWebSite =
    "[Projects]\r\n1\r\n\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n1\r\nDesign\r\n[NrEvents]\r\n1\r\n"
    "Layout\r\n2\r\n03/03/97\r\n03/07/97\r\n";

class ProjectFileTest : public ::testing::Test {
protected:
    // The order of these members matters, because C++ builds them in the order they are declared:
    // dates is made from regional, lock from desktop, and file from dir.
    RegionalSettings regional = UsAdjusted();
    DateText dates{regional, 1997};
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    TempDir dir;
    std::string file = dir.File("Projects.txt");
    std::unique_ptr<Plan> plan = std::make_unique<Plan>();

    void SetUp() override { lock.SetDataDir(dir.Path()); }

    void AddEvent(Process& process, const std::string& description, int catagory, double start,
                  double end) {
        // Appends at the current count and raises it, without a check against kEventSlots, so a
        // test may add at most 21 events to one process. The cast narrows the catagory to a signed
        // eight-bit value.
        process.Events[process.NrEvents++] = {description, static_cast<std::int8_t>(catagory), start, end};
    }
};

}  // namespace

TEST_F(ProjectFileTest, WritesTheFourteenLinesOfTheExample) {
    plan->NrProjects = 1;
    Project& web = plan->Projects[0];
    web.Name = "Web site";
    web.NrProcesses = 1;
    web.Processes[0].Name = "Design";
    AddEvent(web.Processes[0], "Layout", 2, *EncodeDate(1997, 3, 3), *EncodeDate(1997, 3, 7));
    EXPECT_EQ(FormatProjectFile(*plan, dates), kWebSite);

    // The first flag forces the write and the second is the auto-save setting; either one is
    // enough for the file to be written.
    SaveResult saved = SaveProjects(*plan, true, false, file, lock, dates);
    EXPECT_TRUE(saved.Written);
    EXPECT_FALSE(saved.Failed);
    EXPECT_EQ(ReadFile(file), kWebSite);
    // The stamp handed back is that of the file as it now stands on disk, so a caller can keep it
    // as the version it knows.
    EXPECT_EQ(saved.Stamp, StampOf(file));
    EXPECT_FALSE(lock.Held());
}

TEST_F(ProjectFileTest, EmptyPlanIsHeaderAndZero) {
    EXPECT_EQ(FormatProjectFile(*plan, dates), "[Projects]\r\n0\r\n");
    ASSERT_TRUE(CreateEmptyProjectFile(file).Ok);
    EXPECT_EQ(ReadFile(file), "[Projects]\r\n0\r\n");
}

TEST_F(ProjectFileTest, RoundTripKeepsEmptyNamesAndEmptyLevels) {
    plan->NrProjects = 3;
    plan->Projects[0].Name = "";
    plan->Projects[0].NrProcesses = 2;
    plan->Projects[0].Processes[0].Name = "";
    AddEvent(plan->Projects[0].Processes[0], "", 0, *EncodeDate(2000, 1, 1), *EncodeDate(2000, 1, 1));
    // This event holds a negative catagory, a text outside ASCII and a date at the far end of the
    // century, which must all come back unchanged.
    AddEvent(plan->Projects[0].Processes[0], "négatif", -3, *EncodeDate(2099, 12, 31), *EncodeDate(2099, 12, 31));
    plan->Projects[0].Processes[1].Name = "no events";
    plan->Projects[1].Name = "no processes";
    plan->Projects[2].Name = "full";
    plan->Projects[2].NrProcesses = kProcessSlots;
    // Fills 31 processes with 21 events each, 651 in all, so that the counts of one project are
    // read back at their upper limits.
    for (int q = 0; q < kProcessSlots; ++q)
        for (int e = 0; e < kEventSlots; ++e)
            AddEvent(plan->Projects[2].Processes[q], "e" + std::to_string(e), e, 36600.0 + e, 36601.0 + e);
    // The dates here lie between 2000 and 2099, and a year written with two digits does not carry
    // its century. The year given to DateText supplies it, so this test uses 2026 in place of the
    // fixture's 1997.
    DateText now(regional, 2026);
    ASSERT_TRUE(SaveProjects(*plan, false, true, file, lock, now).Written);

    auto back = std::make_unique<Plan>();
    ReadProjectsResult read = ReadProjects(*back, file, lock, now);
    EXPECT_EQ(read.Status, ReadProjectsResult::Status::Read);
    EXPECT_TRUE(SamePlan(*plan, *back));
    EXPECT_EQ(back->Projects[0].Processes[0].Events[1].Catagory, -3);
    EXPECT_EQ(read.Stamp, StampOf(file));
}

TEST_F(ProjectFileTest, ALineBreakInATextCannotShiftTheLinesAfterIt) {
    // Every value stands on its own line; a pasted line break would move every later
    // value one line down and make the team's file unreadable.
    plan->NrProjects = 2;
    plan->Projects[0].Name = "two\nlines";
    plan->Projects[0].NrProcesses = 1;
    plan->Projects[0].Processes[0].Name = "cr\r\nlf";
    AddEvent(plan->Projects[0].Processes[0], "a\rb", 4, *EncodeDate(1997, 3, 3), *EncodeDate(1997, 3, 7));
    plan->Projects[1].Name = "after";
    ASSERT_TRUE(SaveProjects(*plan, true, false, file, lock, dates).Written);

    auto back = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*back, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    ASSERT_EQ(back->NrProjects, 2);
    // Each line break character becomes one blank. The pair "\r\n" in the process name therefore
    // gives two blanks, and the text keeps its length.
    EXPECT_EQ(back->Projects[0].Name, "two lines");
    EXPECT_EQ(back->Projects[0].Processes[0].Name, "cr  lf");
    EXPECT_EQ(back->Projects[0].Processes[0].Events[0].Description, "a b");
    EXPECT_EQ(back->Projects[0].Processes[0].Events[0].Catagory, 4);
    EXPECT_EQ(back->Projects[1].Name, "after");
}

TEST_F(ProjectFileTest, AutoSaveOffWritesOnlyWhenForced) {
    plan->NrProjects = 1;
    plan->Projects[0].Name = "A";
    // With neither flag set nothing is written: the file is not created, no failure is expected to
    // be shown, and there is no stamp to remember.
    SaveResult skipped = SaveProjects(*plan, false, false, file, lock, dates);
    EXPECT_FALSE(skipped.Written);
    EXPECT_FALSE(skipped.Stamp);
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(SaveProjects(*plan, true, false, file, lock, dates).Written);
    EXPECT_TRUE(FileExists(file));
}

TEST_F(ProjectFileTest, ReadsLowerCaseHeaderAndBothLineEnds) {
    std::string lf = kWebSite;
    // Erasing one character at the match removes the carriage return and leaves the line feed.
    // Each pass shortens the text by one pair, so the loop ends when none is left.
    for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    // Ten is the length of "[Projects]"; the replacement has the same length, so nothing after it
    // moves.
    lf.replace(0, 10, "[projects]");
    WriteFile(file, lf);
    EXPECT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    ASSERT_EQ(plan->NrProjects, 1);
    EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].Description, "Layout");
    EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].EndDate, *EncodeDate(1997, 3, 7));
}

TEST_F(ProjectFileTest, CatagoryKeepsTheLowEightBitsSigned) {
    std::string bytes = kWebSite;
    // The catagory is the first line that holds just a 2, and the line ends in the search text
    // keep it from matching a 2 inside another value. 258 is 256 + 2, so its low eight bits give
    // 2.
    bytes.replace(bytes.find("\r\n2\r\n"), 5, "\r\n258\r\n");
    WriteFile(file, bytes);
    ASSERT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].Catagory, 2);
    // 255 has all eight low bits set, which is -1 as a signed byte.
    bytes.replace(bytes.find("\r\n258\r\n"), 7, "\r\n255\r\n");
    WriteFile(file, bytes);
    ASSERT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].Catagory, -1);
}

// A link at the plan's place, leading anywhere or nowhere, is a read error naming the file
// and what to do; never a missing plan that a save may create through it.
TEST_F(ProjectFileTest, ALinkAtThePlanIsAReadErrorWhereverItLeads) {
    const std::string target = dir.File("private.txt");
    // The target's second line is a text that the reader would quote in its error if it parsed the
    // file, which the check for "not a number" below relies on.
    WriteFile(target, "[Projects]\r\nnot a number\r\n");
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling);
        // symlink() fails when the name is taken, so the link of the previous round must go first.
        // In the first round there is nothing to remove, and that is no error.
        std::filesystem::remove(file);
        ASSERT_EQ(::symlink(dangling ? dir.File("gone.txt").c_str() : target.c_str(), file.c_str()), 0);
        plan->NrProjects = 1;
        plan->Projects[0].Name = "kept";
        ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
        EXPECT_EQ(read.Status, ReadProjectsResult::Status::Failed);
        EXPECT_NE(read.Message.find(file), std::string::npos) << read.Message;
        EXPECT_NE(read.Message.find("symbolic link"), std::string::npos) << read.Message;
        EXPECT_NE(read.Message.find("Options page"), std::string::npos) << read.Message;
        // The message speaks of the link alone; nothing from the file behind it may appear there.
        EXPECT_EQ(read.Message.find("not a number"), std::string::npos) << read.Message;
        EXPECT_EQ(plan->Projects[0].Name, "kept");
    }
    std::filesystem::remove(file);
}

TEST_F(ProjectFileTest, MissingFileChangesNothing) {
    plan->NrProjects = 1;
    plan->Projects[0].Name = "kept";
    ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
    EXPECT_EQ(read.Status, ReadProjectsResult::Status::Missing);
    // Without a file there is no stamp, which sets this result apart from a broken file, where the
    // stamp is still given.
    EXPECT_FALSE(read.Stamp);
    EXPECT_EQ(plan->NrProjects, 1);
    EXPECT_EQ(plan->Projects[0].Name, "kept");
    EXPECT_FALSE(lock.Held());
}

// Every broken file leaves the plan in memory exactly as it was, and still reports the
// file's stamp so the change watch does not re-read it until it changes.
TEST_F(ProjectFileTest, BrokenFilesLeaveThePlanAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
        // The message names the file and line, what stood there and what was expected.
        const char* message;
    } cases[] = {
        {"count not a number", "[Projects]\r\nmany\r\n",
         "Projects.txt, line 2: 'many' is not a number of projects from 0 to 100."},
        {"ends early", kWebSite.substr(0, kWebSite.find("03/07/97")),
         "Projects.txt, line 14: '' is not a date in the form MM/dd/yy."},
        {"bad date", std::string(kWebSite).replace(kWebSite.find("03/07/97"), 8, "02/30/97"),
         "Projects.txt, line 14: '02/30/97' is not a date in the form MM/dd/yy. The file may have been written "
         "under other regional settings."},
        {"bad catagory", std::string(kWebSite).replace(kWebSite.find("\r\n2\r\n") + 2, 1, "x"),
         "Projects.txt, line 12: 'x' is not a catagory number."},
        {"too many projects", "[Projects]\r\n101\r\n",
         "Projects.txt, line 2: '101' is not a number of projects from 0 to 100."},
        {"negative count", "[Projects]\r\n-1\r\n", "line 2: '-1' is not a number of projects"},
        {"too many processes", "[Projects]\r\n1\r\n\r\n[Name]\r\nA\r\n[NrProcesses]\r\n32\r\n",
         "Projects.txt, line 7: '32' is not a number of processes from 0 to 31."},
        {"too many events", "[Projects]\r\n1\r\n\r\n[Name]\r\nA\r\n[NrProcesses]\r\n1\r\nP\r\n[NrEvents]\r\n22\r\n",
         "Projects.txt, line 10: '22' is not a number of events from 0 to 21."},
        {"empty file", "", "Projects.txt, line 2: '' is not a number of projects from 0 to 100."},
    };
    for (const Case& c : cases) {
        plan->NrProjects = 2;
        plan->Projects[0].Name = "first";
        plan->Projects[1].Name = "second";
        plan->Projects[1].NrProcesses = 1;
        plan->Projects[1].Processes[0].Name = "row";
        // A full copy taken before the read, to compare with afterwards. The two projects and the
        // process row show up any partial change, such as a count already replaced before a later
        // line failed.
        auto before = std::make_unique<Plan>(*plan);
        WriteFile(file, c.bytes);
        ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
        EXPECT_EQ(read.Status, ReadProjectsResult::Status::Failed) << c.name;
        EXPECT_NE(read.Message.find(c.message), std::string::npos) << c.name << ": " << read.Message;
        EXPECT_EQ(read.Stamp, StampOf(file)) << c.name;
        EXPECT_TRUE(SamePlan(*before, *plan)) << c.name;
        // A failed read must release the lock as well, or it would keep others from the file.
        EXPECT_FALSE(lock.Held()) << c.name;
    }
}

// An editor may put a byte-order mark at the start; the header line is not compared, but
// the count on the next line must still be found where it is.
TEST_F(ProjectFileTest, AByteOrderMarkIsSkipped) {
    // The mark is three bytes placed directly before the header. Both ways into the file have to
    // step over it: the full read and the header check at the end of this test.
    WriteFile(file, "\xEF\xBB\xBF" + kWebSite);
    ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
    ASSERT_EQ(read.Status, ReadProjectsResult::Status::Read) << read.Message;
    EXPECT_EQ(plan->NrProjects, 1);
    EXPECT_EQ(plan->Projects[0].Name, "Web site");
    EXPECT_TRUE(HasProjectFileHeader(file, HeaderCheck::CaseSensitive));
}

TEST_F(ProjectFileTest, FullCapacityIsAcceptedAtTheLimits) {
    // 100 projects, 31 processes and 21 events are the highest counts a file may hold; the table
    // of broken files shows that one more of each is refused. The events go into the last process
    // of the last project, indexes 99 and 30, so the highest slot of each level is used.
    plan->NrProjects = kProjectSlots;
    for (int p = 0; p < kProjectSlots; ++p) plan->Projects[p].Name = "P" + std::to_string(p);
    plan->Projects[99].NrProcesses = kProcessSlots;
    for (int e = 0; e < kEventSlots; ++e)
        AddEvent(plan->Projects[99].Processes[30], "last", 50, 35431.0 + e, 35431.0 + e);
    ASSERT_TRUE(SaveProjects(*plan, true, false, file, lock, dates).Written);
    auto back = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*back, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_TRUE(SamePlan(*plan, *back));
}

// A read goes into the plan it is given: whatever that plan held before (more projects,
// longer texts) must not show through, and each date text, short or long, written once or
// many times, reads as its own day.
TEST_F(ProjectFileTest, ReadingAgainReplacesALargerPlanAndEveryDateReadsAsItself) {
    auto big = std::make_unique<Plan>();
    big->NrProjects = 3;
    for (int p = 0; p < 3; ++p) {
        // Long names of 40 letters, different for each project, so that any text left over from
        // this plan would be noticed after the shorter file is read.
        big->Projects[p].Name = std::string(40, static_cast<char>('a' + p));
        big->Projects[p].NrProcesses = 2;
        for (int e = 0; e < kEventSlots; ++e)
            AddEvent(big->Projects[p].Processes[1], std::string(30, 'x'), 7, 35431.0 + e, 35500.0 + e);
    }
    ASSERT_TRUE(SaveProjects(*big, true, false, file, lock, dates).Written);
    ASSERT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    ASSERT_TRUE(SamePlan(*big, *plan));

    // The same days written long and short, and days that differ in one digit.
    WriteFile(file, "[Projects]\r\n1\r\n\r\n[Name]\r\nW\r\n[NrProcesses]\r\n1\r\nD\r\n[NrEvents]\r\n4\r\n"
                    "a\r\n1\r\n03/03/97\r\n3/3/97\r\n"
                    "b\r\n2\r\n03/04/97\r\n3/4\r\n"
                    "c\r\n3\r\n  03/03/97 \r\n03/03/98\r\n"
                    "d\r\n4\r\n03/03/97\r\n13/03/97\r\n");
    ReadProjectsResult broken = ReadProjects(*plan, file, lock, dates);
    ASSERT_EQ(broken.Status, ReadProjectsResult::Status::Failed);
    EXPECT_NE(broken.Message.find("line 26: '13/03/97' is not a date"), std::string::npos) << broken.Message;
    EXPECT_TRUE(SamePlan(*big, *plan));

    // Cuts the file just before the faulty date and puts a valid one in its place; everything read
    // before that point stays the same.
    WriteFile(file, ReadFile(file).substr(0, ReadFile(file).find("13/03/97")) + "12/31/97\r\n");
    ASSERT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    ASSERT_EQ(plan->NrProjects, 1);
    EXPECT_EQ(plan->Projects[0].Name, "W");
    ASSERT_EQ(plan->Projects[0].NrProcesses, 1);
    const Process& row = plan->Projects[0].Processes[0];
    ASSERT_EQ(row.NrEvents, 4);
    const double march3 = *EncodeDate(1997, 3, 3);
    // "03/03/97" and "3/3/97" are the same day, and blanks around a date are ignored. "3/4" has no
    // year and takes 1997 from the DateText, which makes it March 3 plus one. "03/03/98" differs
    // from the first text in one digit and must not be taken for it.
    const double expected[4][2] = {{march3, march3},
                                   {march3 + 1, march3 + 1},
                                   {march3, *EncodeDate(1998, 3, 3)},
                                   {march3, *EncodeDate(1997, 12, 31)}};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(row.Events[e].Description, std::string(1, static_cast<char>('a' + e))) << e;
        EXPECT_EQ(row.Events[e].Catagory, e + 1) << e;
        EXPECT_EQ(row.Events[e].StartDate, expected[e][0]) << e;
        EXPECT_EQ(row.Events[e].EndDate, expected[e][1]) << e;
    }
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFileAndSaysWhich) {
    WriteFile(file, kWebSite);
    plan->NrProjects = 1;
    plan->Projects[0].Name = "changed";
    SaveResult saved =
        SaveProjects(*plan, true, true, file, lock, dates, std::nullopt, WriteFaults{.FailWriteWithErrno = ENOSPC});
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Written);
    EXPECT_NE(saved.Message.find(file), std::string::npos);
    EXPECT_NE(saved.Message.find("No space left on device"), std::string::npos);
    // The old bytes are still complete after the failure, and the changed name stays in memory, so
    // the user can save again later.
    EXPECT_EQ(ReadFile(file), kWebSite);
    EXPECT_EQ(plan->Projects[0].Name, "changed");
    EXPECT_FALSE(lock.Held());
}

// The header must match the whole first line: a leading blank or missing brackets fail under both
// checks. A line end after it is not required, as "[PROJECTS]" shows.
TEST_F(ProjectFileTest, HeaderCheckOfOptionsPageAndWizard) {
    struct Case {
        std::string bytes;
        bool caseSensitive, anyCase;
    } cases[] = {
        {"[Projects]\r\n0\r\n", true, true},
        {"[Projects]\n0\n", true, true},
        {"[projects]\r\n0\r\n", false, true},
        {"[PROJECTS]", false, true},
        {" [Projects]\r\n", false, false},
        {"Projects\r\n", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.bytes);
        EXPECT_EQ(HasProjectFileHeader(file, HeaderCheck::CaseSensitive), c.caseSensitive) << c.bytes;
        EXPECT_EQ(HasProjectFileHeader(file, HeaderCheck::AnyCase), c.anyCase) << c.bytes;
    }
    // A path that is absent or is a directory simply has no header; the caller gets false and no
    // separate error.
    EXPECT_FALSE(HasProjectFileHeader(dir.File("absent.txt"), HeaderCheck::AnyCase));
    EXPECT_FALSE(HasProjectFileHeader(dir.Path(), HeaderCheck::AnyCase));
}

TEST_F(ProjectFileTest, NewFileReplacesAnExistingPlanFile) {
    WriteFile(file, kWebSite);
    ASSERT_TRUE(CreateEmptyProjectFile(file).Ok);
    ASSERT_EQ(ReadProjects(*plan, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_EQ(plan->NrProjects, 0);
    // Missing directories are not created on the way, so this fails.
    EXPECT_FALSE(CreateEmptyProjectFile(dir.File("no/such/dir/x.txt")).Ok);
}

TEST_F(ProjectFileTest, RecoveryFileHoldsThePlanInTheSameFormat) {
    plan->NrProjects = 1;
    plan->Projects[0].Name = "unsaved";
    // A fixed time makes the file name predictable, since RecoveryFilePath builds it from the
    // directory and this value.
    const std::time_t when = 1'800'000'000;
    RecoveryFileOutcome first = WriteRecoveryFile(*plan, dir.Path(), dates, when);
    ASSERT_TRUE(first.Ok);
    EXPECT_EQ(first.Path, RecoveryFilePath(dir.Path(), when));
    EXPECT_NE(first.Path.find("RecoveredProjects-"), std::string::npos);
    EXPECT_EQ(ReadFile(first.Path), FormatProjectFile(*plan, dates));

    // A second one in the same second gets its own name; the first stays as it was.
    const std::string firstBytes = ReadFile(first.Path);
    plan->Projects[0].Name = "later";
    RecoveryFileOutcome second = WriteRecoveryFile(*plan, dir.Path(), dates, when);
    ASSERT_TRUE(second.Ok);
    EXPECT_NE(second.Path, first.Path);
    EXPECT_EQ(ReadFile(first.Path), firstBytes);

    // An empty plan (nothing read yet) is never written.
    plan->NrProjects = 0;
    // Five seconds later gives a name the earlier files do not have, so the check that no file
    // exists is not answered by one of them. Ok with an empty Path means that there was nothing to
    // write; a caller must look at Path before it names a file to the user.
    RecoveryFileOutcome empty = WriteRecoveryFile(*plan, dir.Path(), dates, when + 5);
    EXPECT_TRUE(empty.Ok);
    EXPECT_TRUE(empty.Path.empty());
    EXPECT_FALSE(FileExists(RecoveryFilePath(dir.Path(), when + 5)));
}

TEST(SharedPaths, DataDirectoryOfTheProjectFile) {
    struct Case {
        const char* file;
        const char* dir;
        const char* lockFile;
    } cases[] = {
        {"/srv/plans/Projects.txt", "/srv/plans", "/srv/plans/LOCKING.BIN"},
        {"/Projects.txt", "/", "/LOCKING.BIN"},
        {"Projects.txt", "", "LOCKING.BIN"},
        {"plans/Projects.txt", "plans", "plans/LOCKING.BIN"},
    };
    // A file directly under the root keeps "/" as its directory, while a bare file name gives an
    // empty one. Joining an empty directory must add no slash, or the relative "LOCKING.BIN" would
    // turn into a path at the root.
    for (const Case& c : cases) {
        EXPECT_EQ(DataDirOf(c.file), c.dir) << c.file;
        EXPECT_EQ(SharedFilePath(DataDirOf(c.file), "LOCKING.BIN"), c.lockFile) << c.file;
    }
}

// A save must not write over another user's save it has not seen.
TEST_F(ProjectFileTest, GuardedSaveStopsWhenAnotherUserSavedInBetween) {
    plan->NrProjects = 1;
    plan->Projects[0].Name = "mine";
    // An empty guard says that no file has been seen yet, which is true here, so the first save
    // goes through.
    SaveResult first = SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{});
    ASSERT_TRUE(first.Written);

    // Unchanged since our own save: written without a word.
    SaveResult again = SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{first.Stamp});
    ASSERT_TRUE(again.Written);
    EXPECT_FALSE(again.Conflict);

    // Another user saves; the same number of bytes in the same second still counts.
    std::string theirs = ReadFile(file);
    // "your" is as long as "mine", so the size cannot give the change away; the stamp also holds a
    // hash of the content, and that differs.
    theirs.replace(theirs.find("mine"), 4, "your");
    ASSERT_TRUE(WriteFileAtomically(file, theirs).Ok);
    SaveResult conflict = SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{again.Stamp});
    EXPECT_TRUE(conflict.Conflict);
    EXPECT_FALSE(conflict.Written);
    EXPECT_EQ(ReadFile(file), theirs);
    EXPECT_FALSE(lock.Held());

    // The user chose to write over theirs.
    SaveResult overwrite = SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{again.Stamp, true});
    EXPECT_TRUE(overwrite.Written);
    EXPECT_EQ(ReadFile(file), FormatProjectFile(*plan, dates));
}

TEST_F(ProjectFileTest, GuardedSaveOfANewFileOnlyConflictsWithOneThatAppeared) {
    SaveResult created = SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{});
    EXPECT_TRUE(created.Written);
    ::unlink(file.c_str());
    // Never seen and still absent: nothing to lose.
    EXPECT_TRUE(SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{std::nullopt}).Written);
    ::unlink(file.c_str());
    WriteFile(file, kWebSite);
    // The guard says no file was seen, yet one is there now, so saving would replace a plan the
    // user never read.
    EXPECT_TRUE(SaveProjects(*plan, true, true, file, lock, dates, SaveGuard{std::nullopt}).Conflict);
}

TEST_F(ProjectFileTest, TheReadKeepsItsBytesItsStampAndTheirEncoding) {
    // The texts stand where a byte above 0x7F is early in the file, in the middle of a
    // long run and in the last few bytes, so the one pass that hashes the file and the
    // one that checks its encoding see each of those places.
    const std::string longText(70, 'x');
    struct Case {
        const char* name;
        std::string project, event;
        TextEncoding encoding;
    };
    // Plain ASCII counts as UTF-8. In the last row the lead byte C3 is followed by the line end
    // and not by a continuation byte, and one such place makes the whole file count as
    // single-byte.
    const Case cases[] = {
        {"all ASCII", "Web site", longText, TextEncoding::Utf8},
        {"UTF-8 early", "Caf\xC3\xA9", longText, TextEncoding::Utf8},
        {"UTF-8 deep in a long text", "Web", longText + "\xC3\xBC" + longText, TextEncoding::Utf8},
        {"single-byte early", "Caf\xE9", longText, TextEncoding::SingleByte},
        {"single-byte deep in a long text", "Web", longText + "\xFC" + longText, TextEncoding::SingleByte},
        {"UTF-8 cut at the last event", "Web", longText + "\xC3", TextEncoding::SingleByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = kWebSite;
        // 8 and 6 are the lengths of "Web site" and "Layout", the two texts of the example that
        // are exchanged here.
        bytes.replace(bytes.find("Web site"), 8, c.project);
        bytes.replace(bytes.find("Layout"), 6, c.event);
        // No line end after the last date: the final bytes are a short tail.
        bytes.resize(bytes.size() - 2);
        WriteFile(file, bytes);
        ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
        ASSERT_EQ(read.Status, ReadProjectsResult::Status::Read);
        EXPECT_EQ(read.Bytes, bytes);
        EXPECT_EQ(read.Encoding, c.encoding);
        ASSERT_TRUE(read.Stamp);
        EXPECT_EQ(read.Stamp->Hash, ContentHash(bytes));
        EXPECT_EQ(*read.Stamp, *StampOf(file));
        // The texts arrive byte for byte as they stand in the file, in either encoding; the read
        // reports the encoding and converts nothing.
        EXPECT_EQ(plan->Projects[0].Name, c.project);
        EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].Description, c.event);
        EXPECT_EQ(plan->Projects[0].Processes[0].Events[0].EndDate, *EncodeDate(1997, 3, 7));

        // The kept bytes read back as the same plan: they serve as the version last read.
        auto again = std::make_unique<Plan>();
        ASSERT_TRUE(ParseProjectFile(read.Bytes, *again, dates));
        EXPECT_EQ(FormatProjectFile(*again, dates), FormatProjectFile(*plan, dates));
    }
    // A file that does not read keeps no bytes to stand for a version.
    WriteFile(file, "[Projects]\r\nmany\r\n");
    ReadProjectsResult failed = ReadProjects(*plan, file, lock, dates);
    EXPECT_EQ(failed.Status, ReadProjectsResult::Status::Failed);
    EXPECT_TRUE(failed.Bytes.empty());
}

TEST_F(ProjectFileTest, LinesOfEveryLengthAndEndReadAlike) {
    // Short lines are ended within the next sixteen bytes; long ones, and those at the
    // end of the file, are found the other way. Both line ends, on lines of each kind.
    const std::string lengths[] = {"", "a", std::string(14, 'b'), std::string(15, 'c'), std::string(16, 'd'),
                                   std::string(17, 'e'), std::string(40, 'f')};
    plan->NrProjects = 1;
    plan->Projects[0].Name = "P";
    plan->Projects[0].NrProcesses = 1;
    Process& process = plan->Projects[0].Processes[0];
    process.Name = std::string(31, 'q');
    for (const std::string& text : lengths)
        AddEvent(process, text, 7, *EncodeDate(1997, 3, 3), *EncodeDate(1997, 12, 31));
    const std::string crlf = FormatProjectFile(*plan, dates);
    std::string lf = crlf;
    for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    // The four forms are both line ends, each with and without the one after the last date.
    // Writing any of them back gives the "\r\n" form again.
    for (const std::string& bytes : {crlf, lf, lf.substr(0, lf.size() - 1), crlf.substr(0, crlf.size() - 2)}) {
        auto back = std::make_unique<Plan>();
        ASSERT_TRUE(ParseProjectFile(bytes, *back, dates)) << bytes;
        EXPECT_EQ(FormatProjectFile(*back, dates), crlf);
    }
}

TEST_F(ProjectFileTest, ALineBreakAnywhereInALongTextBecomesABlank) {
    // The search for a line break goes eight bytes at a time, then byte by byte at the end.
    plan->NrProjects = 1;
    plan->Projects[0].NrProcesses = 1;
    Process& process = plan->Projects[0].Processes[0];
    // A text of 23 bytes has two steps of eight, bytes 0 to 15, and a rest of seven, bytes 16 to
    // 22. The places are the first and last byte of each step, then the start, middle and end of
    // the rest. Seven places with two kinds of break make 14 events, so the one added afterwards
    // still fits.
    for (size_t at : {0u, 7u, 8u, 15u, 16u, 20u, 22u}) {
        for (char brk : {'\n', '\r'}) {
            std::string text(23, 'k');
            text[at] = brk;
            AddEvent(process, text, 1, *EncodeDate(1997, 3, 3), *EncodeDate(1997, 3, 4));
        }
    }
    // Bytes below 14 that are no line break, and bytes above 0x7F, stay as they are.
    AddEvent(process, std::string("tab\there\x01\x0C\x0E and \xC3\xA9\xFF"), 1, *EncodeDate(1997, 3, 3),
             *EncodeDate(1997, 3, 4));
    ASSERT_TRUE(SaveProjects(*plan, true, false, file, lock, dates).Written);
    auto back = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*back, file, lock, dates).Status, ReadProjectsResult::Status::Read);
    ASSERT_EQ(back->Projects[0].Processes[0].NrEvents, process.NrEvents);
    // Stops before the last event, which has no line break and is compared unchanged below.
    for (int e = 0; e + 1 < process.NrEvents; ++e) {
        std::string expected = process.Events[e].Description;
        for (char& ch : expected)
            if (ch == '\n' || ch == '\r') ch = ' ';
        EXPECT_EQ(back->Projects[0].Processes[0].Events[e].Description, expected) << e;
    }
    EXPECT_EQ(back->Projects[0].Processes[0].Events[process.NrEvents - 1].Description,
              process.Events[process.NrEvents - 1].Description);
}

TEST(ContentHash, TellsAllAsciiFromAByteAboveItInEveryPlaceOfTheLanes) {
    // The file's hash walks blocks of 32 bytes, then words of 8, then a tail; a byte above
    // 0x7F in any of them must be seen, and asking must not change the hash.
    for (size_t size : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 40u, 47u, 64u, 71u}) {
        const std::string ascii(size, 'a');
        bool all = false;
        EXPECT_EQ(ContentHash(ascii, &all), ContentHash(ascii)) << size;
        EXPECT_TRUE(all) << size;
        for (size_t at = 0; at < size; ++at) {
            std::string high = ascii;
            high[at] = '\x80';
            // The flag is set to the opposite of the expected answer before each call, here and
            // above, so a call that never writes it is noticed.
            all = true;
            EXPECT_EQ(ContentHash(high, &all), ContentHash(high)) << size << " " << at;
            EXPECT_FALSE(all) << size << " " << at;
            EXPECT_NE(ContentHash(high), ContentHash(ascii)) << size << " " << at;
        }
    }
}
