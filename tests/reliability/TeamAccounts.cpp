/*
 * Sets up two temporary system accounts that share a group, so tests can act on shared files as
 * different users, and removes them again afterwards. Construction makes the groups, accounts,
 * home directories and program copies in turn, noting each account and group as soon as it exists;
 * a failure stops there with a reason, and the destructor still undoes what was noted. Account
 * commands go through one helper that takes a lock between processes and retries when the system's
 * account files are busy. Work is then done as a member either in a forked child or by a worker
 * started with the same identity.
 */
#include "TeamAccounts.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "SharedFileKinds.h"

namespace veldrin::reliability {
namespace {

// The same file the journeys lock (tests/e2e/lib.sh).
std::string AccountsLockPath() {
    // Every process that is to be kept out must arrive at the same path, so the choice rests on
    // the machine's state and not on anything of this process's own.
    return ::access("/run/lock", W_OK) == 0 ? "/run/lock/veldrin-accounts.lock" : "/tmp/veldrin-accounts.lock";
}

class AccountsLock {
public:
    // With O_CLOEXEC the account tool does not inherit the descriptor. An flock lasts until every
    // copy of its descriptor is closed, so a process left behind by the tool could otherwise keep
    // the lock.
    AccountsLock() : fd_(::open(AccountsLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~AccountsLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time and drop the lock while the other
    // object still counted on it.
    AccountsLock(const AccountsLock&) = delete;
    AccountsLock& operator=(const AccountsLock&) = delete;

private:
    int fd_;
};

// The lock covers a single attempt and is released on return, so the caller's wait between tries
// does not hold up other processes.
bool RunOnce(const std::string& command, std::string& output) {
    output.clear();
    AccountsLock lock;
    // Error output is joined to the normal output because the caller looks in it for the tools'
    // "cannot lock" messages.
    FILE* out = ::popen((command + " 2>&1").c_str(), "r");
    if (!out) {
        output = std::string("cannot start: ") + std::strerror(errno);
        return false;
    }
    char buf[512];
    // Reads to the end before pclose, so a tool with much to say cannot block on a full pipe while
    // this side waits for it to exit.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) output.append(buf, n);
    int status = ::pclose(out);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool RunAccountTool(const std::string& command, std::string* output) {
    std::string out;
    bool done = false;
    // Programs outside these tests may hold the system's own lock on the account files for
    // a moment, which the tools report as "cannot lock" instead of waiting: only then is
    // the command given again.
    for (int tries = 0; tries < 100; ++tries) {
        // Each try clears the output first, so the caller sees only the last one. With 100 tries
        // and 200 milliseconds after each, the waits add up to at most 20 seconds; any other
        // failure returns at once.
        done = RunOnce(command, out);
        if (done || (out.find("cannot lock") == std::string::npos && out.find("try again later") == std::string::npos))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (output) *output = out;
    return done;
}

// Returns false so that a step in Make can record its reason and leave in one statement.
bool TeamAccounts::Fail(const std::string& why) {
    why_ = why;
    return false;
}

// A failed Make sets ready_ to false instead of throwing. The object is thus fully constructed,
// and its destructor runs to remove whatever was made.
TeamAccounts::TeamAccounts(const std::vector<std::string>& programs) { ready_ = Make(programs); }

bool TeamAccounts::Make(const std::vector<std::string>& programs) {
    if (::geteuid() != 0) return Fail("needs root, to make accounts");
    // The process id keeps test programs running side by side apart: process 4321 makes the group
    // vlt4321 and the accounts vla4321 and vlb4321. A second team alive in the same process would
    // ask for the same names and fail.
    const std::string tag = std::to_string(::getpid());
    const std::string groupName = "vlt" + tag;
    std::string out;
    if (!RunAccountTool("groupadd " + groupName, &out)) return Fail("groupadd " + groupName + " failed: " + out);
    madeGroups_.push_back(groupName);
    struct group* g = ::getgrnam(groupName.c_str());
    if (!g) return Fail("the new group " + groupName + " is not known");
    // Copied out at once, since getgrnam may reuse its storage on a later call.
    group_ = g->gr_gid;
    char pattern[] = "/tmp/veldrin-team-XXXXXX";
    if (!::mkdtemp(pattern)) return Fail(std::string("no scratch directory in /tmp: ") + std::strerror(errno));
    root_ = pattern;
    // mkdtemp makes the directory for its owner alone; the members need to pass through it to
    // reach their homes and the programs.
    if (::chmod(root_.c_str(), 0755) != 0) return Fail("cannot open " + root_ + " to the team: " + std::strerror(errno));
    for (const char* who : {"a", "b"}) {
        Member m;
        m.Name = "vl" + std::string(who) + tag;
        // A group of its own as its primary group, as most systems give each user.
        if (!RunAccountTool("groupadd " + m.Name, &out)) return Fail("groupadd " + m.Name + " failed: " + out);
        madeGroups_.insert(madeGroups_.begin(), m.Name);
        if (!RunAccountTool("useradd -M -N -s /usr/sbin/nologin -g " + m.Name + " -G " + groupName + " " + m.Name, &out))
            return Fail("useradd " + m.Name + " failed: " + out);
        madeUsers_.push_back(m.Name);
        struct passwd* pw = ::getpwnam(m.Name.c_str());
        if (!pw) return Fail("the new account " + m.Name + " is not known");
        m.Uid = pw->pw_uid;
        m.OwnGroup = pw->pw_gid;
        m.Home = root_ + "/home-" + who;
        // Root makes the directory, so it has to be handed to the member, who could not enter it
        // with mode 0700 otherwise.
        if (::mkdir(m.Home.c_str(), 0700) != 0 || ::chown(m.Home.c_str(), m.Uid, m.OwnGroup) != 0)
            return Fail("cannot make " + m.Home + ": " + std::strerror(errno));
        members_.push_back(m);
    }
    const std::string bin = root_ + "/bin";
    ::mkdir(bin.c_str(), 0755);
    for (const std::string& program : programs) {
        // Only the file name is kept, so two programs with the same name in different directories
        // would end up as one copy.
        const std::string copy = bin + "/" + std::filesystem::path(program).filename().string();
        std::error_code error;
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (error) return Fail("cannot copy " + program + " to " + copy + ": " + error.message());
        ::chmod(copy.c_str(), 0755);
        for (int i = 0; i < 2; ++i) {
            // Tried as each member and not as root, because the answer depends on that account's
            // rights along the whole path. An empty string means the program can be run.
            std::string refused = RunAs(i, 022, [&]() -> std::string {
                if (::access(copy.c_str(), X_OK) == 0) return {};
                return std::string(std::strerror(errno));
            });
            if (!refused.empty()) return Fail(members_[i].Name + " cannot run " + copy + ": " + refused);
        }
        programs_.push_back(copy);
    }
    return true;
}

TeamAccounts::~TeamAccounts() {
    // Accounts go before groups, since groupdel refuses a group that is still some account's
    // primary group.
    for (const std::string& name : madeUsers_) RunAccountTool("userdel " + name);
    for (const std::string& name : madeGroups_) RunAccountTool("groupdel " + name);
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

// Runs fn in a child process, so anything it changes in memory is lost to the caller; only the
// returned text comes back. Empty text means success. The caller must still be root, or the child
// cannot change identity.
std::string TeamAccounts::RunAs(int i, mode_t mask, const std::function<std::string()>& fn) const {
    const Member& m = (*this)[i];
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        gid_t groups[] = {m.OwnGroup, group_};
        std::string complaint;
        // The order matters: once setuid has given up root, the process may no longer set its
        // groups.
        if (::setgroups(2, groups) != 0 || ::setgid(m.OwnGroup) != 0 || ::setuid(m.Uid) != 0) {
            complaint = "could not become " + m.Name;
        } else {
            ::umask(mask);
            ::setenv(kRecoveryDirVariable, m.Home.c_str(), 1);
            complaint = fn();
        }
        // The child leaves through _exit so that no destructor or exit handler runs in it; its
        // copy of this object would otherwise delete the accounts the parent is still using.
        if (!complaint.empty()) [[maybe_unused]] ssize_t n = ::write(fds[1], complaint.data(), complaint.size());
        ::_exit(complaint.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // The read ends only when no write end is open, which is why the parent closes its own first.
    // Reading before waiting also keeps a child with a long complaint from blocking.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Catches a child that died without a word, such as one killed by a signal, which would
    // otherwise look like success. The number is the raw wait status: signal 9 shows as 9, but
    // exit code 1 as 256.
    if (out.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        out = m.Name + "'s process ended with status " + std::to_string(status);
    return out;
}

// Gives a separately started worker the same ids, groups and recovery directory that RunAs sets in
// its child, so a change to one belongs in the other. The file mode mask is not part of what is
// filled in here.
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
