#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "WorkerProcess.h"

namespace veldrin::reliability {

// Two real Unix accounts in one new group, made for one test run (their names carry the
// process id, since other runs of the suite may be going at the same time) and removed
// with it. Needs root; Ready() is false where accounts cannot be made, and Why() says why.
//
// The programs the members run are copied into the team's scratch directory, which every
// account can reach: the build tree may lie where only its owner can, such as inside a
// directory made by mktemp -d.
class TeamAccounts {
public:
    struct Member {
        std::string Name;
        uid_t Uid = 0;
        gid_t OwnGroup = 0;  // each has a group of its own as its primary group
        std::string Home;    // a private directory of its own: its AppDir
    };

    // programs: what the members run; Program(k) is the copy of programs[k].
    explicit TeamAccounts(const std::vector<std::string>& programs = {});
    ~TeamAccounts();
    TeamAccounts(const TeamAccounts&) = delete;
    TeamAccounts& operator=(const TeamAccounts&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }
    gid_t Group() const { return group_; }
    const Member& operator[](int i) const { return members_[static_cast<size_t>(i)]; }
    // A scratch directory every member can pass through, for data directories to go in.
    const std::string& Root() const { return root_; }
    const std::string& Program(int k) const { return programs_[static_cast<size_t>(k)]; }

    // Runs fn in a child process as member i (its own group first, the team's beside it)
    // with the given umask. fn's text is the child's complaint, empty when all went well.
    std::string RunAs(int i, mode_t mask, const std::function<std::string()>& fn) const;
    // For starting a program as member i; it finds its recovery directory in its home.
    WorkerSetup SetupFor(int i) const;

private:
    bool Fail(const std::string& why);
    bool Make(const std::vector<std::string>& programs);

    bool ready_ = false;
    std::string why_;
    std::vector<std::string> madeUsers_, madeGroups_;  // what the destructor removes
    gid_t group_ = 0;
    std::vector<Member> members_;
    std::string root_;
    std::vector<std::string> programs_;
};

// Runs an account tool (groupadd, useradd, usermod, userdel, groupdel) under the lock that
// every test making accounts on this machine takes, the journeys too; its output and
// whether it succeeded.
bool RunAccountTool(const std::string& command, std::string* output = nullptr);

}  // namespace veldrin::reliability
