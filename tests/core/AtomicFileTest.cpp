/*
 * Checks how files are saved so that a reader finds either the old content or the new, and what
 * happens when that cannot be done. The usual save writes a temporary file beside the target and
 * puts it in its place; where a replacement is impossible or would take rights away, the file is
 * rewritten in place under the cover of a journal or a copy. The tests set up links, owners, modes
 * and injected faults, then compare content, permission bits and the directory listing, where a
 * leftover temporary or journal would show. The recovery place and the umask are shared by the
 * whole process, so tests that set them also put them back.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "plan/AtomicFile.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedPaths.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The iterator gives names in no fixed order, so they are sorted to compare with a literal list.
// Names that begin with a dot are included, which is how leftover temporaries and journals are
// seen.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets where in-place rewrites keep their copy for one test.
struct InPlaceRecoveryScope {
    explicit InPlaceRecoveryScope(const std::string& dir, std::function<void(const std::string&)> notice = {}) {
        SetInPlaceRecovery(dir, std::move(notice));
    }
    // Resets to no directory and no notice, not to what was set before, so one scope must not be
    // nested inside another that is still needed.
    ~InPlaceRecoveryScope() { SetInPlaceRecovery({}, {}); }
};

}  // namespace

// The content arrives through a new file, so the mode of the old one has to be carried over: 0640
// must come out again, not the default of a fresh file. The listing at the end shows that no
// temporary stays behind.
TEST(AtomicFile, ReplacesContentAndKeepsPermissionBits) {
    TempDir dir;
    std::string file = dir.File("Projects.txt");
    WriteFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new content").Ok);
    EXPECT_EQ(ReadFile(file), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Projects.txt"});
}

// A member of the team can put anything in place of a shared file. The save refuses it,
// writes nothing through it, and the file a link points to stays as it was.
TEST(AtomicFile, WhatStandsInTheFilesPlaceIsRefused) {
    struct Case {
        const char* Label;
        std::function<void(const TempDir&, const std::string&)> Plant;
        const char* Reason;
    };
    const Case cases[] = {
        {"link to a file of the victim's",
         [](const TempDir& d, const std::string& f) { std::filesystem::create_symlink(d.File("victim"), f); },
         "symbolic link"},
        {"dangling link",
         [](const TempDir& d, const std::string& f) { std::filesystem::create_symlink(d.File("none"), f); },
         "symbolic link"},
        {"directory", [](const TempDir&, const std::string& f) { std::filesystem::create_directory(f); },
         "Is a directory"},
        {"fifo", [](const TempDir&, const std::string& f) { ::mkfifo(f.c_str(), 0666); }, "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TempDir dir;
        WriteFile(dir.File("victim"), "private");
        // The saved file lives in a subdirectory, so the listing of that directory is not mixed
        // with the link's target, and any extra entry there comes from the save.
        std::filesystem::create_directory(dir.File("team"));
        const std::string file = dir.File("team/Projects.txt");
        c.Plant(dir, file);
        WriteOutcome out = WriteFileAtomically(file, "new");
        EXPECT_FALSE(out.Ok);
        // A refusal happens before anything is changed, so the outcome must report the old state
        // as kept.
        EXPECT_TRUE(out.OldKept);
        EXPECT_NE(out.Error.find(c.Reason), std::string::npos) << out.Error;
        std::string bytes;
        // Reading refuses the same things as writing. Following the link would return the victim's
        // bytes, and an ordinary open of a fifo without a writer would wait without end.
        EXPECT_FALSE(ReadWholeFile(file, bytes));
        EXPECT_EQ(ReadFile(dir.File("victim")), "private");
        // Writing through the dangling link would have created its target, so the target must
        // still be absent.
        EXPECT_FALSE(std::filesystem::exists(dir.File("none")));
        EXPECT_EQ(Entries(dir.File("team")), std::vector<std::string>{"Projects.txt"});
    }
}

// Another member's copy must still read and save the file after this one replaced it:
// its group and its permission bits stay (but never setuid, setgid or sticky), and a new
// file gets what the directory gives, whatever the umask.
TEST(AtomicFile, ReplacingKeepsGroupAndBitsAndNewFilesFollowTheDirectory) {
    TempDir dir;
    const std::string file = dir.File("catagor.txt");
    WriteFile(file, "old");
    // Picks a group other than the current one. An ordinary account may usually not give a file to
    // group 0, so the group is compared only if the chown worked.
    gid_t otherGroup = ::getegid() == 0 ? 1 : 0;
    bool canChown = ::chown(file.c_str(), static_cast<uid_t>(-1), otherGroup) == 0;
    // Done after the chown, because a change of owner or group can clear the setuid and setgid
    // bits. Of 06664 the save must keep 0664 and drop the 06000.
    ASSERT_EQ(::chmod(file.c_str(), 06664), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new").Ok);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (canChown) EXPECT_EQ(st.st_gid, otherGroup);
    EXPECT_EQ(ReadFile(file), "new");

    // A new file takes the directory's read and write bits: 0770 limited to 0666 gives 0660. The
    // umask of 077 set next would have made it 0600 and shut out the group.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 02770), 0);
    mode_t old = ::umask(077);
    ASSERT_TRUE(WriteFileAtomically(dir.File("TimeUse.txt"), "made").Ok);
    ::umask(old);
    ASSERT_EQ(::stat(dir.File("TimeUse.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

// The injected error strikes while the temporary is being written, before the old file is touched,
// so its content stays and the temporary has to be removed. The message is the system's text for
// ENOSPC.
TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    std::string file = dir.File("catagor.txt");
    WriteFile(file, "before");
    WriteOutcome out = WriteFileAtomically(file, "after", WriteFaults{.FailWriteWithErrno = ENOSPC});
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(out.Error, "No space left on device");
    EXPECT_EQ(ReadFile(file), "before");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"catagor.txt"});
}

// A save clears only temporaries that carry its own file's name. The one for other.txt may belong
// to a save still running for that file, so it must stay.
TEST(AtomicFile, NextSaveClearsTemporariesLeftByAKilledSave) {
    TempDir dir;
    std::string file = dir.File("Projects.txt");
    WriteFile(dir.File(".Projects.txt.tmp-abc123"), "half");
    WriteFile(dir.File(".other.txt.tmp-zzz"), "not ours");
    ASSERT_TRUE(WriteFileAtomically(file, "whole").Ok);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{".other.txt.tmp-zzz", "Projects.txt"}));
}

TEST(AtomicFile, MissingDirectoryIsReported) {
    TempDir dir;
    WriteOutcome out = WriteFileAtomically(dir.File("nowhere/Projects.txt"), "x");
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.Error.empty());
}

// A directory of mode 0555 takes no temporary file, yet the file itself can still be written, so
// it is rewritten where it stands. The new text is shorter than the old, so the file must also be
// cut to length. The recovery copy in the own directory goes once the rewrite is complete.
TEST(AtomicFile, ReadOnlyDirectoryFallsBackToRewritingInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    TempDir dir, own;
    InPlaceRecoveryScope recovery(own.Path());
    std::string file = dir.File("TimePrjs.txt");
    WriteFile(file, "a much longer old content");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    WriteOutcome out = WriteFileAtomically(file, "short");
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(ReadFile(file), "short");
    EXPECT_TRUE(Entries(own.Path()).empty());
}

// Root may write anywhere, so the in-place path is reached here through a file of
// another account whose rights a replacing save would take away.
class InPlaceRewrite : public ::testing::Test {
protected:
    // Runs before each test of the fixture, and a skip here also skips the test body. The mode is
    // set last, after the change of owner, so that the file is sure to end as 0600 under the other
    // account.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another account";
        WriteFile(file, old);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    }
    struct stat Stat() const {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st;
    }
    TempDir dir, own;
    std::string file = dir.File("TimePrjs.txt");
    // At 5002 bytes it is longer than the short texts and shorter than the 9002-byte one, so the
    // tests cover both a file that shrinks and one that grows.
    std::string old = std::string(5000, 'o') + "\r\n";
    std::vector<std::string> notices;
    // Declared last so that it is destroyed first: the notice callback refers to this object's
    // notices and the path to the own directory, and both must outlive the setting.
    InPlaceRecoveryScope recovery{own.Path(), [this](const std::string& t) { notices.push_back(t); }};
};

TEST_F(InPlaceRewrite, KeepsTheOwnerAndDropsItsCopy) {
    // A replacing save would give the name a new inode. The same number afterwards proves that the
    // bytes were written into the existing file, which is also why owner and mode survive.
    const ino_t inode = Stat().st_ino;
    ASSERT_TRUE(WriteFileAtomically(file, "short\r\n").Ok);
    EXPECT_EQ(ReadFile(file), "short\r\n");
    EXPECT_EQ(Stat().st_ino, inode);
    EXPECT_EQ(Stat().st_uid, 65534u);
    EXPECT_EQ(Stat().st_mode & 0777, 0600u);
    EXPECT_TRUE(Entries(own.Path()).empty());
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"TimePrjs.txt"});
}

// The fault stops the rewrite after 3000 of 9002 bytes, so the file is neither old nor new and
// OldKept must be false. The journal holds what is needed to finish it, and the next holder of the
// lock completes the new content; it does not go back to the old.
TEST_F(InPlaceRewrite, CutFileIsCompletedByTheNextTakeOfTheLock) {
    const std::string longer = std::string(9000, 'n') + "\r\n";
    WriteOutcome out = WriteFileAtomically(file, longer, WriteFaults{.StopInPlaceAfterBytes = 3000});
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.OldKept);
    EXPECT_NE(ReadFile(file), old);
    // The directory takes new files: the journal lies beside the file, for any copy.
    EXPECT_TRUE(Entries(own.Path()).empty());
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{".veldrin-journal", "TimePrjs.txt"}));

    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    ASSERT_TRUE(lock.AcquireFileLock());
    lock.ReleaseFileLock();
    EXPECT_EQ(ReadFile(file), longer);
    // The journal is gone once the file is whole, while the lock file stays after the release.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"LOCKING.BIN", "TimePrjs.txt"}));
    EXPECT_EQ(Stat().st_uid, 65534u);
}

// A journal that no longer describes the file (someone replaced or rewrote it since, or
// it was cut itself while being written) goes, and the file stays as it is.
TEST_F(InPlaceRewrite, AJournalThatNoLongerFitsTheFileIsDropped) {
    const std::string longer = std::string(9000, 'n') + "\r\n";
    const std::string later = std::string(7000, 'L');
    // The last variant has to stay last: its rename puts a file of the running account in place,
    // and such a file would no longer force the in-place rewrite that leaves a journal.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        WriteFile(file, old);
        // Each round needs a cut rewrite to leave a journal behind, so the failure is required
        // here and not just tolerated.
        ASSERT_FALSE(WriteFileAtomically(file, longer, WriteFaults{.StopInPlaceAfterBytes = 3000}).Ok);
        const std::string journal = InPlaceJournalPath(dir.Path());
        if (variant == 0) {
            WriteFile(file, later);  // written over in place by a copy that keeps no journal
        } else if (variant == 1) {
            ASSERT_EQ(::truncate(journal.c_str(), 100), 0);  // cut while being written
            WriteFile(file, later);
        } else {
            const std::string other = dir.File("other");
            WriteFile(other, later);
            ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);  // replaced whole
        }
        // Finishing the rewrite now would put the 9002 bytes over the later 7000, so the journal
        // has to be checked against the file, and against its own completeness, before it is used.
        RollInPlaceJournal(dir.Path());
        EXPECT_EQ(ReadFile(file), later);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

// A file with a second name is never rewritten in place: the other name would change too.
TEST_F(InPlaceRewrite, AFileWithASecondNameIsRefused) {
    const std::string second = dir.File("Projects.txt");
    ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
    WriteOutcome out = WriteFileAtomically(file, "short\r\n");
    EXPECT_FALSE(out.Ok);
    EXPECT_TRUE(out.OldKept);
    EXPECT_NE(out.Error.find("hard link"), std::string::npos) << out.Error;
    EXPECT_EQ(ReadFile(second), old);
    // Both names are still there and no journal is, so the refusal came before the rewrite was
    // prepared.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"Projects.txt", "TimePrjs.txt"}));
}

// Unlike the cut after 3000 bytes, this fault comes before any old byte is overwritten, so OldKept
// is true and the copy has no further use.
TEST_F(InPlaceRewrite, FailedWriteLeavesTheOldBytesAndSaysSo) {
    WriteOutcome out = WriteFileAtomically(file, "other\r\n", WriteFaults{.FailWriteWithErrno = EIO});
    EXPECT_FALSE(out.Ok);
    EXPECT_TRUE(out.OldKept);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_TRUE(Entries(own.Path()).empty());
}

TEST_F(InPlaceRewrite, WithoutAPlaceForTheCopyTheJournalIsEnough) {
    // Takes away the place the fixture set. The directory itself accepts new files, so the journal
    // can lie beside the file and be removed after the rewrite.
    SetInPlaceRecovery({}, {});
    WriteOutcome out = WriteFileAtomically(file, "other\r\n");
    EXPECT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(ReadFile(file), "other\r\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"TimePrjs.txt"});
}

// The caller read the file through the descriptor and wants to write back a changed version. This
// is allowed only while the path still names the file that was read, or the save would wipe out
// what another copy put there since.
TEST(AtomicFile, AFileReadThroughADescriptorIsNotReplacedOnceSwapped) {
    TempDir dir;
    const std::string file = dir.File("TimeUse.txt");
    WriteFile(file, "one\r\ntwo\r\n");
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ReplaceReadFile(fd, file, "one\r\n").Ok);
    ::close(fd);
    EXPECT_EQ(ReadFile(file), "one\r\n");

    // Opened anew, since the replacement above gave the path a different file.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string swapped = dir.File("swapped");
    WriteFile(swapped, "someone else's\r\n");
    // The descriptor keeps pointing to the old file while the name now leads to the new one, and
    // it is this difference the call has to notice.
    ASSERT_EQ(::rename(swapped.c_str(), file.c_str()), 0);
    WriteOutcome out = ReplaceReadFile(fd, file, "nothing\r\n");
    ::close(fd);
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(ReadFile(file), "someone else's\r\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"TimeUse.txt"});
}

// Files of the user's own directory are the user's alone; an export takes the umask.
TEST(AtomicFile, PersonalFilesAre0600AndExportsFollowTheUmask) {
    TempDir dir, own;
    // Naming the own directory as the recovery place is also what marks files in it as personal in
    // this test; the other directory stands for a shared one.
    InPlaceRecoveryScope recovery(own.Path());
    ASSERT_EQ(::chmod(own.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    const mode_t mask = ::umask(022);
    const std::string personal = own.File("UnsavedEdits.txt");
    WriteFile(personal, "old");
    ASSERT_EQ(::chmod(personal.c_str(), 0644), 0);
    // The results are only stored here and asserted after the umask is back, because a failing
    // ASSERT returns at once and would leave the changed mask to later tests.
    const bool personalOk = WriteFileAtomically(personal, "new").Ok;
    const bool freshOk = WriteFileAtomically(own.File("Appoint.txt"), "a").Ok;
    const bool exportOk = WriteExportFile(dir.File("usage.csv"), "x;y\r\n").Ok;
    const bool sharedOk = WriteFileAtomically(dir.File("catagor.txt"), "c").Ok;
    ::umask(mask);
    ASSERT_TRUE(personalOk && freshOk && exportOk && sharedOk);
    struct Expect {
        std::string Path;
        mode_t Mode;
    };
    // Personal files are 0600 even where an older one had 0644. The export is 0666 without the
    // umask's 022, so 0644, and the shared file follows its directory of mode 01777 to 0666,
    // without the sticky bit.
    for (const Expect& e : {Expect{personal, 0600}, Expect{own.File("Appoint.txt"), 0600},
                            Expect{dir.File("usage.csv"), 0644}, Expect{dir.File("catagor.txt"), 0666}}) {
        struct stat st {};
        ASSERT_EQ(::stat(e.Path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, e.Mode) << e.Path;
    }
}

// Only the last directory of the path is closed to others. The parents made on the way take the
// umask, 0777 without 022, so 0755.
TEST(AtomicFile, MakePersonalDirectoryMakesIt0700) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    const std::string path = dir.File("data/Quillmere/Veldrin");
    const bool made = MakePersonalDirectory(path);
    ::umask(mask);
    ASSERT_TRUE(made);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(dir.File("data/Quillmere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(AtomicFile, AFileLargerThanItsKindIsRefusedUnread) {
    TempDir dir;
    WriteFile(dir.File("big"), std::string(2000, 'x'));
    std::string bytes = "kept";
    // The limit is inclusive: 2000 bytes pass a limit of 2000 and fail one of 1999. A refusal
    // empties the buffer, so old content cannot be taken for the file's, and errno carries the
    // reason.
    EXPECT_FALSE(ReadWholeFile(dir.File("big"), bytes, 1999));
    EXPECT_EQ(errno, kLargerThanWritten);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ReadWholeFile(dir.File("big"), bytes, 2000));
    EXPECT_EQ(bytes.size(), 2000u);
}

TEST(AtomicFile, ReadWholeFileReadsEverything) {
    TempDir dir;
    // Large enough that one read call need not deliver it all, with a line break in the middle
    // that must not end the reading.
    std::string big(300000, 'x');
    big[123456] = '\n';
    WriteFile(dir.File("big"), big);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("big"), bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_FALSE(ReadWholeFile(dir.File("absent"), bytes));
}
