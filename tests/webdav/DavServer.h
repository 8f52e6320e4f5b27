#pragma once
// A real WebDAV server for the store's tests, started by the test on a free localhost port
// through webdav-server.sh and killed with its children at the end.
#include <string>
#include <sys/types.h>

namespace veldrin::test {

class DavServer {
public:
    enum class Kind { Apache, Rclone, RclonePlain, Hostile };
    explicit DavServer(Kind kind);
    ~DavServer();
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // Empty when the server's program is installed; else what is missing, for the skip.
    static std::string Missing(Kind kind);
    static const char* Name(Kind kind) {
        return kind == Kind::Apache ? "apache" : kind == Kind::Rclone ? "rclone" : kind == Kind::RclonePlain ? "rclone-plain" : "hostile";
    }
    // The hostile server's fault from now on (see hostile-server.py).
    void SetMode(const std::string& mode);

    // Starts it (again, on the same port and folder after Kill) and waits until it answers;
    // false with Problem() set when it would not start.
    bool Start();
    void Kill();  // SIGKILL to the server and all its children, as a crash would
    void Stop();

    const std::string& Problem() const { return problem_; }
    std::string Url(const std::string& path = "/") const {
        return std::string(kind_ == Kind::RclonePlain ? "http" : "https") + "://localhost:" + std::to_string(port_) + path;
    }
    int Port() const { return port_; }
    std::string CaFile() const { return work_ + "/tls/ca.pem"; }
    std::string ServerCertificate() const { return work_ + "/tls/server.pem"; }
    std::string Root() const { return work_ + "/root"; }
    std::string AccessLog() const { return work_ + "/run/access.log"; }
    static constexpr const char* User = "planner";
    static constexpr const char* Password = "s3cret-Pa55";

private:
    Kind kind_;
    std::string work_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string problem_;
};

// The SHA-256 fingerprint of a PEM certificate, as openssl prints it ("AB:CD:...").
std::string CertificateFingerprint(const std::string& pemFile);

}  // namespace veldrin::test
