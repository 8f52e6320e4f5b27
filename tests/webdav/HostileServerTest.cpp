// The WebDAV store against a server that lies, breaks its answers or goes quiet: none of it
// may cost a byte of the user's or anyone else's, nor crash, nor hang.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DavServer.h"
#include "webdav/WebDavStore.h"

namespace veldrin {
namespace {

using test::DavServer;
using namespace std::chrono_literals;

class Login : public CredentialProvider {
public:
    std::optional<Credentials> CredentialsFor(const std::string&, bool) override {
        return Credentials{DavServer::User, DavServer::Password};
    }
};

class HostileServer : public ::testing::Test {
protected:
    // Each test gets its own server and folder, and begins in the honest mode unless it sets
    // another. A skip or failed assertion here keeps the test's body from running.
    void SetUp() override {
        const std::string missing = DavServer::Missing(DavServer::Kind::Hostile);
        if (!missing.empty()) GTEST_SKIP() << missing << ": the hostile server of the WebDAV store's tests needs it";
        ASSERT_TRUE(server_.Start()) << server_.Problem();
        server_.SetMode("honest");
    }
    WebDavOptions Options() {
        WebDavOptions o;
        o.FolderUrl = server_.Url("/");
        o.CaFile = server_.CaFile();
        // Only a pointer is handed over, so login_ has to outlive the stores; as a fixture member
        // it outlives those local to a test.
        o.Credentials = &login_;
        // Short limits let a test of a silent server end within seconds.
        o.ConnectTimeout = 2s;
        o.LowSpeedTime = 1s;
        o.TotalTimeout = 4s;
        return o;
    }
    // Reads the file straight from the server's folder, so the check does not depend on what the
    // server answers. A file that does not exist reads as empty.
    std::string OnServer(const std::string& name) {
        std::ifstream in(server_.Root() + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    DavServer server_{DavServer::Kind::Hostile};
    Login login_;
};

// The probe and the first write run against the honest server, so the store already counts on
// conditional writes when the lying starts. Both an overwrite and a creation must then be reported
// as Failed, although the server claims success.
TEST_F(HostileServer, SuccessForAWriteNotMadeIsFoundOut) {
    WebDavStore store(Options());
    ASSERT_EQ(store.Probe().Guard, WriteGuard::Conditional);
    ASSERT_TRUE(store.Write("Projects.txt", "v1", std::nullopt).ok());
    ReadResult read = store.Read("Projects.txt");
    server_.SetMode("lying-put");
    WriteResult w = store.Write("Projects.txt", "v2", read.Version);
    EXPECT_EQ(w.Status, StoreStatus::Failed);
    EXPECT_NE(w.Message.find("unchanged"), std::string::npos) << w.Message;
    WriteResult created = store.Write("New.txt", "n", std::nullopt);
    EXPECT_EQ(created.Status, StoreStatus::Failed) << created.Message;
    EXPECT_EQ(OnServer("Projects.txt"), "v1");
}

// A server without locks whose tag is weak for a second after each write, as Apache's is:
// saves in quick succession wait for the strong tag instead of being refused, and one by
// someone else inside that second is still told apart.
TEST_F(HostileServer, WeakTagAfterAWriteIsWaitedOutNotTakenForAChange) {
    // Set before the store is made, so that the probe too meets the weak tags.
    server_.SetMode("weak-after-write");
    WebDavStore store(Options());
    ASSERT_EQ(store.Probe().Guard, WriteGuard::Conditional);
    WriteResult w = store.Write("Projects.txt", "0", std::nullopt);
    ASSERT_TRUE(w.ok()) << w.Message;
    for (int i = 1; i <= 3; ++i) {
        // Each save passes the version returned by the one before, with no read between, so it
        // falls within the second in which the tag is weak.
        w = store.Write("Projects.txt", std::to_string(i), w.Version);
        ASSERT_TRUE(w.ok()) << i << ": " << w.Message;
    }
    EXPECT_EQ(OnServer("Projects.txt"), "3");

    WebDavStore other(Options());
    // This version is taken before the other store writes, so it is out of date when "mine" is
    // sent. The refusal must carry their bytes in Theirs, from which a caller can merge.
    ReadResult read = store.Read("Projects.txt");
    ASSERT_TRUE(other.Write("Projects.txt", "theirs", other.Read("Projects.txt").Version).ok());
    WriteResult refused = store.Write("Projects.txt", "mine", read.Version);
    EXPECT_EQ(refused.Status, StoreStatus::Changed) << refused.Message;
    EXPECT_EQ(refused.Theirs, "theirs");
    EXPECT_EQ(OnServer("Projects.txt"), "theirs");
}

// The read succeeds, yet the version it gives cannot be confirmed at the write. The outcome is
// Failed rather than Changed, and v1 stays on the server.
TEST_F(HostileServer, TagsThatNeverMatchEndInAFailureNotAnOverwrite) {
    WebDavStore store(Options());
    ASSERT_TRUE(store.Write("Projects.txt", "v1", std::nullopt).ok());
    server_.SetMode("changing-etag");
    ReadResult read = store.Read("Projects.txt");
    ASSERT_TRUE(read.ok());
    WriteResult w = store.Write("Projects.txt", "v2", read.Version);
    EXPECT_EQ(w.Status, StoreStatus::Failed) << w.Message;
    EXPECT_EQ(OnServer("Projects.txt"), "v1");
}

TEST_F(HostileServer, ServerWithNeitherConditionsNorLocksIsReadOnly) {
    // Placed directly in the folder, since a store would refuse to write it in this mode.
    std::ofstream(server_.Root() + "/Projects.txt") << "theirs";
    server_.SetMode("ignore-conditions");
    WebDavStore store(Options());
    ProbeResult probe = store.Probe();
    EXPECT_EQ(probe.Guard, WriteGuard::None);
    EXPECT_NE(probe.Message.find("read-only"), std::string::npos) << probe.Message;
    ReadResult read = store.Read("Projects.txt");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.Bytes, "theirs");
    EXPECT_EQ(store.Write("Projects.txt", "mine", read.Version).Status, StoreStatus::ReadOnly);
    EXPECT_EQ(store.Append("TimeUse.txt", "line\r\n").Status, StoreStatus::ReadOnly);
    EXPECT_EQ(store.Remove("Projects.txt", read.Version).Status, StoreStatus::ReadOnly);
    EXPECT_EQ(OnServer("Projects.txt"), "theirs");
    // Neither the probe nor the refused calls may leave a file behind, such as TimeUse.txt from
    // the append.
    for (const auto& entry : std::filesystem::directory_iterator(server_.Root()))
        EXPECT_EQ(entry.path().filename(), "Projects.txt");
}

TEST_F(HostileServer, BrokenOrEndlessListingsAreRefused) {
    WebDavStore store(Options());
    ASSERT_TRUE(store.Write("Projects.txt", "v1", std::nullopt).ok());
    // A listing that works first shows that the later failures come from the mode.
    ASSERT_TRUE(store.List().ok());
    server_.SetMode("malformed-listing");
    ListResult broken = store.List();
    EXPECT_EQ(broken.Status, StoreStatus::Failed);
    EXPECT_NE(broken.Message.find("well-formed"), std::string::npos) << broken.Message;
    server_.SetMode("huge-listing");
    WebDavOptions o = Options();
    // The cap is 1 MiB (1 << 20 bytes). A listing beyond it fails as a whole: Files stays empty
    // rather than holding the part that had arrived.
    o.MaxListBytes = 1 << 20;
    WebDavStore capped(o);
    ListResult huge = capped.List();
    EXPECT_EQ(huge.Status, StoreStatus::Failed);
    EXPECT_NE(huge.Message.find("larger than"), std::string::npos) << huge.Message;
    EXPECT_TRUE(huge.Files.empty());
}

TEST_F(HostileServer, ServerGoneQuietIsGivenUpOnAtTheTimeOut) {
    WebDavStore store(Options());
    ASSERT_TRUE(store.Write("Projects.txt", "v1", std::nullopt).ok());
    // Read while the server still answers, so the later write has a real version and can fail only
    // through the silence.
    ReadResult read = store.Read("Projects.txt");
    server_.SetMode("silent");
    // Times both calls together. With 4 seconds in all for a request, 40 seconds leaves room for
    // several, yet stays below the server's 60.
    const auto start = std::chrono::steady_clock::now();
    ReadResult r = store.Read("Projects.txt");
    WriteResult w = store.Write("Projects.txt", "v2", read.Version);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.Status, StoreStatus::Unreachable) << r.Message;
    EXPECT_EQ(w.Status, StoreStatus::Unreachable) << w.Message;
    EXPECT_NE(r.Message.find("in time"), std::string::npos) << r.Message;
    // Each request ends at its own time-out, never at the server's pleasure (60 seconds).
    EXPECT_LT(took, 40s);
    EXPECT_EQ(OnServer("Projects.txt"), "v1");
}

}  // namespace
}  // namespace veldrin
