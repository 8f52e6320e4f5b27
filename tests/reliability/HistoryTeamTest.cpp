#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TeamAccounts.h"
#include "plan/AtomicFile.h"
#include "plan/LockHolder.h"
#include "plan/SaveHistory.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "support/SilentDesktop.h"

using namespace veldrin;
using namespace veldrin::reliability;

namespace {

// One save of a member's copy that says who it is, so that it keeps History.
std::string SaveAs(const std::string& dir, const std::string& user, const std::string& bytes) {
    test::SilentDesktop ui;
    SharedFileLock lock(ui, ui);
    LockHolderRecord record;
    record.UserName = [user] { return user; };
    lock.SetDataDir(dir);
    lock.SetHolderRecord(&record);
    if (!SaveSharedFile(dir + "/Projects.txt", bytes, lock, std::nullopt, true).Written) return "not saved";
    return {};
}

std::string Check(const std::string& path, gid_t group, mode_t bits) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return path + " is not there";
    if (st.st_gid != group) return path + " has group " + std::to_string(st.st_gid);
    if ((st.st_mode & 07777) != bits) return path + " has bits " + std::to_string(st.st_mode & 07777);
    return {};
}

}  // namespace

// Two members of one group (umask 022) share a directory that is not setgid. The History
// folder the first member's save makes takes the directory's group, so the second member's
// saves keep history too; one an earlier release left with its creator's private group is
// put right by its creator's next save; a folder the second member made open to all (0777)
// does not make the versions writable for all: every version follows the data directory.
TEST(HistoryTeam, FolderAndVersionsFollowTheDataDirectoryNotTheCreator) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    enum class Folder { MadeBySave, LeftPrivate, MadeOpenByTeammate };
    for (const Folder start : {Folder::MadeBySave, Folder::LeftPrivate, Folder::MadeOpenByTeammate}) {
        const bool teammateMadeItOpen = start == Folder::MadeOpenByTeammate;
        SCOPED_TRACE(start == Folder::MadeBySave ? "folder made by the first save"
                     : teammateMadeItOpen        ? "folder made 0777 by a teammate"
                                                 : "folder left private by an earlier release");
        const std::string dir = team.Root() + "/plain-share";
        std::filesystem::remove_all(dir);
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chown(dir.c_str(), 0, team.Group()), 0);
        ASSERT_EQ(::chmod(dir.c_str(), 0770), 0);
        const std::string folder = HistoryFolder(dir);
        if (teammateMadeItOpen) {
            ASSERT_EQ(team.RunAs(1, 022,
                                 [&]() -> std::string {
                                     if (::mkdir(folder.c_str(), 0777) != 0 || ::chmod(folder.c_str(), 0777) != 0)
                                         return "could not make the folder";
                                     return {};
                                 }),
                      "");
        }
        if (start == Folder::LeftPrivate) {
            ASSERT_EQ(team.RunAs(0, 022,
                                 [&]() -> std::string {
                                     if (::mkdir(folder.c_str(), 0755) != 0) return "could not make the folder";
                                     return {};
                                 }),
                      "");
            ASSERT_NE(Check(folder, team.Group(), 0770), "");
        }
        ASSERT_EQ(team.RunAs(0, 022, [&] { return SaveAs(dir, "Ann", "one"); }), "");
        ASSERT_EQ(team.RunAs(0, 022, [&] { return SaveAs(dir, "Ann", "two"); }), "");
        ASSERT_EQ(team.RunAs(1, 022, [&] { return SaveAs(dir, "Bo", "three"); }), "");
        if (!teammateMadeItOpen) EXPECT_EQ(Check(folder, team.Group(), 0770), "");
        const std::vector<HistoryVersion> versions = HistoryOf(dir + "/Projects.txt");
        ASSERT_EQ(versions.size(), 2u);
        EXPECT_EQ(versions[0].User, "Bo");
        EXPECT_EQ(versions[0].Owner, team[1].Name);
        EXPECT_EQ(versions[1].Owner, team[0].Name);
        for (const HistoryVersion& v : versions) EXPECT_EQ(Check(v.Path, team.Group(), 0660), "");
        EXPECT_EQ(Check(HistoryIndexPath(dir + "/Projects.txt"), team.Group(), 0660), "");
        std::filesystem::remove_all(dir);
    }
}
