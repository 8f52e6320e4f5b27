#include "TeamAccounts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "SharedFileKinds.h"

namespace veldrin::reliability {
namespace {

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TeamAccounts::TeamAccounts() {
    if (::geteuid() != 0) return;
    const std::string tag = std::to_string(::getpid());
    groupName_ = "vlt" + tag;
    if (!Run("groupadd " + groupName_)) {
        groupName_.clear();
        return;
    }
    struct group* g = ::getgrnam(groupName_.c_str());
    if (!g) return;
    group_ = g->gr_gid;
    char pattern[] = "/tmp/veldrin-team-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);
    for (const char* who : {"a", "b"}) {
        Member m;
        m.Name = "vl" + std::string(who) + tag;
        if (!Run("useradd -M -N -s /usr/sbin/nologin -G " + groupName_ + " " + m.Name)) return;
        // A group of its own, as most systems give each user.
        Run("groupadd " + m.Name);
        Run("usermod -g " + m.Name + " " + m.Name);
        struct passwd* pw = ::getpwnam(m.Name.c_str());
        if (!pw) return;
        m.Uid = pw->pw_uid;
        m.OwnGroup = pw->pw_gid;
        m.Home = root_ + "/home-" + who;
        ::mkdir(m.Home.c_str(), 0700);
        if (::chown(m.Home.c_str(), m.Uid, m.OwnGroup) != 0) return;
        members_.push_back(m);
    }
    ready_ = true;
}

TeamAccounts::~TeamAccounts() {
    for (const Member& m : members_) {
        Run("userdel " + m.Name);
        Run("groupdel " + m.Name);
    }
    if (!groupName_.empty()) Run("groupdel " + groupName_);
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

std::string TeamAccounts::RunAs(int i, mode_t mask, const std::function<std::string()>& fn) const {
    const Member& m = (*this)[i];
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        gid_t groups[] = {m.OwnGroup, group_};
        std::string complaint;
        if (::setgroups(2, groups) != 0 || ::setgid(m.OwnGroup) != 0 || ::setuid(m.Uid) != 0) {
            complaint = "could not become " + m.Name;
        } else {
            ::umask(mask);
            ::setenv(kRecoveryDirVariable, m.Home.c_str(), 1);
            complaint = fn();
        }
        if (!complaint.empty()) [[maybe_unused]] ssize_t n = ::write(fds[1], complaint.data(), complaint.size());
        ::_exit(complaint.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        out = m.Name + "'s process ended with status " + std::to_string(status);
    return out;
}

WorkerSetup TeamAccounts::SetupFor(int i) const {
    const Member& m = (*this)[i];
    WorkerSetup setup;
    setup.Uid = m.Uid;
    setup.Gid = m.OwnGroup;
    setup.Groups = {m.OwnGroup, group_};
    setup.Environment = {std::string(kRecoveryDirVariable) + "=" + m.Home};
    return setup;
}

}  // namespace veldrin::reliability
