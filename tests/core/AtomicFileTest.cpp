#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "plan/AtomicFile.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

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
    ~InPlaceRecoveryScope() { SetInPlaceRecovery({}, {}); }
};

}  // namespace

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
        std::filesystem::create_directory(dir.File("team"));
        const std::string file = dir.File("team/Projects.txt");
        c.Plant(dir, file);
        WriteOutcome out = WriteFileAtomically(file, "new");
        EXPECT_FALSE(out.Ok);
        EXPECT_TRUE(out.OldKept);
        EXPECT_NE(out.Error.find(c.Reason), std::string::npos) << out.Error;
        std::string bytes;
        EXPECT_FALSE(ReadWholeFile(file, bytes));
        EXPECT_EQ(ReadFile(dir.File("victim")), "private");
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
    gid_t otherGroup = ::getegid() == 0 ? 1 : 0;
    bool canChown = ::chown(file.c_str(), static_cast<uid_t>(-1), otherGroup) == 0;
    ASSERT_EQ(::chmod(file.c_str(), 06664), 0);
    ASSERT_TRUE(WriteFileAtomically(file, "new").Ok);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (canChown) EXPECT_EQ(st.st_gid, otherGroup);
    EXPECT_EQ(ReadFile(file), "new");

    ASSERT_EQ(::chmod(dir.Path().c_str(), 02770), 0);
    mode_t old = ::umask(077);
    ASSERT_TRUE(WriteFileAtomically(dir.File("TimeUse.txt"), "made").Ok);
    ::umask(old);
    ASSERT_EQ(::stat(dir.File("TimeUse.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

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
    std::string old = std::string(5000, 'o') + "\r\n";
    std::vector<std::string> notices;
    InPlaceRecoveryScope recovery{own.Path(), [this](const std::string& t) { notices.push_back(t); }};
};

TEST_F(InPlaceRewrite, KeepsTheOwnerAndDropsItsCopy) {
    const ino_t inode = Stat().st_ino;
    ASSERT_TRUE(WriteFileAtomically(file, "short\r\n").Ok);
    EXPECT_EQ(ReadFile(file), "short\r\n");
    EXPECT_EQ(Stat().st_ino, inode);
    EXPECT_EQ(Stat().st_uid, 65534u);
    EXPECT_EQ(Stat().st_mode & 0777, 0600u);
    EXPECT_TRUE(Entries(own.Path()).empty());
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"TimePrjs.txt"});
}

TEST_F(InPlaceRewrite, CutFileIsCompletedAtItsNextReading) {
    const std::string longer = std::string(9000, 'n') + "\r\n";
    WriteOutcome out = WriteFileAtomically(file, longer, WriteFaults{.StopInPlaceAfterBytes = 3000});
    EXPECT_FALSE(out.Ok);
    EXPECT_FALSE(out.OldKept);
    EXPECT_NE(ReadFile(file), old);
    EXPECT_EQ(Entries(own.Path()), std::vector<std::string>{std::filesystem::path(InPlaceCopyPath(file)).filename()});

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(file, bytes));
    EXPECT_EQ(bytes, longer);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(file), std::string::npos);
    EXPECT_TRUE(Entries(own.Path()).empty());
    ASSERT_TRUE(ReadWholeFile(file, bytes));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(InPlaceRewrite, FailedWriteLeavesTheOldBytesAndSaysSo) {
    WriteOutcome out = WriteFileAtomically(file, "other\r\n", WriteFaults{.FailWriteWithErrno = EIO});
    EXPECT_FALSE(out.Ok);
    EXPECT_TRUE(out.OldKept);
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_TRUE(Entries(own.Path()).empty());
}

TEST_F(InPlaceRewrite, WithoutAPlaceForTheCopyNothingIsTouched) {
    SetInPlaceRecovery({}, {});
    WriteOutcome out = WriteFileAtomically(file, "other\r\n");
    EXPECT_FALSE(out.Ok);
    EXPECT_TRUE(out.OldKept);
    EXPECT_EQ(ReadFile(file), old);
}

TEST(AtomicFile, ReadWholeFileReadsEverything) {
    TempDir dir;
    std::string big(300000, 'x');
    big[123456] = '\n';
    WriteFile(dir.File("big"), big);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("big"), bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_FALSE(ReadWholeFile(dir.File("absent"), bytes));
}
