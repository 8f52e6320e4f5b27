/*
 * Checks how reading, saving and locking behave in a directory that several Unix accounts share.
 * The parent makes the accounts and directories, and child processes do the work under a member's
 * identity. A child answers with text that is empty on success, so the parent first compares that
 * text with "" and then inspects groups, owners, modes and inodes itself. ReadSaveAndLock serves
 * both to fill a fresh directory and to prove that a later member can use what an earlier one
 * left. The last test makes no accounts and starts a separate worker program with record locks
 * refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SharedFileKinds.h"
#include "TeamAccounts.h"
#include "WorkerProcess.h"
#include "plan/AtomicFile.h"
#include "plan/ChangeWatch.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageRecords.h"

using namespace veldrin;
using namespace veldrin::reliability;

namespace {

// The brackets mark where each message ends, so a failure text shows whether one or several were
// told; the result is empty when there were none.
std::string Messages(const Session& s) {
    std::string out;
    for (const std::string& m : s.Desktop.Messages) out += "[" + m + "] ";
    return out;
}

// The lock file goes in beside the data files, so the tests hold it to the same checks of mode,
// group, owner and planted links.
std::vector<std::string> SharedNames() {
    std::vector<std::string> names = {"LOCKING.BIN"};
    for (const SharedFileKind& kind : SharedFileKinds()) names.push_back(kind.Name);
    return names;
}

// A data directory of the team: root's, the team's group, with the given bits.
std::string MakeShare(const TeamAccounts& team, const std::string& name, mode_t mode) {
    const std::string dir = team.Root() + "/" + name;
    // Tests reuse the name "share", so a directory left by an earlier round goes first and each
    // call gives an empty one.
    std::filesystem::remove_all(dir);
    ::mkdir(dir.c_str(), 0700);
    // The directory stays closed to the group until its group is set. The final bits come from
    // chmod because the umask cuts the mode given to mkdir but not the one given to chmod.
    if (::chown(dir.c_str(), 0, team.Group()) != 0) ADD_FAILURE() << "chown " << dir;
    ::chmod(dir.c_str(), mode);
    return dir;
}

// Reads every shared file there is and saves each through the program's own writers,
// then takes the lock once more: what a member does in a working day, compressed.
std::string ReadSaveAndLock(const std::string& dir, std::uint64_t firstStep) {
    Session s(dir);
    std::uint64_t step = firstStep;
    for (const SharedFileKind& kind : SharedFileKinds()) {
        std::string bytes;
        // In a fresh directory there is nothing to read yet and the save below makes the file; in
        // later runs the file must be readable and parse before it is saved again.
        if (FileExists(s.PathOf(kind.Name))) {
            if (!ReadWholeFile(s.PathOf(kind.Name), bytes)) return kind.Name + " cannot be read";
            if (!kind.Parses(s, bytes)) return kind.Name + " does not parse";
        }
        SaveReport saved = kind.Apply(s, step++);
        if (!saved.Written) return kind.Name + " was not saved: " + saved.UserMessage + " " + Messages(s);
    }
    if (!s.Lock.AcquireFileLock()) return "no lock: " + Messages(s);
    s.Lock.ReleaseFileLock();
    // Even when each save and the lock succeeded, a message shown to the user counts as a failure.
    if (!s.Desktop.Messages.empty()) return "told: " + Messages(s);
    return {};
}

// One combination of directory bits and the umask the members run with. The leading 02000 in 02770
// is the setgid bit, which makes new files take the directory's group.
struct ShareCase {
    const char* Label;
    mode_t DirMode;
    mode_t Umask;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShareCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ShareCase& c, std::ostream* out) { *out << c.Label; }

class TeamShare : public ::testing::TestWithParam<ShareCase> {};

// Two members take turns. After every turn each file is the team's and readable and
// writable by the group, so the other member's next turn reads, saves and locks as well.
TEST_P(TeamShare, EachMemberReadsSavesAndLocksAfterTheOther) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const ShareCase& c = GetParam();
    const std::string dir = MakeShare(team, "share", c.DirMode);
    // Turns 0 to 3 run as members 0, 1, 0, 1, so from the second turn on each member works on
    // files the other saved last.
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // The first steps of the four turns are 1, 11, 21 and 31.
        std::string complaint =
            team.RunAs(turn % 2, c.Umask, [&] { return ReadSaveAndLock(dir, 1 + 10 * static_cast<std::uint64_t>(turn)); });
        ASSERT_EQ(complaint, "");
        for (const std::string& name : SharedNames()) {
            struct stat st {};
            // lstat looks at the name itself, so a symbolic link would fail the regular-file check
            // instead of passing for its target.
            ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
            // In the plain 0770 directories a new file starts with its creator's own primary
            // group, so the team's group has to be given to it by the program.
            EXPECT_EQ(st.st_gid, team.Group()) << name;
            // Creation alone would not give this mode: 0660 becomes 0640 under umask 022 and 0600
            // under 077.
            EXPECT_EQ(st.st_mode & 07777, 0660u) << name << " has mode " << std::oct << (st.st_mode & 07777);
        }
    }
}

// Both kinds of directory are paired with both umasks. The labels become part of the test names,
// so they may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Directories, TeamShare,
                         ::testing::Values(ShareCase{"SetgidUmask022", 02770, 022}, ShareCase{"SetgidUmask077", 02770, 077},
                                           ShareCase{"PlainUmask022", 0770, 022}, ShareCase{"PlainUmask077", 0770, 077}),
                         [](const auto& info) { return std::string(info.param.Label); });

// A member replaces a shared file by a link to a file of another member's. The victim's
// copy starts, reads, saves, commits usage and watches for changes: the file the link
// points to is untouched, and the link is refused with a message, at once.
TEST(TeamShareHostile, LinksPlantedByAMemberCannotReachAnotherMembersFile) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string secret = team[0].Home + "/private.txt";
    {
        std::ofstream(secret) << "the victim's own words\r\n";
    }
    // The parent wrote the file, so it is handed to member 0 and closed to others. Member 1 can
    // then affect it only through something member 0's own process does.
    ASSERT_EQ(::chown(secret.c_str(), team[0].Uid, team[0].OwnGroup), 0);
    ::chmod(secret.c_str(), 0600);
    for (const std::string& name : SharedNames()) {
        SCOPED_TRACE(name);
        const std::string dir = MakeShare(team, "share", 02770);
        ASSERT_EQ(team.RunAs(0, 022, [&] { return ReadSaveAndLock(dir, 1); }), "");
        // Write permission on the directory is enough to unlink another member's file there, and
        // making a link needs no access to its target.
        ASSERT_EQ(team.RunAs(1, 022,
                             [&]() -> std::string {
                                 std::string path = dir + "/" + name;
                                 if (::unlink(path.c_str()) != 0 || ::symlink(secret.c_str(), path.c_str()) != 0)
                                     return "could not plant the link";
                                 return {};
                             }),
                  "");
        const auto started = std::chrono::steady_clock::now();
        std::string complaint = team.RunAs(0, 022, [&]() -> std::string {
            Session s(dir);
            auto plan = std::make_unique<Plan>();
            ReadProjectsResult read = ReadProjects(*plan, s.PathOf("Projects.txt"), s.Lock, s.Dates);
            // The read is judged only in the round where the plan itself is the link; in the other
            // rounds its result is left aside.
            if (name == "Projects.txt" && (read.Status != ReadProjectsResult::Status::Failed ||
                                           read.Message.find(s.PathOf(name)) == std::string::npos ||
                                           read.Message.find("symbolic link") == std::string::npos))
                return "the linked plan was not refused with its name: " + read.Message;
            int refused = 0;
            std::string said;
            for (const SharedFileKind& kind : SharedFileKinds()) {
                std::string bytes;
                ReadWholeFile(s.PathOf(kind.Name), bytes);
                SaveReport saved = kind.Apply(s, 5);
                if (!saved.Written) {
                    ++refused;
                    said += saved.UserMessage + " ";
                }
            }
            AppendUsageRecord(UsageRecord{}, dir, s.Lock);
            SharedFileState seen;
            CheckForChanges({WatchedFile{s.PathOf("Projects.txt"), &seen,
                             [&] { ReadProjects(*plan, s.PathOf("Projects.txt"), s.Lock, s.Dates); }, nullptr}},
                            s.Lock, s.Desktop);
            // Only zero is wrong here: the link may stand for one kind's file or for the lock, so
            // the number of refused saves is not fixed.
            if (refused == 0) return "nothing was refused";
            if (s.Desktop.Questions != 0) return "the lock wait asked whether the drive is offline";
            // The same lock object goes into the read, the usage record and the watch, yet exactly
            // one message may come out of the whole round.
            if (name == "LOCKING.BIN" && (s.Desktop.Messages.size() != 1 ||
                                          s.Desktop.Messages[0].find("symbolic link") == std::string::npos))
                return "the lock's refusal was not told once: " + Messages(s);
            (void)said;
            return {};
        });
        EXPECT_EQ(complaint, "");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        std::ifstream in(secret);
        std::stringstream now;
        now << in.rdbuf();
        EXPECT_EQ(now.str(), "the victim's own words\r\n");
        // The link must still be there: a save that renamed a new file over it would spare the
        // target but fail here.
        EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + name));
        struct stat st {};
        ASSERT_EQ(::stat(secret.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, team[0].Uid);
        // Saved files end up as 0660, so a mode change that followed the link would show here even
        // with the text intact.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// A directory the group may read but not write: the files that are there, writable for
// the group, are rewritten in place and keep their owner; without a lock file there, the
// lock is refused at once with a message saying whom to ask.
TEST(TeamShareReadOnly, FilesAreRewrittenInPlaceAndAMissingLockFileIsReported) {
    TeamAccounts team;
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = MakeShare(team, "share", 02770);
    // Member 0 fills the directory while the group may still write to it. The 02750 set next lets
    // member 1 open the files but not create, rename or remove any.
    ASSERT_EQ(team.RunAs(0, 022, [&] { return ReadSaveAndLock(dir, 1); }), "");
    ::chmod(dir.c_str(), 02750);
    // A file replaced by rename gets another inode, so equal numbers before and after show a
    // rewrite in place.
    std::map<std::string, ino_t> inodes;
    for (const std::string& name : SharedNames()) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0);
        inodes[name] = st.st_ino;
    }
    EXPECT_EQ(team.RunAs(1, 022, [&] { return ReadSaveAndLock(dir, 20); }), "");
    for (const std::string& name : SharedNames()) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inodes[name]) << name;
        EXPECT_EQ(st.st_uid, team[0].Uid) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(team[1].Home));

    ASSERT_EQ(::unlink((dir + "/LOCKING.BIN").c_str()), 0);
    EXPECT_EQ(team.RunAs(1, 022,
                         [&]() -> std::string {
                             Session s(dir);
                             if (s.Lock.AcquireFileLock()) return "the lock was had";
                             // The second attempt must fail as well, but without a second message,
                             // which the count below checks.
                             if (s.Lock.AcquireFileLock()) return "the lock was had";
                             if (s.Desktop.Questions != 0) return "asked whether the drive is offline";
                             if (s.Desktop.Messages.size() != 1) return "told " + Messages(s);
                             const std::string& m = s.Desktop.Messages[0];
                             if (m.find(dir + "/LOCKING.BIN") == std::string::npos ||
                                 m.find("Permission denied") == std::string::npos ||
                                 m.find("writable for the group") == std::string::npos)
                                 return "told " + m;
                             return {};
                         }),
              "");
}

// A file system that refuses record locks altogether: the program starts, says so once,
// and neither waits nor asks.
TEST(RefusedLocks, StartUpTellsOnceAndDoesNotWait) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/veldrin-nolock-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string dir = pattern;
    // AddressSanitizer stops a program when a preloaded library comes before its runtime, so that
    // check is turned off; options already given follow after a colon.
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
    WorkerSetup setup;
    // The ids in WorkerSetup default to 0, so the current ones are filled in to keep the worker on
    // this account.
    setup.Uid = ::getuid();
    setup.Gid = ::getgid();
    setup.Groups = {::getgid()};
    setup.Environment = {std::string("LD_PRELOAD=") + VELDRIN_REFUSE_LOCKS, asan};
    const auto started = std::chrono::steady_clock::now();
    WorkerProcess worker({VELDRIN_STRESS_WORKER, "start", dir}, &setup);
    // The 30 seconds only end a hang; the limit the test sets is the 10 seconds below.
    int status = worker.Wait(30);
    std::string out = worker.Output();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The newline belongs to the search text, so "messages 12" would not pass for "messages 1".
    EXPECT_NE(out.find("messages 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("questions 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("refuses file locks"), std::string::npos) << out;
    EXPECT_NE(out.find("No locks available"), std::string::npos) << out;
}

}  // namespace
