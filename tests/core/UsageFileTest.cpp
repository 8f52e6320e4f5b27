/*
 * Runs the append, read and delete operations on a real TimeUse.txt in a temporary directory and
 * checks the bytes they leave. The operations share one SharedFileLock, which must point at that
 * directory before any of them runs; the fixture sees to this. A delete names its lines by number
 * and text as an earlier read gave them, and is refused when the file no longer agrees. Failures
 * are injected through WriteFaults, waiting is played out on a FakeDesktop, and the last test runs
 * several processes against one file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"
#include "timemgmt/UsageFile.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// Everything but the project and the comment is fixed, so a whole record can be rebuilt from its
// project name. The test with several processes uses this to detect damaged lines.
UsageRecord Record(const std::string& project, const std::string& comment = "c") {
    UsageRecord r;
    r.Fields = {"Acme", project, "P1", "12/21/26", "kari", "Design", "01,00", "No", comment};
    return r;
}

// A record as an append leaves it in the file, CR LF included, for building expected contents byte
// by byte.
std::string Line(const std::string& project) { return FormatUsageLine(Record(project)) + "\r\n"; }

// Members are initialised in the order of declaration, and that order matters: the lock is built
// on desktop, and the file path comes from dir.
class UsageFileTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    TempDir dir;
    std::string file = dir.File("TimeUse.txt");

    void SetUp() override { lock.SetDataDir(dir.Path()); }

    // Names the records L1, L2 and so on, so that a project name tells the line number it started
    // with. It replaces the file directly, without taking the lock.
    void WriteLines(int count) {
        std::string bytes;
        for (int i = 1; i <= count; ++i) bytes += Line("L" + std::to_string(i));
        WriteFile(file, bytes);
    }
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns rows. After a failed read the test therefore goes on with whatever rows hold.
    UsageRows Read() {
        UsageRows rows;
        EXPECT_EQ(ReadUsageRecords(rows, dir.Path(), lock).Status, ReadUsageResult::Status::Read);
        return rows;
    }
    // Line numbers count from 1 and rows from 0, hence n - 1. The numbers must lie between 1 and
    // rows.Size(); the stale number past the end is therefore built by hand in its test.
    std::vector<UsageLineRef> Refs(const UsageRows& rows, std::initializer_list<std::uint32_t> numbers) {
        std::vector<UsageLineRef> refs;
        for (std::uint32_t n : numbers) refs.push_back({n, rows.Line(n - 1)});  // views of rows, which outlive the deletion
        return refs;
    }
};

}  // namespace

TEST_F(UsageFileTest, AppendCreatesThenAddsWholeLines) {
    EXPECT_TRUE(AppendUsageRecord(Record("One"), dir.Path(), lock).Written);
    EXPECT_TRUE(AppendUsageRecord(Record("Two", ""), dir.Path(), lock).Written);
    EXPECT_EQ(ReadFile(file), Line("One") + FormatUsageLine(Record("Two", "")) + "\r\n");
    // The lock must be free again after each operation, or other copies of the program would be
    // kept waiting.
    EXPECT_FALSE(lock.Held());
}

TEST_F(UsageFileTest, AppendEndsACutLastLineFirst) {
    // The last line has neither a closing quote nor a line end. Had the append simply added its
    // bytes, the new record would have run on from "short" and both would have become one line.
    WriteFile(file, "\"cut\";\"short");
    ASSERT_TRUE(AppendUsageRecord(Record("One"), dir.Path(), lock).Written);
    UsageRows rows = Read();
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.Field(0, kUsageProject), "short");
    EXPECT_EQ(rows.Record(1).Fields, Record("One").Fields);
}

TEST_F(UsageFileTest, AppendClearsTheCopyAKilledDeleteLeft) {
    WriteLines(1);
    WriteFile(dir.File(".TimeUse.txt.tmp-Ab12Cd"), "half a delete");
    // Same suffix but a different base name: the append may clear leftovers of its own file, not
    // those of another one.
    WriteFile(dir.File(".catagor.txt.tmp-Ab12Cd"), "another file's");
    ASSERT_TRUE(AppendUsageRecord(Record("Two"), dir.Path(), lock).Written);
    EXPECT_FALSE(FileExists(dir.File(".TimeUse.txt.tmp-Ab12Cd")));
    EXPECT_TRUE(FileExists(dir.File(".catagor.txt.tmp-Ab12Cd")));
    EXPECT_EQ(ReadFile(file), Line("L1") + Line("Two"));
}

TEST_F(UsageFileTest, FailedAppendSaysSoAndLeavesTheFile) {
    WriteLines(2);
    const std::string before = ReadFile(file);
    // The injected ENOSPC makes the write fail as on a full disk. The file must then be exactly as
    // before, with no part of the new line at its end.
    AppendUsageResult r = AppendUsageRecord(Record("One"), dir.Path(), lock, WriteFaults{.FailWriteWithErrno = ENOSPC});
    EXPECT_FALSE(r.Written);
    EXPECT_NE(r.Message.find("TimeUse.txt"), std::string::npos);
    EXPECT_NE(r.Message.find("not written"), std::string::npos);
    EXPECT_EQ(ReadFile(file), before);

    // This directory was never created, so the failure comes from the lock, before any writing.
    // That path must also give the user a message.
    lock.SetDataDir(dir.File("gone"));
    desktop.YesNoAnswers = {true};  // the lock cannot be had: the user gives up
    r = AppendUsageRecord(Record("One"), dir.File("gone"), lock);
    EXPECT_FALSE(r.Written);
    EXPECT_FALSE(r.Message.empty());
}

TEST_F(UsageFileTest, ReadNumbersEveryLineAndMissingFileLeavesRowsAlone) {
    // The empty line in the middle counts as a row of its own. Were it skipped, B would get number
    // 2 and a later delete would aim at the wrong line.
    WriteFile(file, Line("A") + "\r\n" + Line("B"));
    UsageRows rows = Read();
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(rows.Field(0, kUsageProject), "A");
    EXPECT_EQ(rows.Line(1), "");
    EXPECT_EQ(rows.Field(2, kUsageProject), "B");
    EXPECT_EQ(rows.LineNumber(2), 3u);

    ::unlink(file.c_str());
    int released = 0;
    auto release = [&] { ++released; };
    // rows still holds the three lines read before the unlink, so the size check below shows that
    // a missing file does not clear them.
    EXPECT_EQ(ReadUsageRecords(rows, dir.Path(), lock, {}, release).Status, ReadUsageResult::Status::Missing);
    EXPECT_EQ(rows.Size(), 3u);
    EXPECT_EQ(released, 0);  // nothing to show instead: the old list stays
    EXPECT_FALSE(lock.Held());

    // Found: the old list goes first, and only once, while the lock is held.
    WriteFile(file, Line("C"));
    UsageRows fresh;
    bool heldWhenReleased = false;
    // The lock state is recorded inside the callback, since the lock is free again once the read
    // returns.
    EXPECT_EQ(ReadUsageRecords(fresh, dir.Path(), lock, {}, [&] { ++released, heldWhenReleased = lock.Held(); }).Status,
              ReadUsageResult::Status::Read);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(heldWhenReleased);
    ASSERT_EQ(fresh.Size(), 1u);
    EXPECT_EQ(fresh.Field(0, kUsageProject), "C");
}

TEST_F(UsageFileTest, DeletesExactlyTheChosenLines) {
    struct Case {
        int lines;
        std::initializer_list<std::uint32_t> remove;
        std::vector<std::string> left;
    } cases[] = {
        {1, {1}, {}},
        {5, {2, 4}, {"L1", "L3", "L5"}},
        {5, {4, 2}, {"L1", "L3", "L5"}},  // any order of choosing
        {5, {1, 5}, {"L2", "L3", "L4"}},
        {5, {3, 3}, {"L1", "L2", "L4", "L5"}},
        {3, {}, {"L1", "L2", "L3"}},
    };
    for (const Case& c : cases) {
        WriteLines(c.lines);
        UsageRows rows = Read();
        DeleteUsageResult r = DeleteUsageEntries(Refs(rows, c.remove), dir.Path(), lock);
        EXPECT_EQ(r.Status, DeleteUsageResult::Status::Deleted);
        std::string expected;
        for (const std::string& p : c.left) expected += Line(p);
        EXPECT_EQ(ReadFile(file), expected) << c.lines << " lines";
        EXPECT_FALSE(lock.Held());
    }
}

TEST_F(UsageFileTest, StaleLineNumbersDeleteNothing) {
    WriteLines(5);
    UsageRows rows = Read();
    std::vector<UsageLineRef> chosen = Refs(rows, {2, 4});
    // Another copy removes line 1 in the meantime: every number is off by one.
    std::string shifted;
    for (int i = 2; i <= 5; ++i) shifted += Line("L" + std::to_string(i));
    WriteFile(file, shifted);
    DeleteUsageResult r = DeleteUsageEntries(chosen, dir.Path(), lock);
    EXPECT_EQ(r.Status, DeleteUsageResult::Status::Changed);
    EXPECT_EQ(r.Message, kUsageFileChanged);
    EXPECT_EQ(ReadFile(file), shifted);

    // A number past the end, and a file gone altogether, are stale too.
    EXPECT_EQ(DeleteUsageEntries({{9, chosen[0].Text}}, dir.Path(), lock).Status,
              DeleteUsageResult::Status::Changed);
    ::unlink(file.c_str());
    // With the file gone the answer is Changed, not Failed, and the delete must not create an
    // empty file in its place.
    EXPECT_EQ(DeleteUsageEntries(chosen, dir.Path(), lock).Status, DeleteUsageResult::Status::Changed);
    EXPECT_FALSE(FileExists(file));
}

TEST_F(UsageFileTest, FailedRewriteKeepsTheWholeFile) {
    WriteLines(3);
    const std::string before = ReadFile(file);
    UsageRows rows = Read();
    DeleteUsageResult r =
        DeleteUsageEntries(Refs(rows, {2}), dir.Path(), lock, WriteFaults{.FailWriteWithErrno = EIO});
    EXPECT_EQ(r.Status, DeleteUsageResult::Status::Failed);
    // The fixed text first, then the file and the system's reason.
    EXPECT_EQ(r.Message.rfind(kErrorWritingTmpFile, 0), 0u) << r.Message;
    EXPECT_NE(r.Message.find(file), std::string::npos) << r.Message;
    // The expected reason is built from the same errno that was injected, so the check does not
    // depend on the system's wording.
    EXPECT_NE(r.Message.find(std::strerror(EIO)), std::string::npos) << r.Message;
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(lock.Held());
}

TEST_F(UsageFileTest, DeleteKeepsLineEndsOfOddFiles) {
    // LF-only lines, an empty line and a last line without its end.
    WriteFile(file, "\"a\";\"1\"\n\n\"b\";\"2\"\r\n\"c\";\"3\"");
    UsageRows rows = Read();
    ASSERT_EQ(rows.Size(), 4u);
    ASSERT_EQ(DeleteUsageEntries(Refs(rows, {2, 4}), dir.Path(), lock).Status,
              DeleteUsageResult::Status::Deleted);
    EXPECT_EQ(ReadFile(file), "\"a\";\"1\"\n\"b\";\"2\"\r\n");
}

// A byte-order mark an editor put at the start belongs to no record: the first record's
// fields start after it, deleting that record keeps the mark, and nothing shifts.
TEST_F(UsageFileTest, AByteOrderMarkIsNotPartOfTheFirstRecord) {
    WriteFile(file, "\xEF\xBB\xBF" + Line("L1") + Line("L2"));
    UsageRows rows = Read();
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.Field(0, kUsageClient), "Acme");
    EXPECT_EQ(rows.Field(0, kUsageProject), "L1");
    ASSERT_EQ(DeleteUsageEntries(Refs(rows, {1}), dir.Path(), lock).Status, DeleteUsageResult::Status::Deleted);
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF" + Line("L2"));
}

TEST_F(UsageFileTest, EveryOperationWaitsForTheLock) {
    WriteLines(3);
    UsageRows rows;
    const std::string line2 = FormatUsageLine(Record("L2"));
    // The reference points into line2, so that string has to live as long as chosen does.
    std::vector<UsageLineRef> chosen{{2, line2}};
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
    } cases[] = {
        {"append", [&] { AppendUsageRecord(Record("New"), dir.Path(), lock); },
         [&] { return ReadFile(file).find("New") != std::string::npos; }},
        {"read", [&] { ReadUsageRecords(rows, dir.Path(), lock); }, [&] { return rows.Size() == 4; }},
        {"delete", [&] { DeleteUsageEntries(chosen, dir.Path(), lock); },
         [&] { return ReadFile(file).find("L2") == std::string::npos; }},
    };
    for (const Case& c : cases) {
        // The other copy has a desktop of its own, so that its pauses are not counted with those
        // of the operation under test.
        FakeDesktop otherDesktop;
        SharedFileLock other(otherDesktop, otherDesktop);
        other.SetDataDir(dir.Path());
        ASSERT_TRUE(other.AcquireFileLock());
        // Starts as true so that an operation which never pauses, and so never runs the callback,
        // fails the test.
        bool doneWhileHeld = true;
        // Runs while the operation waits. The first pause notes whether the work was done too
        // early and then frees the lock, without which the wait would go on. Later pauses find the
        // lock free and leave the noted answer alone.
        desktop.OnPause = [&] {
            if (other.Held()) {
                doneWhileHeld = c.done();
                other.ReleaseFileLock();
            }
        };
        desktop.Pauses = 0;
        c.run();
        // The callback refers to variables of this loop pass, so it must be gone before they are
        // destroyed.
        desktop.OnPause = nullptr;
        EXPECT_GT(desktop.Pauses, 0) << c.name;
        EXPECT_FALSE(doneWhileHeld) << c.name;
        EXPECT_TRUE(c.done()) << c.name;
    }
}

// Several copies of the program on one directory: three append records while a fourth keeps
// deleting the first line. Every append must survive unless deleted, and every line whole.
TEST_F(UsageFileTest, CopiesAppendingAndDeletingTogetherLoseNothing) {
    constexpr int kWriters = 3;
    constexpr int kRecordsEach = 60;
    constexpr int kDeletions = 40;
    std::vector<pid_t> children;
    // Starts four children: 0 to 2 append, and number 3 deletes.
    for (int w = 0; w <= kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            test::SilentDesktop ui;
            // Each child takes its own lock object, as a separate copy of the program would,
            // instead of using the one inherited from the fixture.
            SharedFileLock own(ui, ui);
            own.SetDataDir(dir.Path());
            // A failed EXPECT in a child would not reach the parent's test result, so errors are
            // counted here and reported through the exit status.
            int failures = 0;
            if (w < kWriters) {
                for (int i = 0; i < kRecordsEach; ++i) {
                    UsageRecord r = Record("W" + std::to_string(w) + "-" + std::to_string(i));
                    failures += !AppendUsageRecord(r, dir.Path(), own).Written;
                }
            } else {
                // Counts successful deletions only. If the file does not exist yet, is empty or
                // has changed, the loop tries again; the 180 appended records are more than enough
                // for 40 deletions.
                for (int done = 0; done < kDeletions;) {
                    UsageRows rows;
                    if (ReadUsageRecords(rows, dir.Path(), own).Status != ReadUsageResult::Status::Read ||
                        rows.Empty())
                        continue;
                    DeleteUsageResult d = DeleteUsageEntries({{1, rows.Line(0)}}, dir.Path(), own);
                    if (d.Status == DeleteUsageResult::Status::Deleted) ++done;
                    else if (d.Status != DeleteUsageResult::Status::Changed) ++failures;
                }
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a
        // child killed by a signal fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    UsageRows rows = Read();
    // 3 * 60 - 40 leaves 140 records. A lost append or a deletion that took two lines would make
    // it fewer.
    EXPECT_EQ(rows.Size(), static_cast<size_t>(kWriters * kRecordsEach - kDeletions));
    std::set<std::string> seen;
    for (size_t r = 0; r < rows.Size(); ++r) {
        // The record is rebuilt from its project name and compared in all fields, which exposes a
        // line that was cut or mixed with another one.
        UsageRecord expected = Record(std::string(rows.Field(r, kUsageProject)));
        EXPECT_EQ(rows.Record(r).Fields, expected.Fields) << rows.Line(r);
        // insert reports false for a name already seen, so a record written twice is caught.
        EXPECT_TRUE(seen.insert(std::string(rows.Field(r, kUsageProject))).second) << rows.Line(r);
    }
    // Each writer's records that are left keep their order.
    for (int w = 0; w < kWriters; ++w) {
        // Starts at -1 so that record 0 passes the check. Deletions leave gaps, so the numbers
        // need to rise but not to follow on directly.
        int last = -1;
        for (size_t r = 0; r < rows.Size(); ++r) {
            std::string project(rows.Field(r, kUsageProject));
            std::string prefix = "W" + std::to_string(w) + "-";
            // rfind with position 0 can match at the very start only, which makes it a prefix
            // test. "W1-37" passes for writer 1, and the rest after the dash gives 37.
            if (project.rfind(prefix, 0) != 0) continue;
            int i = std::stoi(project.substr(prefix.size()));
            EXPECT_GT(i, last);
            last = i;
        }
    }
}
