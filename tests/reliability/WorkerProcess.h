#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace veldrin::reliability {

// Who a worker runs as, and what it finds in its environment.
struct WorkerSetup {
    uid_t Uid = 0;
    gid_t Gid = 0;
    std::vector<gid_t> Groups;
    std::vector<std::string> Environment;  // NAME=VALUE, added to the test's own
};

// A stress worker in its own process, its standard output in a pipe.
class WorkerProcess {
public:
    explicit WorkerProcess(const std::vector<std::string>& args, const WorkerSetup* setup = nullptr);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    void Kill();
    // Waits until it printed this line, for at most limitSeconds; false if it never did.
    bool WaitForLine(const std::string& line, int limitSeconds);
    // Waits for the end, killing it after limitSeconds (only a hang gets there); the exit
    // status as waitpid gives it, or -1 when it had to be killed.
    int Wait(int limitSeconds);
    // Everything it printed; call after it ended.
    std::string Output();

private:
    bool Drain(bool block);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

}  // namespace veldrin::reliability
