#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SharedFileKinds.h"
#include "plan/AtomicFile.h"
#include "support/TempDir.h"

using namespace veldrin;
using namespace veldrin::reliability;
using veldrin::test::TempDir;

namespace {

constexpr long kPage = 4096;

std::vector<std::string> KindNames() {
    std::vector<std::string> names;
    for (const SharedFileKind& kind : SharedFileKinds()) names.push_back(kind.Name);
    return names;
}

std::string TestNameOf(const std::string& file) {
    std::string out;
    for (char c : file) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// The step of this file whose content is largest among the first few hundred, so that
// a disk with some room left still has too little for it.
std::uint64_t LargeStep(const SharedFileKind& kind, Session& session, std::string& content) {
    std::uint64_t best = 2;
    for (std::uint64_t step = 2; step < 400; ++step) {
        std::string after = kind.After(session, {}, step);
        if (after.size() > content.size()) {
            content = after;
            best = step;
        }
    }
    return best;
}

// A small tmpfs of its own, for as long as the test needs a disk to run full.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& options) {
        // In a mount namespace of this process alone, a test that dies (a sanitizer stops
        // it, a timeout kills it) takes its mounts with it instead of leaving them behind.
        static const bool ownMounts = ::unshare(CLONE_NEWNS) == 0 &&
                                      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownMounts) return;
        char pattern[] = "/tmp/veldrin-disk-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        path_ = pattern;
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Fills the disk with one file until a write is refused; returns its size.
long FillBlocks(const std::string& filler) {
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    std::string chunk(kPage, 'x');
    long size = 0;
    for (;;) {
        ssize_t n = ::write(fd, chunk.data(), chunk.size());
        if (n <= 0) break;
        size += n;
    }
    ::close(fd);
    return size;
}

// Uses up every inode with empty files.
int FillInodes(const std::string& dir) {
    int n = 0;
    for (;; ++n) {
        int fd = ::open((dir + "/inode" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return errno == ENOSPC ? n : -1;
        ::close(fd);
    }
}

bool HasTemporaries(const std::string& dir) {
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

// What must hold after a save refused for want of space: the old file byte for byte, no
// temporary left, the user told why, and the data still in memory to be saved later.
void ExpectRefusedSave(const SharedFileKind& kind, const SaveReport& report, const std::string& dir,
                       const std::string& file, const std::string& oldBytes) {
    EXPECT_FALSE(report.Written);
    EXPECT_FALSE(report.UserMessage.empty());
    if (kind.MessageGivesTheReason)
        EXPECT_NE(report.UserMessage.find("No space left on device"), std::string::npos) << report.UserMessage;
    EXPECT_TRUE(report.KeptInMemory);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(file, now));
    EXPECT_EQ(now, oldBytes);
    EXPECT_FALSE(HasTemporaries(dir));
}

enum class Shortage { NoBlock, SomeBlocks, NoInode };

struct DiskCase {
    const char* Label;
    const char* MountOptions;
    Shortage Short;
};

const DiskCase kDiskCases[] = {
    {"NoBlockLeft", "size=512k,mode=0700", Shortage::NoBlock},
    {"LessRoomThanTheNewContent", "size=512k,mode=0700", Shortage::SomeBlocks},
    {"NoInodeLeft", "size=4m,nr_inodes=64,mode=0700", Shortage::NoInode},
};

class FullDisk : public ::testing::TestWithParam<std::tuple<std::string, DiskCase>> {};

// Fills a fresh small disk as the case says, then tries the step: it must be refused
// whole, and done whole once there is room again.
void SaveOnFullDisk(const SharedFileKind& kind, const DiskCase& diskCase, std::uint64_t step) {
    SmallDisk disk(diskCase.MountOptions);
    if (!disk.Mounted()) GTEST_SKIP() << "this machine refuses to mount a tmpfs";
    Session session(disk.Path());
    const std::string file = session.PathOf(kind.Name);
    // Two steps first, so that a file of lines has more than one to delete.
    ASSERT_TRUE(kind.Apply(session, 1).Written);
    ASSERT_TRUE(kind.Apply(session, 4).Written);
    std::string oldBytes;
    ASSERT_TRUE(ReadWholeFile(file, oldBytes));
    // An append that fits in the file's last page needs no new block and rightly goes
    // through on a full disk; grow the file until this one reaches into a new page (the
    // first write then goes in part, and the writer must take that part back).
    for (std::uint64_t grow = 7; grow < 3000; grow += 3) {
        std::string appended = kind.After(session, oldBytes, step);
        bool isAppend = appended.size() > oldBytes.size() && appended.compare(0, oldBytes.size(), oldBytes) == 0;
        if (!isAppend || diskCase.Short != Shortage::NoBlock ||
            static_cast<long>(oldBytes.size() % kPage + (appended.size() - oldBytes.size())) > kPage)
            break;
        ASSERT_TRUE(kind.Apply(session, grow).Written);
        ASSERT_TRUE(ReadWholeFile(file, oldBytes));
    }
    const std::string newBytes = kind.After(session, oldBytes, step);
    const bool isAppend = newBytes.size() > oldBytes.size() && newBytes.compare(0, oldBytes.size(), oldBytes) == 0;
    // The lock file exists before the disk fills, as it does once the program has run.
    ASSERT_TRUE(session.Lock.AcquireFileLock());
    session.Lock.ReleaseFileLock();

    const std::string filler = disk.Path() + "/filler";
    switch (diskCase.Short) {
        case Shortage::NoBlock: ASSERT_GT(FillBlocks(filler), 0); break;
        case Shortage::SomeBlocks: {
            long room = static_cast<long>(newBytes.size()) / kPage * kPage;
            if (room == 0) GTEST_SKIP() << kind.Name << " is never larger than one page";
            long size = FillBlocks(filler);
            ASSERT_GT(size, room);
            ASSERT_EQ(::truncate(filler.c_str(), size - room), 0);
            break;
        }
        case Shortage::NoInode: ASSERT_GT(FillInodes(disk.Path()), 0); break;
    }

    if (isAppend && diskCase.Short == Shortage::NoInode) {
        // An append makes no new file, so it needs no inode and must simply go through.
        ASSERT_TRUE(kind.Apply(session, step).Written);
        std::string appended;
        ASSERT_TRUE(ReadWholeFile(file, appended));
        EXPECT_EQ(appended, newBytes);
        return;
    }
    ExpectRefusedSave(kind, kind.Apply(session, step), disk.Path(), file, oldBytes);

    if (diskCase.Short == Shortage::NoInode) {
        for (int n = 0; ::unlink((disk.Path() + "/inode" + std::to_string(n)).c_str()) == 0; ++n) {}
    } else {
        ASSERT_EQ(::unlink(filler.c_str()), 0);
    }
    ASSERT_TRUE(kind.Apply(session, step).Written);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(file, saved));
    EXPECT_EQ(saved, newBytes);
}

}  // namespace

TEST_P(FullDisk, SaveIsRefusedAndTheOldFileStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small file system of its own needs root; the injected failure covers this";
    const auto& [name, diskCase] = GetParam();
    const SharedFileKind& kind = *FindKind(name);
    Session scratch("/nonexistent");
    std::string largest;
    std::vector<std::uint64_t> steps = {LargeStep(kind, scratch, largest)};
    // Step 3 is the other kind of change where a file has one (a usage line deleted).
    if (diskCase.Short != Shortage::SomeBlocks) steps.push_back(3);
    for (std::uint64_t step : steps) {
        SCOPED_TRACE("step " + std::to_string(step));
        SaveOnFullDisk(kind, diskCase, step);
        if (HasFailure() || IsSkipped()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, FullDisk, ::testing::Combine(::testing::ValuesIn(KindNames()), ::testing::ValuesIn(kDiskCases)),
                         [](const auto& info) {
                             return TestNameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Label;
                         });

class InjectedFullDisk : public ::testing::TestWithParam<std::string> {};

// Without root the disk cannot be made to run full, so the write under the save fails
// the way a full disk makes it fail.
TEST_P(InjectedFullDisk, SaveIsRefusedAndTheOldFileStays) {
    const SharedFileKind& kind = *FindKind(GetParam());
    TempDir dir;
    Session session(dir.Path());
    const std::string file = session.PathOf(kind.Name);
    ASSERT_TRUE(kind.Apply(session, 1).Written);
    ASSERT_TRUE(kind.Apply(session, 4).Written);
    std::string oldBytes;
    ASSERT_TRUE(ReadWholeFile(file, oldBytes));

    // Two steps, since some files change in two ways (the usage file: a record added, a
    // line deleted).
    for (std::uint64_t step : {2, 3}) {
        SCOPED_TRACE("step " + std::to_string(step));
        session.Faults.FailWriteWithErrno = ENOSPC;
        ExpectRefusedSave(kind, kind.Apply(session, step), dir.Path(), file, oldBytes);
        session.Faults = {};

        ASSERT_TRUE(kind.Apply(session, step).Written);
        std::string saved;
        ASSERT_TRUE(ReadWholeFile(file, saved));
        EXPECT_EQ(saved, kind.After(session, oldBytes, step));
        oldBytes = saved;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, InjectedFullDisk, ::testing::ValuesIn(KindNames()),
                         [](const auto& info) { return TestNameOf(info.param); });

namespace {

class FullDiskInPlace : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { ::unsetenv(kRecoveryDirVariable); }
};

}  // namespace

// The same on the in-place path (here: every file another account's, whose rights a
// replacing save would take away): the full new length is reserved before a byte
// changes, so a full disk refuses the save with the old file whole.
TEST_P(FullDiskInPlace, SaveIsRefusedAndTheOldFileStaysByteForByte) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small file system of its own needs root";
    const SharedFileKind& kind = *FindKind(GetParam());
    SmallDisk disk("size=512k,mode=0700");
    if (!disk.Mounted()) GTEST_SKIP() << "this machine refuses to mount a tmpfs";
    TempDir own;
    ::setenv(kRecoveryDirVariable, own.Path().c_str(), 1);
    Session session(disk.Path());
    const std::string file = session.PathOf(kind.Name);
    // A small file first, so that the large new content needs blocks it does not have.
    std::uint64_t small = 2;
    size_t smallest = SIZE_MAX;
    for (std::uint64_t s = 2; s < 400; ++s) {
        size_t size = kind.After(session, {}, s).size();
        if (size < smallest) {
            smallest = size;
            small = s;
        }
    }
    ASSERT_TRUE(kind.Apply(session, small).Written);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string oldBytes;
    ASSERT_TRUE(ReadWholeFile(file, oldBytes));
    Session scratch("/nonexistent");
    std::string largest;
    const std::uint64_t step = LargeStep(kind, scratch, largest);
    const std::string newBytes = kind.After(session, oldBytes, step);
    const bool isAppend = newBytes.size() > oldBytes.size() && newBytes.compare(0, oldBytes.size(), oldBytes) == 0;
    if (isAppend) GTEST_SKIP() << kind.Name << " grows by appends, which rewrite nothing";
    if (newBytes.size() < oldBytes.size() + 2 * kPage) GTEST_SKIP() << kind.Name << " never grows by a page";
    ASSERT_TRUE(session.Lock.AcquireFileLock());
    session.Lock.ReleaseFileLock();

    const std::string filler = disk.Path() + "/filler";
    ASSERT_GT(FillBlocks(filler), 0);
    ExpectRefusedSave(kind, kind.Apply(session, step), disk.Path(), file, oldBytes);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_TRUE(std::filesystem::is_empty(own.Path()));

    ASSERT_EQ(::unlink(filler.c_str()), 0);
    ASSERT_TRUE(kind.Apply(session, step).Written);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(file, saved));
    EXPECT_EQ(saved, newBytes);
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(std::filesystem::is_empty(own.Path()));
}

// The plan file is the one whose content varies by many pages; the path is the same for all.
INSTANTIATE_TEST_SUITE_P(PlanFile, FullDiskInPlace, ::testing::Values(std::string("Projects.txt")),
                         [](const auto& info) { return TestNameOf(info.param); });
