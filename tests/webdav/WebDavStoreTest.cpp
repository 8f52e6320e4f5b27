// The WebDAV store against real servers: Apache's mod_dav_fs, which honours conditional
// writes, and rclone's server, which ignores them but keeps to its locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "DavServer.h"
#include "webdav/HttpClient.h"
#include "webdav/WebDavStore.h"

namespace veldrin {
namespace {

using test::DavServer;
using namespace std::chrono_literals;

// A login that never changes, with counters that let a test prove when the store asked for it. The
// first counter takes in every call, the second only those made after the server turned the login
// down.
class GivenLogin : public CredentialProvider {
public:
    explicit GivenLogin(std::string password = DavServer::Password) : password_(std::move(password)) {}
    // The same password is returned even after a rejection. A wrong one therefore stays wrong, and
    // the store has to give up by itself instead of asking until it is let in.
    std::optional<Credentials> CredentialsFor(const std::string& origin, bool rejected) override {
        ++asked;
        if (rejected) ++askedAgain;
        this->origin = origin;
        return Credentials{DavServer::User, password_};
    }
    // Counted over all stores of a test that use the provider handed out by Options, not per
    // store.
    std::atomic<int> asked{0}, askedAgain{0};
    std::string origin;

private:
    std::string password_;
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so the result does not tell a missing file from an empty one.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test gets a fixture of its own, hence a freshly created server and login counters at zero.
// The parameter picks the server, and tests branch on Apache() where the two differ by nature.
class StoreOnServer : public ::testing::TestWithParam<DavServer::Kind> {
protected:
    // Skipping, or a failed assertion, in SetUp keeps the test body from running, so no body ever
    // meets a null or unstarted server_.
    void SetUp() override {
        const std::string missing = DavServer::Missing(GetParam());
        if (!missing.empty())
            GTEST_SKIP() << missing << ": the WebDAV store's tests against " << DavServer::Name(GetParam())
                         << " need it (scripts/install-deps.sh installs it)";
        server_ = std::make_unique<DavServer>(GetParam());
        ASSERT_TRUE(server_->Start()) << server_->Problem();
    }

    // The common ground for all stores here; tests take a copy and change the one field they are
    // about. The provider is lent by address, which holds because login_ is a member of the
    // fixture and outlives the stores made in a test body.
    WebDavOptions Options(const std::string& path = "/") {
        WebDavOptions o;
        o.FolderUrl = server_->Url(path);
        o.CaFile = server_->CaFile();
        o.Credentials = &login_;
        o.ConnectTimeout = 3s;
        o.TotalTimeout = 30s;
        // How long a store waits for a lock held by another before it reports Busy. Tests that
        // expect Busy shorten it.
        o.LockWait = 10s;
        return o;
    }
    std::unique_ptr<WebDavStore> NewStore(const std::string& path = "/") {
        return std::make_unique<WebDavStore>(Options(path));
    }
    // Reads from the server's folder on disk and bypasses the store, so a test sees what was
    // really saved and not what the store reports.
    std::string OnServer(const std::string& name) { return Slurp(server_->Root() + "/" + name); }
    bool Apache() const { return GetParam() == DavServer::Kind::Apache; }

    std::unique_ptr<DavServer> server_;
    GivenLogin login_;
};

TEST_P(StoreOnServer, ProbeFindsHowTheServerGuardsWritesAndLeavesNothingBehind) {
    auto store = NewStore();
    ProbeResult probe = store->Probe();
    ASSERT_TRUE(probe.ok()) << probe.Message;
    // The conditional guard needs a server that refuses stale writes, which rclone's does not, so
    // there the lock alone is left.
    EXPECT_EQ(probe.Guard, Apache() ? WriteGuard::ConditionalAndLock : WriteGuard::Lock);
    EXPECT_EQ(store->Guard(), probe.Guard);
    EXPECT_FALSE(store->Locked());
    // The root starts empty, so whatever entry is found now came from the probe.
    for (const auto& entry : std::filesystem::directory_iterator(server_->Root()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

// What the servers were measured to do, which the store's design rests on: Apache refuses
// stale and creating writes with 412; rclone takes both, but refuses a write without the
// token while the folder is locked.
TEST_P(StoreOnServer, ServersHonourWhatTheyWereMeasuredToHonour) {
    WebDavOptions o = Options();
    // The bare client is used in place of the store, so that the servers' own status codes are
    // seen without the store's handling of them.
    HttpClient http(o);
    Credentials login{DavServer::User, DavServer::Password};
    // Sends one PUT of the same file with at most one extra header and returns the status. An
    // empty string means an unconditional write.
    auto put = [&](const std::string& header) {
        HttpRequest r;
        r.Method = "PUT";
        r.Url = server_->Url("/facts.txt");
        if (!header.empty()) r.Headers.push_back(header);
        r.Body = "x";
        r.HasBody = true;
        r.MaxBody = 65536;
        r.Login = &login;
        return http.Perform(r).Status;
    };
    // This has to come first: it creates the file, and the two writes after it are about a file
    // that already exists.
    ASSERT_EQ(put("If-None-Match: *"), 201);
    const long createOver = put("If-None-Match: *");
    const long stale = put("If-Match: \"not-the-tag\"");
    if (Apache()) {
        EXPECT_EQ(createOver, 412);
        EXPECT_EQ(stale, 412);
    } else {
        // Any status of success will do, since a server may answer an overwrite with 200, 201 or
        // 204.
        EXPECT_TRUE(createOver >= 200 && createOver < 300) << createOver;
        EXPECT_TRUE(stale >= 200 && stale < 300) << stale;
        auto store = NewStore();
        ASSERT_TRUE(store->Lock(30s).ok());
        // The client knows nothing of the store's token, so it gets 423 Locked. The same request
        // going through after Unlock shows that the lock alone stood in its way.
        EXPECT_EQ(put(""), 423);
        EXPECT_TRUE(store->Unlock().ok());
        EXPECT_EQ(put(""), 201);
    }
}

TEST_P(StoreOnServer, NewFileIsCreatedOnlyWhereNoneExists) {
    auto store = NewStore();
    // No version stands for a file expected not to exist. The write is then a creation and must
    // not replace anything.
    WriteResult created = store->Write("Projects.txt", "one\r\n", std::nullopt);
    ASSERT_TRUE(created.ok()) << created.Message;
    EXPECT_EQ(OnServer("Projects.txt"), "one\r\n");
    EXPECT_FALSE(created.Version.Tag.empty());
    // The digest is taken over the content, so it can be compared without asking the server,
    // whatever form its tag has.
    EXPECT_EQ(created.Version.Digest, Sha256Hex("one\r\n"));

    // A second store has no memory of the first one's write, so it can learn of the file only from
    // the server.
    auto other = NewStore();
    WriteResult second = other->Write("Projects.txt", "two\r\n", std::nullopt);
    EXPECT_EQ(second.Status, StoreStatus::Changed) << second.Message;
    // The refusal brings the present content along, so the caller can merge without another read.
    // TheirsExist tells an empty file from none.
    EXPECT_TRUE(second.TheirsExist);
    EXPECT_EQ(second.Theirs, "one\r\n");
    EXPECT_EQ(OnServer("Projects.txt"), "one\r\n");

    ReadResult read = other->Read("Projects.txt");
    ASSERT_TRUE(read.ok()) << read.Message;
    EXPECT_EQ(read.Bytes, "one\r\n");
    EXPECT_EQ(other->Read("Missing.txt").Status, StoreStatus::NotFound);
}

TEST_P(StoreOnServer, StaleWriteIsRefusedWithTheirVersionAndAMergeGoesThrough) {
    auto mine = NewStore();
    auto theirs = NewStore();
    ASSERT_TRUE(mine->Write("TimePrjs.txt", "base\r\n", std::nullopt).ok());
    // Both read before either writes, so both hold the version of the base text and whoever saves
    // second is stale.
    ReadResult myRead = mine->Read("TimePrjs.txt");
    ReadResult theirRead = theirs->Read("TimePrjs.txt");
    ASSERT_TRUE(myRead.ok() && theirRead.ok());

    ASSERT_TRUE(theirs->Write("TimePrjs.txt", "base\r\ntheirs\r\n", theirRead.Version).ok());
    WriteResult refused = mine->Write("TimePrjs.txt", "base\r\nmine\r\n", myRead.Version);
    ASSERT_EQ(refused.Status, StoreStatus::Changed) << refused.Message;
    EXPECT_EQ(refused.Theirs, "base\r\ntheirs\r\n");
    EXPECT_EQ(OnServer("TimePrjs.txt"), "base\r\ntheirs\r\n");

    // The version in a refusal belongs to the content in Theirs. Writing the merged text on that
    // version passes only if nobody has saved since.
    WriteResult merged = mine->Write("TimePrjs.txt", "base\r\ntheirs\r\nmine\r\n", refused.Version);
    ASSERT_TRUE(merged.ok()) << merged.Message;
    EXPECT_EQ(OnServer("TimePrjs.txt"), "base\r\ntheirs\r\nmine\r\n");
    // Theirs, still on the version they wrote, is refused in turn.
    EXPECT_EQ(theirs->Write("TimePrjs.txt", "lost?\r\n", theirRead.Version).Status, StoreStatus::Changed);
}

TEST_P(StoreOnServer, RefusalWhereTheFileAlreadyHoldsOurBytesIsNoConflict) {
    auto a = NewStore();
    auto b = NewStore();
    ASSERT_TRUE(a->Write("catagor.txt", "v1", std::nullopt).ok());
    ReadResult read = a->Read("catagor.txt");
    ASSERT_TRUE(b->Write("catagor.txt", "same edit", read.Version).ok());
    // The version is stale, as b has saved in between, but the file already holds exactly these
    // bytes. Nothing would be lost, so the write counts as done and returns the version of what is
    // there.
    WriteResult w = a->Write("catagor.txt", "same edit", read.Version);
    EXPECT_TRUE(w.ok()) << w.Message;
    EXPECT_EQ(w.Version.Digest, Sha256Hex("same edit"));
}

TEST_P(StoreOnServer, RemoveTakesOnlyTheVersionThatWasRead) {
    auto store = NewStore();
    auto other = NewStore();
    // A path with a climbing part fails outright, although this one would resolve to a plain x
    // inside the folder.
    ASSERT_TRUE(store->Write("History/../x", "", std::nullopt).Status == StoreStatus::Failed);
    ASSERT_TRUE(store->Write("old.txt", "v1", std::nullopt).ok());
    ReadResult read = store->Read("old.txt");
    ASSERT_TRUE(other->Write("old.txt", "v2", read.Version).ok());
    // The version read was v1's and the file now holds v2, so removing it would destroy an edit
    // this store has never seen.
    EXPECT_EQ(store->Remove("old.txt", read.Version).Status, StoreStatus::Changed);
    EXPECT_EQ(OnServer("old.txt"), "v2");
    // Only a fresh read brings the version that allows the removal.
    ReadResult again = store->Read("old.txt");
    EXPECT_TRUE(store->Remove("old.txt", again.Version).ok());
    EXPECT_FALSE(std::filesystem::exists(server_->Root() + "/old.txt"));
    EXPECT_TRUE(store->Remove("old.txt", again.Version).ok());  // already gone
}

// Apache's weak tag in the second after a write must not refuse the next save.
TEST_P(StoreOnServer, SavesInQuickSuccessionAllGoThrough) {
    auto store = NewStore();
    WriteResult w = store->Write("Projects.txt", "0", std::nullopt);
    ASSERT_TRUE(w.ok()) << w.Message;
    for (int i = 1; i <= 4; ++i) {
        // Each save builds on the version the last one returned, with no read and no pause
        // between. That version must be usable at once, even when the server's tag is still weak.
        w = store->Write("Projects.txt", std::to_string(i), w.Version);
        ASSERT_TRUE(w.ok()) << i << ": " << w.Message;
    }
    EXPECT_EQ(OnServer("Projects.txt"), "4");
}

TEST_P(StoreOnServer, ListingGivesEveryFilesTagInOneRequest) {
    auto store = NewStore();
    ASSERT_TRUE(store->Write("Projects.txt", "p", std::nullopt).ok());
    ASSERT_TRUE(store->Write("Time Use.txt", "u", std::nullopt).ok());
    // Made directly on disk, so the listing also has to cope with an entry that no store has
    // created.
    std::filesystem::create_directory(server_->Root() + "/History");
    ReadResult p = store->Read("Projects.txt");
    // Cleared after the preparations, so the count below covers the listing alone.
    store->ResetCounters();
    ListResult list = store->List();
    ASSERT_TRUE(list.ok()) << list.Message;
    EXPECT_EQ(store->Requests(), 1);
    std::set<std::string> names;
    for (const auto& f : list.Files) {
        names.insert(f.Name);
        if (f.Name == "Projects.txt") {
            EXPECT_EQ(f.Size, 1);
            EXPECT_FALSE(f.Folder);
            // The same version, though one may still be weak.
            auto strip = [](std::string t) { return t.rfind("W/", 0) == 0 ? t.substr(2) : t; };
            // With the weak mark taken off, W/"1-a" and "1-a" both become "1-a" and compare equal.
            EXPECT_EQ(strip(f.Tag), strip(p.Version.Tag));
        }
        if (f.Name == "History") {
            EXPECT_TRUE(f.Folder);
        }
    }
    // Comparing whole sets also shows that the listed folder itself, which WebDAV includes in such
    // an answer, is left out, and that the blank in a name comes back decoded.
    EXPECT_EQ(names, (std::set<std::string>{"Projects.txt", "Time Use.txt", "History"}));
}

TEST_P(StoreOnServer, FolderInsideIsMadeOnceAndListedOnItsOwn) {
    auto store = NewStore();
    ASSERT_TRUE(store->MakeFolder("History").ok());
    // A folder that already exists is a success, so callers can ask for it before every use
    // without checking.
    EXPECT_TRUE(store->MakeFolder("History").ok());
    ASSERT_TRUE(store->Write("History/2026-12-21 1.txt", "old plan", std::nullopt).ok());
    ASSERT_TRUE(store->Write("Projects.txt", "plan", std::nullopt).ok());
    ListResult history = store->List("History");
    ASSERT_TRUE(history.ok()) << history.Message;
    // Just the one file: neither the folder's own entry nor Projects.txt from the level above may
    // appear.
    ASSERT_EQ(history.Files.size(), 1u);
    EXPECT_EQ(history.Files[0].Name, "2026-12-21 1.txt");
    EXPECT_EQ(store->Read("History/2026-12-21 1.txt").Bytes, "old plan");
    // A folder that is not there and a path that climbs out are told apart: the first is NotFound,
    // the second Failed.
    EXPECT_EQ(store->List("Missing").Status, StoreStatus::NotFound);
    EXPECT_EQ(store->List("../x").Status, StoreStatus::Failed);
}

// Each writer adds its own lines; a refusal brings theirs, onto which it adds again.
void WriteLines(WebDavStore& store, const std::string& who, int count, std::atomic<int>& failures) {
    // When nothing can be read, version stays unset and the text empty, so the first write tries
    // to create the file.
    ReadResult read = store.Read("Plan.txt");
    std::optional<FileVersion> version;
    std::string current;
    if (read.ok()) {
        version = read.Version;
        current = read.Bytes;
    }
    for (int i = 0; i < count; ++i) {
        const std::string line = who + " " + std::to_string(i) + "\r\n";
        // Tries the same line until it is accepted; the loop ends only by the break or the return
        // below.
        for (int tries = 0;; ++tries) {
            // The line is joined on for this call only. The kept text grows after a success, so a
            // refused line is not added twice on the next try.
            WriteResult w = store.Write("Plan.txt", current + line, version);
            if (w.ok()) {
                current += line;
                version = w.Version;
                break;
            }
            // Only Changed is worth another try. Any other failure ends the writer, and so does a
            // long run of refusals, so that two writers blocking each other cannot hang the test.
            if (w.Status != StoreStatus::Changed || tries > 200) {
                ++failures;
                ADD_FAILURE() << who << ": " << w.Message;
                return;
            }
            // Their text replaces ours without loss, as our accepted lines are already in the
            // file. Say we hold "a 0" and the other side has added "b 0": the refusal brings both,
            // and the next try adds "a 1" after them. If the file has vanished, the writer starts
            // over with a creation.
            current = w.TheirsExist ? w.Theirs : std::string();
            version = w.TheirsExist ? std::optional<FileVersion>(w.Version) : std::nullopt;
        }
    }
}

// A multiset forgets the order, which differs from run to run, but keeps count of equal lines, so
// a doubled or lost duplicate shows.
std::multiset<std::string> LinesOf(const std::string& text) {
    std::multiset<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        // A last line without an end still counts. For "a\r\nb" the first pass takes "a" and moves
        // to 3, the second finds no end, takes "b" up to 4 and moves past the text.
        if (end == std::string::npos) end = text.size();
        lines.insert(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The lines one side has more than the other, for a failure's message.
std::string Difference(const std::multiset<std::string>& got, const std::multiset<std::string>& want) {
    std::string out;
    std::multiset<std::string> extra, missing;
    // set_difference needs sorted ranges, which a multiset provides, and it respects counts: two
    // equal lines against one leave one over.
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::inserter(extra, extra.end()));
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::inserter(missing, missing.end()));
    for (const auto& l : missing) out += " missing \"" + l + "\"";
    for (const auto& l : extra) out += " extra \"" + l + "\"";
    return out;
}

// The lines WriteLines would have written, without their ends: writer "a" with a count of 2 gives
// "a 0" and "a 1".
std::multiset<std::string> Expected(const std::vector<std::string>& writers, int count) {
    std::multiset<std::string> lines;
    for (const auto& w : writers)
        for (int i = 0; i < count; ++i) lines.insert(w + " " + std::to_string(i));
    return lines;
}

TEST_P(StoreOnServer, TwoWritersInTurnAndAtOnceLoseNoLine) {
    auto a = NewStore();
    auto b = NewStore();
    std::atomic<int> failures{0};
    // In turn.
    WriteLines(*a, "turn-a", 3, failures);
    WriteLines(*b, "turn-b", 3, failures);
    // The first store again, whose own last save is by now older than the second one's. It gets by
    // because WriteLines begins with a read.
    WriteLines(*a, "turn-c", 3, failures);
    // At once.
    std::thread ta([&] { WriteLines(*a, "a", 12, failures); });
    // Each thread works with a store of its own, so the two meet only on the server.
    std::thread tb([&] { WriteLines(*b, "b", 12, failures); });
    ta.join();
    tb.join();
    EXPECT_EQ(failures, 0);
    // Three writers in turn with 3 lines each and two at once with 12 each make 33 lines in all.
    std::multiset<std::string> want = Expected({"turn-a", "turn-b", "turn-c"}, 3);
    for (const auto& l : Expected({"a", "b"}, 12)) want.insert(l);
    const auto got = LinesOf(OnServer("Plan.txt"));
    EXPECT_EQ(got, want) << Difference(got, want);
}

// Two programs of their own, each with its own store and connection, saving the plan and
// appending usage at the same moment.
TEST_P(StoreOnServer, TwoProgramsSavingAtOnceLoseNoLine) {
    auto start = [&](const std::string& who) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The program's path is given twice, as the file to run and as its own first argument.
            // The cast makes the end mark a real pointer, as a variadic call does not convert it.
            execl(VELDRIN_WEBDAV_WRITER, VELDRIN_WEBDAV_WRITER, server_->Url("/").c_str(), server_->CaFile().c_str(),
                  DavServer::User, DavServer::Password, who.c_str(), "10", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves at once, without running the exit
            // handlers the child has copied from the test program, and 127 makes the check on the
            // status fail.
            _exit(127);
        }
        return pid;
    };
    const pid_t first = start("one");
    // Both are started before either is waited for, otherwise they would run one after the other
    // and never compete.
    const pid_t second = start("two");
    int status1 = 0, status2 = 0;
    waitpid(first, &status1, 0);
    waitpid(second, &status2, 0);
    // WEXITSTATUS means something only after a normal exit, so a program ended by a signal is
    // caught by the first half.
    EXPECT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0) << status1;
    EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << status2;
    const auto plan = LinesOf(OnServer("Plan.txt"));
    const auto wantPlan = Expected({"one", "two"}, 10);
    EXPECT_EQ(plan, wantPlan) << Difference(plan, wantPlan);
    const auto use = LinesOf(OnServer("TimeUse.txt"));
    // Each program writes ten lines to both files, and its usage lines carry the word use before
    // its name.
    const auto wantUse = Expected({"use one", "use two"}, 10);
    EXPECT_EQ(use, wantUse) << Difference(use, wantUse);
}

// A third program that knows nothing of this store and saves with plain conditional PUTs,
// each one read-modify-write on the ETag, races two copies of ours. Only where the server
// honours conditions is that a guard at all; rclone's server ignores them.
TEST_P(StoreOnServer, ThirdWriterRacingWithConditionalPutsLosesNothingAndTakesNothing) {
    if (!Apache()) GTEST_SKIP() << "rclone ignores conditional PUTs, so a writer guarded by them alone can lose lines there";
    auto a = NewStore();
    auto b = NewStore();
    // The third writer can only replace, as it needs a tag for its If-Match, so the file has to
    // exist before it starts.
    ASSERT_TRUE(a->Write("Plan.txt", "", std::nullopt).ok());
    std::atomic<int> failures{0};
    std::thread third([&] {
        WebDavOptions o = Options();
        HttpClient http(o);
        Credentials login{DavServer::User, DavServer::Password};
        for (int i = 0; i < 12; ++i) {
            // If the tries run out, the writer goes on to its next line without a word. The lost
            // line then shows in the comparison at the end, not in failures.
            for (int tries = 0; tries < 500; ++tries) {
                HttpRequest get{"GET", server_->Url("/Plan.txt"), {}, {}, false, 1 << 20, &login};
                HttpResponse now = http.Perform(get);
                std::string tag = now.Header("etag");
                // If-Match compares strongly, so a weak tag never matches. Waiting lets the file
                // grow old enough for a strong one.
                if (tag.rfind("W/", 0) == 0) {  // it cannot match yet
                    std::this_thread::sleep_for(100ms);
                    continue;
                }
                std::string next = now.Body + "third " + std::to_string(i) + "\r\n";
                // The tag and the text come from the same GET. If anyone saves in between, the tag
                // no longer fits, the PUT is refused, and the next round reads afresh.
                HttpRequest put{"PUT", server_->Url("/Plan.txt"), {"If-Match: " + tag}, next, true, 65536, &login};
                if (http.Perform(put).Status / 100 == 2) break;
            }
        }
    });
    std::thread ta([&] { WriteLines(*a, "a", 12, failures); });
    std::thread tb([&] { WriteLines(*b, "b", 12, failures); });
    ta.join();
    tb.join();
    third.join();
    EXPECT_EQ(failures, 0);
    const auto got = LinesOf(OnServer("Plan.txt"));
    const auto want = Expected({"a", "b", "third"}, 12);
    EXPECT_EQ(got, want) << Difference(got, want);
}

TEST_P(StoreOnServer, AppendsAtOnceKeepEveryLine) {
    std::vector<std::unique_ptr<WebDavStore>> stores;
    // One store for each thread, so the appends compete on the server and not inside a shared
    // object.
    for (int i = 0; i < 3; ++i) stores.push_back(NewStore());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int s = 0; s < 3; ++s) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs; everything else is shared by reference.
        threads.emplace_back([&, s] {
            for (int i = 0; i < 8; ++i) {
                // The same line from two writers is two lines.
                WriteResult w = stores[s]->Append("TimeUse.txt", "same\r\nw" + std::to_string(s) + " " +
                                                                      std::to_string(i) + "\r\n");
                // There is no retry here, unlike in WriteLines: Append takes no version, so
                // settling with the other writers is its own task.
                if (!w.ok()) {
                    ++failures;
                    ADD_FAILURE() << w.Message;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    std::multiset<std::string> want = Expected({"w0", "w1", "w2"}, 8);
    // Three writers with eight rounds each make 24 copies of this line. Any that were merged as
    // duplicates would leave the count short.
    for (int i = 0; i < 24; ++i) want.insert("same");
    const auto got = LinesOf(OnServer("TimeUse.txt"));
    EXPECT_EQ(got, want) << Difference(got, want);
}

TEST_P(StoreOnServer, FolderLockKeepsOtherCopiesOutUntilReleased) {
    auto holder = NewStore();
    WebDavOptions impatient = Options();
    // Half a second in place of the usual ten, so that each Busy below comes quickly.
    impatient.LockWait = 500ms;
    auto other = std::make_unique<WebDavStore>(impatient);
    ASSERT_TRUE(holder->Probe().ok());
    ASSERT_TRUE(other->Write("catagor.txt", "v1", std::nullopt).ok());
    ReadResult read = other->Read("catagor.txt");
    {
        // The guard takes the lock here and gives it back at the closing brace, which is why the
        // checks that need it released stand after the block.
        StoreLockGuard lock(*holder, 30s);
        ASSERT_TRUE(lock.Held()) << lock.Outcome().Message;
        // The version is still the current one, so nothing but the lock can refuse this write.
        // Hence Busy and not Changed.
        WriteResult blocked = other->Write("catagor.txt", "theirs", read.Version);
        EXPECT_EQ(blocked.Status, StoreStatus::Busy) << blocked.Message;
        EXPECT_EQ(other->Lock(30s).Status, StoreStatus::Busy);
        // Writes under the lock carry its token, new files included.
        WriteResult a = holder->Write("catagor.txt", "holder", read.Version);
        EXPECT_TRUE(a.ok()) << a.Message;
        EXPECT_TRUE(holder->Write("TimeTypes.txt", "new", std::nullopt).ok());
        EXPECT_TRUE(holder->RefreshLock().ok());
        // Written after the refresh, which shows that the store still has a token the server
        // accepts.
        EXPECT_TRUE(holder->Write("catagor.txt", "holder 2", a.Version).ok());
    }
    EXPECT_FALSE(holder->Locked());
    EXPECT_EQ(OnServer("catagor.txt"), "holder 2");
    // The same write as the blocked one. With the lock gone it now fails for the other reason: the
    // file has moved on, and the refusal brings the holder's last text.
    WriteResult after = other->Write("catagor.txt", "theirs", read.Version);
    EXPECT_EQ(after.Status, StoreStatus::Changed) << after.Message;
    EXPECT_EQ(after.Theirs, "holder 2");
}

// A save of several files keeps the lock alive past its first time-out: each write under it
// refreshes it once half its time has gone.
TEST_P(StoreOnServer, LockHeldAcrossALongSaveIsRefreshed) {
    auto holder = NewStore();
    WebDavOptions impatient = Options();
    // This must stay short. A refreshed lock has little more than a second left when the other
    // store tries, so a longer wait could outlast it and obtain the lock.
    impatient.LockWait = 200ms;
    WebDavStore other(impatient);
    ASSERT_TRUE(holder->Probe().ok());
    ASSERT_TRUE(holder->Lock(4s).ok());
    WriteResult w = holder->Write("Projects.txt", "1", std::nullopt);
    ASSERT_TRUE(w.ok()) << w.Message;
    // 2.5 seconds is more than half of the four, so the next write is due to refresh. The lock
    // then runs to about 6.5 seconds, beyond the check made at about 5.
    std::this_thread::sleep_for(2500ms);
    w = holder->Write("catagor.txt", "2", std::nullopt);
    ASSERT_TRUE(w.ok()) << w.Message;
    std::this_thread::sleep_for(2500ms);
    // Five seconds after a four-second lock was taken, it still holds.
    EXPECT_EQ(other.Lock(30s).Status, StoreStatus::Busy);
    EXPECT_TRUE(holder->Unlock().ok());
    // Once released, the lock can be had at once, so the Busy above was due to the holder and
    // nothing else.
    EXPECT_TRUE(other.Lock(30s).ok());
    EXPECT_TRUE(other.Unlock().ok());
}

TEST_P(StoreOnServer, ServerKilledInTheMiddleOfASaveCostsNothing) {
    auto store = NewStore();
    // The old and the new content differ in both letter and length, so a file cut short cannot
    // pass for either.
    const std::string old(200000, 'o');
    ASSERT_TRUE(store->Write("Projects.txt", old, std::nullopt).ok());
    ReadResult read = store->Read("Projects.txt");
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(store->Probe().ok());

    // A slow line, so that the kill surely comes while the bytes are on their way.
    WebDavOptions slow = Options();
    // A million bytes at this speed take about 2.5 seconds, so a kill after 0.8 falls well inside
    // the transfer.
    slow.MaxSendBytesPerSecond = 400000;
    WebDavStore saver(slow);
    // Done ahead of the timed part, so that the probe's own requests do not use up any of the 800
    // milliseconds.
    ASSERT_TRUE(saver.Probe().ok());
    std::string edited(1000000, 'n');
    WriteResult during;
    std::thread save([&] { during = saver.Write("Projects.txt", edited, read.Version); });
    std::this_thread::sleep_for(800ms);
    server_->Kill();
    // The result is written by the other thread and may be read only after this join.
    save.join();
    EXPECT_EQ(during.Status, StoreStatus::Unreachable) << during.Message;

    // The saver goes on with the address it was given, so the server has to come back on the same
    // port and with the same folder.
    ASSERT_TRUE(server_->Start()) << server_->Problem();
    // Taken before the next save, because it decides which of the two outcomes below is the right
    // one.
    const std::string there = OnServer("Projects.txt");
    if (Apache()) {
        // Apache writes a new file beside the old one and renames it, so the old stands whole.
        EXPECT_EQ(there, old);
    }
    // Saving again: the edit goes through, or (a cut file left by the server) comes back as
    // another's version to merge, never as a silent overwrite of something unseen.
    WriteResult again = saver.Write("Projects.txt", edited, read.Version);
    if (there == old) {
        ASSERT_TRUE(again.ok()) << again.Message;
    } else {
        ASSERT_EQ(again.Status, StoreStatus::Changed) << again.Message;
        EXPECT_EQ(again.Theirs, there);
        // The version now belongs to the content just seen, so replacing it is a deliberate step
        // and is allowed.
        again = saver.Write("Projects.txt", edited, again.Version);
        ASSERT_TRUE(again.ok()) << again.Message;
    }
    EXPECT_EQ(OnServer("Projects.txt"), edited);
}

TEST_P(StoreOnServer, PasswordIsAskedOnceKeptAndNeverShown) {
    auto store = NewStore();
    ASSERT_TRUE(store->Write("a.txt", "1", std::nullopt).ok());
    ASSERT_TRUE(store->Read("a.txt").ok());
    ASSERT_TRUE(store->List().ok());
    // Three operations and a single question: the store keeps the login after the first.
    EXPECT_EQ(login_.asked, 1);
    EXPECT_EQ(login_.askedAgain, 0);
    // The provider is told scheme, host and port, without the folder's path.
    EXPECT_EQ(login_.origin, "https://localhost:" + std::to_string(server_->Port()));

    GivenLogin wrong("not-the-password");
    WebDavOptions o = Options();
    o.Credentials = &wrong;
    WebDavStore refused(o);
    ReadResult r = refused.Read("a.txt");
    EXPECT_EQ(r.Status, StoreStatus::Refused);
    // The store comes back at least once with word of the rejection, gets the same password, and
    // must then end with Refused.
    EXPECT_GE(wrong.askedAgain, 1);
    EXPECT_EQ(r.Message.find("not-the-password"), std::string::npos) << r.Message;
    EXPECT_NE(r.Message.find("user name and password"), std::string::npos) << r.Message;

    WebDavOptions none = Options();
    // With no provider at all, the server's demand for a login ends in an ordinary refusal.
    none.Credentials = nullptr;
    EXPECT_EQ(WebDavStore(none).Read("a.txt").Status, StoreStatus::Refused);
}

// Not part of the parameterised suite, as it needs a server without TLS and so starts its own.
TEST(PlainHttpServer, PasswordIsNeverSentUnencrypted) {
    if (!DavServer::Missing(DavServer::Kind::Rclone).empty()) GTEST_SKIP() << "rclone is not installed";
    DavServer server(DavServer::Kind::RclonePlain);
    ASSERT_TRUE(server.Start()) << server.Problem();
    GivenLogin login;
    WebDavOptions o;
    o.FolderUrl = server.Url("/");
    o.Credentials = &login;
    ReadResult r = WebDavStore(o).Read("a.txt");
    EXPECT_EQ(r.Status, StoreStatus::Refused);
    EXPECT_NE(r.Message.find("unencrypted"), std::string::npos) << r.Message;
    // The store gives up before it even asks for the login, so there was no password it could have
    // sent.
    EXPECT_EQ(login.asked, 0);
}

TEST_P(StoreOnServer, UntrustedCertificateIsRefusedWithItsFingerprintUntilPinned) {
    // Worked out from the server's certificate apart from the store, so the two values check each
    // other.
    const std::string fingerprint = test::CertificateFingerprint(server_->ServerCertificate());
    // An empty string is found in every message, so without this the search below could pass and
    // prove nothing.
    ASSERT_FALSE(fingerprint.empty());
    WebDavOptions o = Options();
    o.CaFile.clear();  // the system's authorities, which know nothing of the test's
    ReadResult refused = WebDavStore(o).Read("a.txt");
    EXPECT_EQ(refused.Status, StoreStatus::Refused) << refused.Message;
    EXPECT_EQ(refused.CertificateSha256, fingerprint);
    EXPECT_NE(refused.Message.find(fingerprint), std::string::npos) << refused.Message;
    EXPECT_EQ(login_.asked, 0);  // no password before the server is trusted

    o.PinnedSha256 = fingerprint;
    // NotFound is the good outcome here: connection and login went through, and only the file is
    // missing. The CA file is still unset, so the pin alone carries the trust.
    EXPECT_EQ(WebDavStore(o).Read("a.txt").Status, StoreStatus::NotFound);
    // The pin stands for that certificate only: the name it was reached by does not matter,
    // and another fingerprint is refused whoever signed it.
    WebDavOptions byAddress = o;
    byAddress.FolderUrl = "https://127.0.0.1:" + std::to_string(server_->Port()) + "/";
    EXPECT_EQ(WebDavStore(byAddress).Read("a.txt").Status, StoreStatus::NotFound);
    // Starts from the options with the right CA file, so the certificate would be accepted if it
    // were not for the pin.
    WebDavOptions wrongPin = Options();
    wrongPin.PinnedSha256 = "00";
    // Makes 32 pairs joined by colons, one for each byte of a SHA-256, so the refusal is for a
    // mismatch and not for a wrong length.
    for (int i = 1; i < 32; ++i) wrongPin.PinnedSha256 += ":00";
    EXPECT_EQ(WebDavStore(wrongPin).Read("a.txt").Status, StoreStatus::Refused);
}

TEST_P(StoreOnServer, AnswerLargerThanTheCapIsNotTaken) {
    auto store = NewStore();
    ASSERT_TRUE(store->Write("big.txt", std::string(300000, 'b'), std::nullopt).ok());
    WebDavOptions o = Options();
    o.MaxFileBytes = 100000;
    // Less than even the shortest listing takes, so List must run into its cap as well.
    o.MaxListBytes = 100;
    WebDavStore capped(o);
    ReadResult r = capped.Read("big.txt");
    EXPECT_EQ(r.Status, StoreStatus::Failed);
    EXPECT_NE(r.Message.find("larger than 100000 bytes"), std::string::npos) << r.Message;
    // Nothing of the cut content is handed out, so a caller cannot take a part for the whole and
    // save it back.
    EXPECT_TRUE(r.Bytes.empty());
    EXPECT_EQ(capped.List().Status, StoreStatus::Failed);
}

// Runs every test of the suite once for each server; the name function puts the server's name in
// place of a bare index.
INSTANTIATE_TEST_SUITE_P(Servers, StoreOnServer, ::testing::Values(DavServer::Kind::Apache, DavServer::Kind::Rclone),
                         [](const auto& info) { return std::string(DavServer::Name(info.param)); });

// Apache alone for the redirects: it is told to send one address on to itself and another on
// to 127.0.0.1, which for the store is another server.
class ApacheRedirects : public StoreOnServer {};

// The tests of the base fixture are not run again here, since they belong to the other suite; only
// this one is.
TEST_P(ApacheRedirects, SameServerIsFollowedAnotherHostNeverGetsThePassword) {
    auto moved = NewStore("/moved/");
    WriteResult w = moved->Write("a.txt", "via redirect", std::nullopt);
    // A PUT sent on with 307 keeps its method and body.
    ASSERT_TRUE(w.ok()) << w.Message;
    EXPECT_EQ(OnServer("a.txt"), "via redirect");

    auto elsewhere = NewStore("/elsewhere/");
    ReadResult r = elsewhere->Read("a.txt");
    EXPECT_EQ(r.Status, StoreStatus::Refused);
    EXPECT_NE(r.Message.find("127.0.0.1"), std::string::npos) << r.Message;
    // Stopped first, so that no more requests can be added to the log while it is read.
    server_->Stop();
    const std::string log = Slurp(server_->AccessLog());
    // Shows that the first request was logged at all. With an empty log the loop below would check
    // nothing and still pass.
    ASSERT_NE(log.find("/elsewhere/a.txt"), std::string::npos) << log;
    std::istringstream lines(log);
    // rfind from position 0 looks only at the start of a line, so the address may appear further
    // on without failing the test.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("127.0.0.1", 0), 0u) << line;
}

// A suite of its own needs its own instantiation; with a single server, the name can be fixed.
INSTANTIATE_TEST_SUITE_P(Server, ApacheRedirects, ::testing::Values(DavServer::Kind::Apache),
                         [](const auto&) { return std::string("apache"); });

}  // namespace
}  // namespace veldrin
