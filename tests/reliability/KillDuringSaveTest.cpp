#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "SharedFileKinds.h"
#include "TeamAccounts.h"
#include "WorkerProcess.h"
#include "plan/AtomicFile.h"
#include "plan/SharedFileLock.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using namespace veldrin::reliability;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

constexpr int kKills = 500;
constexpr int kInPlaceKills = 200;
// Long enough to land anywhere in the worker's first few saves.
constexpr int kLongestDelayUs = 15000;

struct Begin {
    std::string Name;
    std::string Before, After;  // hashes as the worker printed them
    bool Done = false;
};

std::vector<Begin> BeginsIn(const std::string& output) {
    std::vector<Begin> begins;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "begin") {
            Begin b;
            words >> b.Name >> b.Before >> b.After;
            begins.push_back(b);
        } else if (word == "ready") {
        } else if (word == "done") {
            if (!begins.empty()) begins.back().Done = true;
        } else {
            ADD_FAILURE() << "the worker said: " << line;
        }
    }
    return begins;
}

std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::vector<std::string> TemporariesIn(const std::string& dir) {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) found.push_back(name);
    }
    return found;
}

bool IsTemporaryOf(const std::string& temp, const std::string& name) {
    return temp.rfind(TemporaryPrefix(name), 0) == 0;
}

// One round against a member's worker: started as that member, left saving for a random
// moment, killed. Gives the saves it began, in order; nothing (and the worker's output in
// *why) when it never became ready.
std::optional<std::vector<Begin>> KillAMemberSaving(const std::string& program, const std::string& dir,
                                                     const WorkerSetup& setup, std::mt19937_64& random,
                                                     std::string* why) {
    std::uniform_int_distribution<int> delay(0, kLongestDelayUs);
    WorkerProcess worker({program, "kill-loop", dir, std::to_string(random()), "100000"}, &setup);
    if (!worker.WaitForLine("ready", 60)) {
        *why = worker.Output();
        return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    worker.Kill();
    return BeginsIn(worker.Output());
}

// What each file may hold after those saves, starting from the hashes it held before: a save
// done leaves its new content, one cut short the old or the new. Empty text when every save
// began on content the file could hold; else what did not fit.
std::string AllowedAfter(const std::map<std::string, std::string>& hashOf, const std::vector<Begin>& begins,
                         std::map<std::string, std::set<std::string>>& allowed) {
    allowed.clear();
    for (auto& [name, hash] : hashOf) allowed[name] = {hash};
    for (const Begin& b : begins) {
        if (!allowed[b.Name].count(b.Before)) return b.Name + " held something no save wrote";
        allowed[b.Name] = b.Done ? std::set<std::string>{b.After} : std::set<std::string>{b.Before, b.After};
    }
    return {};
}

}  // namespace

// A save killed at any moment leaves each shared file as it was before that save or as
// it is after it, readable either way; a temporary file it left is cleared by the next
// save of that file, and the dead copy's lock is free at once.
TEST(KillDuringSave, EveryFileIsWholeAfterEachKill) {
    TempDir dir;
    Session session(dir.Path());
    std::map<std::string, std::string> hashOf;  // as verified after the last kill
    for (const SharedFileKind& kind : SharedFileKinds()) {
        ASSERT_TRUE(kind.Apply(session, 1).Written) << kind.Name;
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(session.PathOf(kind.Name), bytes));
        hashOf[kind.Name] = Hex(HashOf(bytes));
    }

    std::mt19937_64 random(20261221);
    std::uniform_int_distribution<int> delay(0, kLongestDelayUs);
    int killedInSave = 0, saves = 0;
    std::map<std::string, int> killedInSaveOf;
    std::set<std::string> leftBehind;  // temporaries a killed save left

    for (int round = 0; round < kKills; ++round) {
        std::vector<Begin> begins;
        {
            WorkerProcess worker({VELDRIN_STRESS_WORKER, "kill-loop", dir.Path(), std::to_string(random()), "100000"});
            ASSERT_TRUE(worker.WaitForLine("ready", 60)) << worker.Output();
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            worker.Kill();
            begins = BeginsIn(worker.Output());
        }
        SCOPED_TRACE("kill " + std::to_string(round));

        // What each file may hold now: its last save's outcome, or the one before.
        std::map<std::string, std::set<std::string>> allowed;
        std::set<std::string> savedWhole;
        for (auto& [name, hash] : hashOf) allowed[name] = {hash};
        for (const Begin& b : begins) {
            // The worker read the file before each save: it must hold the last save's result.
            ASSERT_TRUE(allowed[b.Name].count(b.Before)) << b.Name << " held something no save wrote";
            allowed[b.Name] = b.Done ? std::set<std::string>{b.After} : std::set<std::string>{b.Before, b.After};
            if (b.Done) {
                savedWhole.insert(b.Name);
                ++saves;
            }
        }
        const Begin* cut = !begins.empty() && !begins.back().Done ? &begins.back() : nullptr;
        if (cut) {
            ++killedInSave;
            ++killedInSaveOf[cut->Name];
        }

        for (const SharedFileKind& kind : SharedFileKinds()) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(session.PathOf(kind.Name), bytes)) << kind.Name << " is gone";
            EXPECT_TRUE(kind.Parses(session, bytes)) << kind.Name << " no longer reads";
            std::string hash = Hex(HashOf(bytes));
            ASSERT_TRUE(allowed[kind.Name].count(hash)) << kind.Name << " is neither before nor after its save";
            hashOf[kind.Name] = hash;
        }

        for (const std::string& temp : TemporariesIn(dir.Path())) {
            bool fromThisKill = cut && IsTemporaryOf(temp, cut->Name);
            bool staleButUntouched = leftBehind.count(temp) && [&] {
                for (const std::string& name : savedWhole)
                    if (IsTemporaryOf(temp, name)) return false;
                return true;
            }();
            EXPECT_TRUE(fromThisKill || staleButUntouched)
                << temp << " survived a whole save of its file, or came from no save under way";
            leftBehind.insert(temp);
        }
        for (auto it = leftBehind.begin(); it != leftBehind.end();)
            it = std::filesystem::exists(dir.File(*it)) ? std::next(it) : leftBehind.erase(it);

        FakeDesktop desktop;
        SharedFileLock lock(desktop, desktop);
        lock.SetDataDir(dir.Path());
        ASSERT_TRUE(lock.AcquireFileLock());
        EXPECT_EQ(desktop.Pauses, 0) << "the killed copy's lock was still held";
        lock.ReleaseFileLock();
        if (HasFailure()) break;
    }

    // One more whole save of each file clears whatever the last kill left.
    for (const SharedFileKind& kind : SharedFileKinds()) ASSERT_TRUE(kind.Apply(session, 2).Written);
    EXPECT_TRUE(TemporariesIn(dir.Path()).empty());

    std::printf("[ figures ] %d kills, %d of them inside a save, %d saves completed between kills\n", kKills,
                killedInSave, saves);
    for (auto& [name, n] : killedInSaveOf) std::printf("[ figures ]   %s: %d kills inside its save\n", name.c_str(), n);
    // Kills that all land between saves would prove nothing.
    EXPECT_GT(killedInSave, kKills / 10);
}

// Where the team's directory refuses new files to a member, each save is a rewrite in
// place. Killed at any moment of it, the file is the old or the new content once this
// member's next copy has read it: a cut file is completed from the copy kept aside.
TEST(KillDuringSave, InPlaceRewritesAreWholeAfterTheNextReading) {
    TeamAccounts team({VELDRIN_STRESS_WORKER});
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = team.Root() + "/share";
    ASSERT_EQ(::mkdir(dir.c_str(), 02770), 0);
    ASSERT_EQ(::chown(dir.c_str(), 0, team.Group()), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
    std::map<std::string, std::string> hashOf;
    ASSERT_EQ(team.RunAs(0, 022,
                         [&]() -> std::string {
                             Session session(dir);
                             for (const SharedFileKind& kind : SharedFileKinds())
                                 if (!kind.Apply(session, 1).Written) return kind.Name + " not written";
                             return session.Lock.AcquireFileLock() ? "" : "no lock";
                         }),
              "");
    for (const SharedFileKind& kind : SharedFileKinds()) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(dir + "/" + kind.Name, bytes));
        hashOf[kind.Name] = Hex(HashOf(bytes));
    }
    // From now on the group may change the files but not the directory.
    ASSERT_EQ(::chmod(dir.c_str(), 02750), 0);

    const WorkerSetup setup = team.SetupFor(1);
    std::mt19937_64 random(20261222);
    int killedInSave = 0;
    for (int round = 0; round < kInPlaceKills; ++round) {
        std::string why;
        const std::optional<std::vector<Begin>> begins = KillAMemberSaving(team.Program(0), dir, setup, random, &why);
        ASSERT_TRUE(begins) << why;
        SCOPED_TRACE("kill " + std::to_string(round));
        std::map<std::string, std::set<std::string>> allowed;
        ASSERT_EQ(AllowedAfter(hashOf, *begins, allowed), "");
        if (!begins->empty() && !begins->back().Done) ++killedInSave;

        // The member's next copy reads every file, which completes a cut one.
        ASSERT_EQ(team.RunAs(1, 022,
                             [&]() -> std::string {
                                 Session session(dir);
                                 for (const SharedFileKind& kind : SharedFileKinds()) {
                                     std::string bytes;
                                     if (!ReadWholeFile(session.PathOf(kind.Name), bytes)) return kind.Name + " unreadable";
                                 }
                                 return {};
                             }),
                  "");
        for (const SharedFileKind& kind : SharedFileKinds()) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(dir + "/" + kind.Name, bytes));
            std::string hash = Hex(HashOf(bytes));
            ASSERT_TRUE(allowed[kind.Name].count(hash)) << kind.Name << " is neither before nor after its save";
            hashOf[kind.Name] = hash;
        }
        if (HasFailure()) break;
    }
    // Nothing is left of the copies once every file is whole, and nothing was ever put
    // in the directory itself.
    for (auto& e : std::filesystem::directory_iterator(team[1].Home)) ADD_FAILURE() << "left behind: " << e.path();
    EXPECT_TRUE(TemporariesIn(dir).empty());
    std::printf("[ figures ] %d kills of in-place rewrites, %d of them inside a save\n", kInPlaceKills, killedInSave);
    EXPECT_GT(killedInSave, kInPlaceKills / 10);
}

// Where the directory takes new files but every file is another member's (in that member's
// own group, open to all), each save is a rewrite in place with a journal beside the file.
// Killed at any moment, the file is the old or the new content once any other member's
// copy has merely taken the lock: the saver's next start is not needed.
TEST(KillDuringSave, InPlaceRewritesAreWholeOnceAnotherMemberTakesTheLock) {
    TeamAccounts team({VELDRIN_STRESS_WORKER});
    if (!team.Ready()) GTEST_SKIP() << team.Why();
    const std::string dir = team.Root() + "/share";
    ASSERT_EQ(::mkdir(dir.c_str(), 02770), 0);
    ASSERT_EQ(::chown(dir.c_str(), 0, team.Group()), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
    ASSERT_EQ(team.RunAs(0, 022,
                         [&]() -> std::string {
                             Session session(dir);
                             for (const SharedFileKind& kind : SharedFileKinds())
                                 if (!kind.Apply(session, 1).Written) return kind.Name + " not written";
                             return {};
                         }),
              "");
    std::map<std::string, std::string> hashOf;
    std::map<std::string, ino_t> inodeOf;
    for (const SharedFileKind& kind : SharedFileKinds()) {
        const std::string path = dir + "/" + kind.Name;
        ASSERT_EQ(::chown(path.c_str(), team[0].Uid, team[0].OwnGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        hashOf[kind.Name] = Hex(HashOf(bytes));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        inodeOf[kind.Name] = st.st_ino;
    }

    Session reader(dir);  // only its date form, to see that each file still reads
    const WorkerSetup setup = team.SetupFor(1);
    std::mt19937_64 random(20261223);
    int killedInSave = 0;
    for (int round = 0; round < kInPlaceKills; ++round) {
        std::string why;
        const std::optional<std::vector<Begin>> begins = KillAMemberSaving(team.Program(0), dir, setup, random, &why);
        ASSERT_TRUE(begins) << why;
        SCOPED_TRACE("kill " + std::to_string(round));
        std::map<std::string, std::set<std::string>> allowed;
        ASSERT_EQ(AllowedAfter(hashOf, *begins, allowed), "");
        if (!begins->empty() && !begins->back().Done) ++killedInSave;

        ASSERT_EQ(team.RunAs(0, 022,
                             [&]() -> std::string {
                                 Session session(dir);
                                 return session.Lock.AcquireFileLock() ? "" : "no lock";
                             }),
                  "");
        EXPECT_FALSE(std::filesystem::exists(InPlaceJournalPath(dir)));
        for (const SharedFileKind& kind : SharedFileKinds()) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(dir + "/" + kind.Name, bytes));
            EXPECT_TRUE(kind.Parses(reader, bytes)) << kind.Name << " no longer reads";
            std::string hash = Hex(HashOf(bytes));
            ASSERT_TRUE(allowed[kind.Name].count(hash)) << kind.Name << " is neither before nor after its save";
            hashOf[kind.Name] = hash;
        }
        if (HasFailure()) break;
    }
    // Every save was one in place: the files are still the other member's own.
    for (const SharedFileKind& kind : SharedFileKinds()) {
        struct stat st {};
        ASSERT_EQ(::stat((dir + "/" + kind.Name).c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inodeOf[kind.Name]) << kind.Name;
        EXPECT_EQ(st.st_uid, team[0].Uid) << kind.Name;
    }
    for (auto& e : std::filesystem::directory_iterator(team[1].Home)) ADD_FAILURE() << "left behind: " << e.path();
    std::printf("[ figures ] %d kills of journaled in-place rewrites, %d of them inside a save\n", kInPlaceKills,
                killedInSave);
    EXPECT_GT(killedInSave, kInPlaceKills / 10);
}
