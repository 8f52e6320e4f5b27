// A second program for the WebDAV store's tests: a copy of its own that adds lines to a
// plan file (read, add, conditional write, merge theirs on a refusal) and appends to a usage
// file, against the folder given.
//   webdav_writer URL CAFILE USER PASSWORD WHO COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "webdav/WebDavStore.h"

using namespace veldrin;

namespace {

class GivenLogin : public CredentialProvider {
public:
    GivenLogin(std::string user, std::string password) : login_{std::move(user), std::move(password)} {}
    std::optional<Credentials> CredentialsFor(const std::string&, bool) override { return login_; }

private:
    Credentials login_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: webdav_writer URL CAFILE USER PASSWORD WHO COUNT\n");
        return 2;
    }
    GivenLogin login(argv[3], argv[4]);
    WebDavOptions o;
    o.FolderUrl = argv[1];
    o.CaFile = argv[2];
    o.Credentials = &login;
    o.LockWait = std::chrono::seconds(20);
    WebDavStore store(o);
    const std::string who = argv[5];
    const int count = std::atoi(argv[6]);
    std::optional<FileVersion> version;
    std::string current;
    ReadResult read = store.Read("Plan.txt");
    if (read.ok()) {
        version = read.Version;
        current = read.Bytes;
    }
    for (int i = 0; i < count; ++i) {
        const std::string line = who + " " + std::to_string(i) + "\r\n";
        for (int tries = 0;; ++tries) {
            WriteResult w = store.Write("Plan.txt", current + line, version);
            if (w.ok()) {
                current += line;
                version = w.Version;
                break;
            }
            if (w.Status != StoreStatus::Changed || tries > 200) {
                std::fprintf(stderr, "%s: %s\n", who.c_str(), w.Message.c_str());
                return 1;
            }
            current = w.TheirsExist ? w.Theirs : std::string();
            version = w.TheirsExist ? std::optional<FileVersion>(w.Version) : std::nullopt;
        }
        WriteResult appended = store.Append("TimeUse.txt", "use " + line);
        if (!appended.ok()) {
            std::fprintf(stderr, "%s: %s\n", who.c_str(), appended.Message.c_str());
            return 1;
        }
    }
    return 0;
}
