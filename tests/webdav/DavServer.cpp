// Starting and killing the test servers.
#include "DavServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace veldrin::test {

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed before the return, so nothing reserves the port until the server binds it; Start tries
// again for that case.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Only a TCP connection is made, with no TLS or HTTP exchange: true means that something listens
// on the port.
bool Answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Executable(const char* path) { return access(path, X_OK) == 0; }

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (Executable((dir + "/" + program).c_str())) return true;
    }
    return false;
}

}  // namespace

DavServer::DavServer(Kind kind) : kind_(kind) {
    char tmpl[] = "/tmp/veldrin-dav-XXXXXX";
    work_ = mkdtemp(tmpl);
}

// The server goes first, as its log, files and certificates lie in the directory being removed.
DavServer::~DavServer() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(work_, ec);
}

std::string DavServer::Missing(Kind kind) {
    if (!OnPath("openssl")) return "openssl is not installed";
    if (kind == Kind::Apache) {
        if (!Executable("/usr/sbin/apache2") && !Executable("/usr/sbin/httpd")) return "Apache httpd (apache2) is not installed";
        // A module is loaded rather than run, so being readable is enough.
        if (!Executable("/usr/lib/apache2/modules/mod_dav_fs.so") && access("/usr/lib/apache2/modules/mod_dav_fs.so", R_OK) != 0)
            return "Apache's mod_dav_fs is not installed";
        return {};
    }
    if (kind == Kind::Hostile) return Executable("/usr/bin/python3") ? "" : "python3 is not installed";
    // Both rclone kinds end up here.
    if (!OnPath("rclone")) return "rclone is not installed";
    return {};
}

bool DavServer::Start() {
    // A port taken between choosing it and the server's bind is the one reason to try another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A restart after Kill keeps the old port on its first attempt, so addresses already taken
        // from Url() stay valid. Only a first start or a retry picks a new one.
        if (port_ == 0 || attempt > 0) port_ = FreePort();
        const std::string log = work_ + "/server-" + std::to_string(attempt) + ".log";
        pid_ = fork();
        if (pid_ == 0) {
            // Child and parent both set the group, so it exists whichever runs first, and a signal
            // to -pid_ reaches bash and its children.
            setpgid(0, 0);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Output and errors go to the log that Start quotes in problem_ and searches for "in
            // use".
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string port = std::to_string(port_);
            execl("/bin/bash", "bash", VELDRIN_WEBDAV_SERVER_SCRIPT, Name(kind_), work_.c_str(), port.c_str(), User,
                  Password, static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit ends the child without running the test
            // program's own exit handlers.
            _exit(127);
        }
        setpgid(pid_, pid_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // The script's end is looked for before the port, so a start that failed is noticed
            // even if another process answers there.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited = true;
                break;
            }
            if (Answers(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string said = Slurp(log) + Slurp(work_ + "/run/error.log");
        // Still running but silent after 20 seconds: the group is killed and no other port is
        // tried.
        if (!exited) {
            Kill();
            problem_ = std::string(Name(kind_)) + " did not answer within 20 seconds: " + said;
            return false;
        }
        // waitpid has already reaped the child, so its pid must be forgotten before Stop or Kill
        // could signal it.
        pid_ = -1;
        problem_ = std::string(Name(kind_)) + " did not start: " + said;
        if (said.find("in use") == std::string::npos) return false;
    }
    return false;
}

void DavServer::SetMode(const std::string& mode) {
    // The temporary stream closes at the end of the statement, so the mode is on disk when this
    // returns.
    std::ofstream(work_ + "/mode") << mode << "\n";
}

void DavServer::Kill() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // The children of the group are reaped by init; wait until the port is free again.
    for (int i = 0; i < 100 && Answers(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pid_ = -1;
}

void DavServer::Stop() {
    if (pid_ <= 0) return;
    // Kept apart because pid_ is reset before the group gets its last signal.
    const pid_t group = pid_;
    kill(-group, SIGTERM);
    // Up to 100 waits of 30 ms give the server about 3 seconds to end by itself before Kill.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            // Whatever child of the group is still about goes too.
            kill(-group, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    Kill();
}

std::string CertificateFingerprint(const std::string& pemFile) {
    const std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + pemFile + "'";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
    if (p) pclose(p);
    // The fingerprint follows the "=" in openssl's output; without one, as when openssl fails, the
    // result is empty.
    const auto eq = out.find('=');
    if (eq == std::string::npos) return {};
    out = out.substr(eq + 1);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace veldrin::test
