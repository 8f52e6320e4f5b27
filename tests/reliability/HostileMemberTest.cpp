// A member of the team who plants links, second names, oversized files and cut rewrites in
// the group directory, and the victim's own code paths reading and saving after it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ConcurrentPlan.h"
#include "SharedFileKinds.h"
#include "TeamAccounts.h"
#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageRecords.h"

using namespace veldrin;
using namespace veldrin::reliability;

namespace {

constexpr int kVictim = 0;
constexpr int kOther = 1;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Messages(const Session& s) {
    std::string out;
    for (const std::string& m : s.Desktop.Messages) out += "[" + m + "] ";
    return out;
}

// The team's directory: root's, the team's group, these bits.
std::string MakeShare(const TeamAccounts& team, mode_t mode) {
    const std::string dir = team.Root() + "/share";
    std::filesystem::remove_all(dir);
    ::mkdir(dir.c_str(), 0700);
    if (::chown(dir.c_str(), 0, team.Group()) != 0) ADD_FAILURE() << "chown " << dir;
    ::chmod(dir.c_str(), mode);
    return dir;
}

// On the heap: a plan of every slot is megabytes, more than a test's stack should carry
// (under the address sanitizer, whose frames are larger, it overflowed).
std::unique_ptr<Plan> OnePlan(const std::string& name) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1;
    plan->Projects[0].Name = name;
    return plan;
}

std::string SavePlan(Session& s, const std::string& name, const WriteFaults& faults = {}) {
    auto plan = OnePlan(name);
    SaveResult saved = SaveProjects(*plan, true, false, s.PathOf("Projects.txt"), s.Lock, s.Dates, std::nullopt, faults);
    return saved.Written ? "" : "the plan was not saved: " + saved.Message;
}

// Every shared file there, written by the victim as a working day leaves them.
std::string VictimSetsUp(Session& s) {
    if (std::string bad = SavePlan(s, "Team plan"); !bad.empty()) return bad;
    for (int i = 0; i < 3; ++i)
        if (!AppendUsageRecord(UsageRecordOf(kVictim, i), s.DataDir, s.Lock).Written) return "no usage record";
    if (!SaveCatagories(CategoryTable{}, true, false, s.DataDir, s.Lock).Written) return "no categories";
    s.Lock.SetHolderRecord(nullptr);
    return s.Lock.AcquireFileLock() ? "" : "no lock";
}

struct LinkCase {
    const char* Label;
    const char* Name;    // what the other member replaces by a second name
    const char* Target;  // of this file
    mode_t DirMode;      // after the link is made (02750: every save is in place)
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.Label; }

class SecondNames : public ::testing::TestWithParam<LinkCase> {};

// A second name at a file the program writes: the victim's lock, holder record, usage
// append and in-place save leave the file it names byte for byte, and what is refused is
// refused with a message naming the file and the hard link.
TEST_P(SecondNames, NothingIsWrittenThroughASecondName) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const LinkCase& c = GetParam();
    const std::string dir = MakeShare(team, 02770);
    ASSERT_EQ(team.RunAs(kVictim, 022, [&] {
        Session s(dir);
        return VictimSetsUp(s);
    }), "");
    const std::string target = dir + "/" + c.Target;
    const std::string before = Slurp(target);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(team.RunAs(kOther, 022,
                         [&]() -> std::string {
                             const std::string name = dir + "/" + c.Name;
                             ::unlink(name.c_str());
                             return ::link(target.c_str(), name.c_str()) == 0 ? "" : "could not link";
                         }),
              "");
    ::chmod(dir.c_str(), c.DirMode);
    std::string told;
    ASSERT_EQ(team.RunAs(kVictim, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             LockHolderRecord record;
                             record.UserName = [] { return std::string("Victim"); };
                             s.Lock.SetHolderRecord(&record);
                             if (!s.Lock.AcquireFileLock()) return "no lock: " + Messages(s);
                             s.Lock.ReleaseFileLock();
                             if (std::string(c.Name) == kTimeUsageFileName) {
                                 AppendUsageResult added = AppendUsageRecord(UsageRecordOf(kVictim, 9), dir, s.Lock);
                                 if (added.Written) return "appended through the second name";
                                 told = added.Message;
                             }
                             if (std::string(c.Name) == kCategoryFileName) {
                                 SaveResult saved = SaveCatagories(CategoryTable{}, true, false, dir, s.Lock);
                                 if (saved.Written) return "saved in place through the second name";
                                 told = saved.Message;
                             }
                             return {};
                         }),
              "");
    ::chmod(dir.c_str(), 02770);
    EXPECT_EQ(Slurp(target), before) << c.Target << " was changed through " << c.Name;
    if (!told.empty()) {
        EXPECT_NE(told.find(dir + "/" + c.Name), std::string::npos) << told;
        EXPECT_NE(told.find("hard link"), std::string::npos) << told;
    }
    if (std::string(c.Name) == kLockHolderFileName) {
        // Replaced: the record is a file of its own again, the usage file has one name.
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_NE(Slurp(dir + "/" + c.Name).find("Victim"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SecondNames,
    ::testing::Values(LinkCase{"LockFileIsThePlan", "LOCKING.BIN", "Projects.txt", 02770},
                      LinkCase{"HolderRecordIsTheUsageFile", "LOCKING.WHO", "TimeUse.txt", 02770},
                      LinkCase{"UsageFileIsThePlan", "TimeUse.txt", "Projects.txt", 02770},
                      LinkCase{"CategoriesInPlaceAreThePlan", "catagor.txt", "Projects.txt", 02750}),
    [](const auto& info) { return std::string(info.param.Label); });

// TimeUse.txt swapped for a link to the victim's private file: the usage list and Delete
// refuse it, and the private file is neither shown nor copied into the shared directory.
TEST(HostileUsageFile, ALinkIsNeverReadNorCopied) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, 02770);
    const std::string secret = team[kVictim].Home + "/private.txt";
    ASSERT_EQ(team.RunAs(kVictim, 077,
                         [&]() -> std::string {
                             std::ofstream(secret) << "\"Private\";\"Diary\";1;12/21/26;\"Me\";\"x\";\" 1,00\";\"No\";\"\"\r\n";
                             Session s(dir);
                             return VictimSetsUp(s);
                         }),
              "");
    const std::string secretBefore = Slurp(secret);
    const std::string usage = dir + "/TimeUse.txt";
    ASSERT_EQ(team.RunAs(kOther, 022,
                         [&]() -> std::string {
                             ::unlink(usage.c_str());
                             return ::symlink(secret.c_str(), usage.c_str()) == 0 ? "" : "no link";
                         }),
              "");
    ASSERT_EQ(team.RunAs(kVictim, 077,
                         [&]() -> std::string {
                             Session s(dir);
                             UsageRows rows;
                             ReadUsageResult read = ReadUsageRecords(rows, dir, s.Lock);
                             if (read.Status != ReadUsageResult::Status::Failed) return "the link was read";
                             if (read.Message.find(usage) == std::string::npos ||
                                 read.Message.find("symbolic link") == std::string::npos)
                                 return "told " + read.Message;
                             if (!rows.Empty()) return "rows from the link";
                             DeleteUsageResult deleted =
                                 DeleteUsageEntries({{1, secretBefore.substr(0, secretBefore.size() - 2)}}, dir, s.Lock);
                             if (deleted.Status == DeleteUsageResult::Status::Deleted) return "deleted through the link";
                             return {};
                         }),
              "");
    EXPECT_EQ(Slurp(secret), secretBefore);
    EXPECT_TRUE(std::filesystem::is_symlink(usage));
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (!e.is_symlink()) EXPECT_EQ(Slurp(e.path().string()).find("Diary"), std::string::npos) << e.path() << " holds the private file";
}

// A rewrite in place killed in the middle (the file is the other member's, which a
// replacing save would take from them): the journal beside it lets the next member who
// takes the lock complete it, before the saver ever starts again.
class HostileInPlaceIn : public ::testing::TestWithParam<mode_t> {};

TEST_P(HostileInPlaceIn, TheNextMemberToLockCompletesACutRewrite) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, GetParam());
    // The other member's files, in its own group and open to everyone: only in place.
    ASSERT_EQ(team.RunAs(kOther, 0,
                         [&]() -> std::string {
                             Session s(dir);
                             if (std::string bad = VictimSetsUp(s); !bad.empty()) return bad;
                             for (const char* name : {"Projects.txt", "TimeUse.txt"}) {
                                 const std::string path = dir + "/" + name;
                                 if (::chown(path.c_str(), static_cast<uid_t>(-1), team[kOther].OwnGroup) != 0 ||
                                     ::chmod(path.c_str(), 0666) != 0)
                                     return std::string("could not hand over ") + name;
                             }
                             for (int i = 3; i < 6; ++i)
                                 if (!AppendUsageRecord(UsageRecordOf(kOther, i), dir, s.Lock).Written) return "no record";
                             return {};
                         }),
              "");
    const std::string usageBefore = Slurp(dir + "/TimeUse.txt");
    const std::string planBefore = Slurp(dir + "/Projects.txt");
    Session here(dir);  // the children's results come back as files, never as variables
    const std::string planAfter = FormatProjectFile(*OnePlan(std::string(200, 'V')), here.Dates);
    ASSERT_EQ(team.RunAs(kVictim, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             s.Faults.StopInPlaceAfterBytes = 20;
                             auto plan = OnePlan(std::string(200, 'V'));
                             SaveResult saved = SaveProjects(*plan, true, false, s.PathOf("Projects.txt"), s.Lock,
                                                             s.Dates, std::nullopt, s.Faults);
                             if (saved.Written) return "the cut save said it was written";
                             UsageRows rows;
                             ReadUsageRecords(rows, dir, s.Lock);
                             // Deleting the first of six lines shortens the file: cut, its
                             // old tail would repeat the last records.
                             DeleteUsageResult deleted =
                                 DeleteUsageEntries({{1, std::string(rows.Line(0))}}, dir, s.Lock, s.Faults);
                             if (deleted.Status == DeleteUsageResult::Status::Deleted) return "the cut delete said done";
                             return {};
                         }),
              "");
    // Between the two cuts the lock was taken, which completed the first: the plan is
    // whole now; the usage file is cut, with its journal beside it.
    EXPECT_EQ(Slurp(dir + "/Projects.txt"), planAfter);
    EXPECT_TRUE(std::filesystem::exists(InPlaceJournalPath(dir)));
    EXPECT_NE(Slurp(dir + "/TimeUse.txt"), usageBefore);
    ASSERT_EQ(team.RunAs(kOther, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             return s.Lock.AcquireFileLock() ? "" : "no lock";
                         }),
              "");
    const std::string usageAfter = usageBefore.substr(usageBefore.find('\n') + 1);
    EXPECT_EQ(Slurp(dir + "/TimeUse.txt"), usageAfter) << "a record lost or doubled";
    // Gone; in a sticky directory, where only its writer may remove it, emptied.
    EXPECT_TRUE(!std::filesystem::exists(InPlaceJournalPath(dir)) ||
                ((GetParam() & 01000) && std::filesystem::file_size(InPlaceJournalPath(dir)) == 0));
    // The team goes on saving: an emptied journal stands in no one's way.
    ASSERT_EQ(team.RunAs(kOther, 022, [&] {
        Session s(dir);
        return SavePlan(s, "After the roll");
    }), "");
    EXPECT_EQ(Slurp(dir + "/Projects.txt"), FormatProjectFile(*OnePlan("After the roll"), here.Dates));
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/Projects.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, team[kOther].Uid);
    EXPECT_TRUE(std::filesystem::is_empty(team[kVictim].Home));
    (void)planBefore;
}

INSTANTIATE_TEST_SUITE_P(Directories, HostileInPlaceIn, ::testing::Values(mode_t{02770}, mode_t{03770}),
                         [](const auto& info) { return info.param == 02770 ? "Setgid" : "SetgidSticky"; });

// Where the directory refuses new files, the copy in the saver's own directory mends a cut
// rewrite only while the file is as the cut left it. Once another member has saved over
// it, their save stays, and the saver's version is kept as a recovered file and told.
TEST(HostileInPlace, AKeptCopyNeverWritesOverALaterSave) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, 02770);
    ASSERT_EQ(team.RunAs(kOther, 022, [&] {
        Session s(dir);
        return SavePlan(s, "Team plan");
    }), "");
    ::chmod(dir.c_str(), 02750);
    Session here(dir);
    const std::string victims = FormatProjectFile(*OnePlan(std::string(300, 'V')), here.Dates);
    const std::string theirs = FormatProjectFile(*OnePlan("Merged by the other member"), here.Dates);
    ASSERT_EQ(team.RunAs(kVictim, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             s.Faults.StopInPlaceAfterBytes = 40;
                             return SavePlan(s, std::string(300, 'V'), s.Faults).empty() ? "the cut save was written"
                                                                                           : "";
                         }),
              "");
    ASSERT_EQ(team.RunAs(kOther, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             return SavePlan(s, "Merged by the other member");
                         }),
              "");
    ASSERT_EQ(Slurp(dir + "/Projects.txt"), theirs);
    // What the victim was told comes back as the child's own text.
    const std::string got = team.RunAs(kVictim, 022, [&]() -> std::string {
        Session s(dir);
        auto plan = std::make_unique<Plan>();
        ReadProjectsResult read = ReadProjects(*plan, s.PathOf("Projects.txt"), s.Lock, s.Dates);
        if (read.Status != ReadProjectsResult::Status::Read) return "unreadable: " + read.Message;
        if (s.Desktop.Messages.size() != 1) return "told " + Messages(s);
        return "TOLD:" + s.Desktop.Messages[0];
    });
    ASSERT_EQ(got.rfind("TOLD:", 0), 0u) << got;
    const std::string told = got.substr(5);
    EXPECT_EQ(Slurp(dir + "/Projects.txt"), theirs);
    EXPECT_EQ(told.find("left incomplete by a save of yours"), std::string::npos) << told;
    EXPECT_NE(told.find(dir + "/Projects.txt"), std::string::npos) << told;
    std::vector<std::string> kept;
    for (auto& e : std::filesystem::directory_iterator(team[kVictim].Home)) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(told.find(kept[0]), std::string::npos) << told;
    EXPECT_EQ(Slurp(kept[0]), victims);
    struct stat st {};
    ASSERT_EQ(::stat(kept[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A sparse plan and usage file of a size no copy ever writes: refused with a message before
// they are read, the victim's plan in memory unchanged, and neither saved over.
TEST(HostileSize, FilesLargerThanVeldrinWritesAreRefusedUnread) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, 02770);
    ASSERT_EQ(team.RunAs(kVictim, 022, [&] {
        Session s(dir);
        return VictimSetsUp(s);
    }), "");
    ASSERT_EQ(team.RunAs(kOther, 022,
                         [&]() -> std::string {
                             for (auto [name, size] : {std::pair{"Projects.txt", off_t{3} << 29},
                                                       std::pair{"TimeUse.txt", (off_t{5} << 28) + 1}}) {
                                 const std::string path = dir + "/" + name;
                                 // The file's own valid head, then a hole.
                                 if (::truncate(path.c_str(), size) != 0) return std::string("no truncate of ") + name;
                             }
                             return {};
                         }),
              "");
    struct stat planBefore {};
    ASSERT_EQ(::stat((dir + "/Projects.txt").c_str(), &planBefore), 0);
    ASSERT_EQ(team.RunAs(kVictim, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             auto plan = OnePlan("In memory");
                             ReadProjectsResult read = ReadProjects(*plan, s.PathOf("Projects.txt"), s.Lock, s.Dates);
                             if (read.Status != ReadProjectsResult::Status::Failed) return "the huge plan was read";
                             if (read.Message.find(s.PathOf("Projects.txt")) == std::string::npos ||
                                 read.Message.find("larger than Veldrin ever writes") == std::string::npos)
                                 return "told " + read.Message;
                             if (plan->Projects[0].Name != "In memory") return "the plan in memory changed";
                             UsageRows rows;
                             ReadUsageResult usage = ReadUsageRecords(rows, dir, s.Lock);
                             if (usage.Status != ReadUsageResult::Status::Failed ||
                                 usage.Message.find("larger than Veldrin ever writes") == std::string::npos)
                                 return "usage: " + usage.Message;
                             return {};
                         }),
              "");
    struct stat planAfter {};
    ASSERT_EQ(::stat((dir + "/Projects.txt").c_str(), &planAfter), 0);
    EXPECT_EQ(planAfter.st_ino, planBefore.st_ino);
    EXPECT_EQ(planAfter.st_size, planBefore.st_size);
    EXPECT_EQ(planAfter.st_mtim.tv_nsec, planBefore.st_mtim.tv_nsec);
}

// The holder record in a directory without setgid takes the team's group and bits, so the
// other member's copy replaces it in turn and the waiting copies name the right holder.
TEST(HostileBits, TheHolderRecordIsTheTeamsInADirectoryWithoutSetgid) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, 0770);
    for (int member : {kVictim, kOther, kVictim}) {
        ASSERT_EQ(team.RunAs(member, 022,
                             [&]() -> std::string {
                                 Session s(dir);
                                 LockHolderRecord record;
                                 record.UserName = [&] { return team[member].Name; };
                                 s.Lock.SetHolderRecord(&record);
                                 if (!s.Lock.AcquireFileLock()) return "no lock";
                                 std::optional<LockHolderInfo> info = record.Read(dir);
                                 if (!info || info->User != team[member].Name) return "the record names someone else";
                                 return {};
                             }),
                  "");
        struct stat st {};
        ASSERT_EQ(::lstat((dir + "/LOCKING.WHO").c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, team.Group());
        EXPECT_EQ(st.st_mode & 0777, 0660u);
    }
}

}  // namespace
