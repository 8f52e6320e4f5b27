#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

TEST(AtomicFile, ThroughASymbolicLinkTheFileItNamesIsWritten) {
    // A plan file reached through a link into the team's directory must stay that link:
    // replacing it with a file of its own would keep every later save from the team.
    TempDir dir;
    std::filesystem::create_directory(dir.File("team"));
    const std::string shared = dir.File("team/Projects.txt");
    const std::string link = dir.File("Projects.txt");
    WriteFile(shared, "old");
    std::filesystem::create_symlink(shared, link);
    ASSERT_TRUE(WriteFileAtomically(link, "new").Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(shared), "new");
    EXPECT_EQ(Entries(dir.File("team")), std::vector<std::string>{"Projects.txt"});
}

TEST(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    std::string file = dir.File("catagor.txt");
    WriteFile(file, "before");
    AtomicFileFaults::FailWriteWithErrno = ENOSPC;
    WriteOutcome out = WriteFileAtomically(file, "after");
    AtomicFileFaults::FailWriteWithErrno = 0;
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
    TempDir dir;
    std::string file = dir.File("TimePrjs.txt");
    WriteFile(file, "a much longer old content");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    WriteOutcome out = WriteFileAtomically(file, "short");
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_TRUE(out.Ok) << out.Error;
    EXPECT_EQ(ReadFile(file), "short");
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
