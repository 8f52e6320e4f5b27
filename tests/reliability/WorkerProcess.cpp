/*
 * Starts a program with its standard output on a pipe and follows it until it ends or is killed.
 * Drain gathers what the pipe holds into output_, and WaitForLine and Wait both call it between
 * short polls, so text that arrives during one is kept for the other and for Output. pid_ is
 * positive while the child is still to be reaped and -1 afterwards, which keeps Kill and Wait off
 * a process number the system may have reused.
 */
#include "WorkerProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace veldrin::reliability {

WorkerProcess::WorkerProcess(const std::vector<std::string>& args, const WorkerSetup* setup) {
    int fds[2];
    // O_CLOEXEC closes both original ends when the program starts; the copy dup2 puts on
    // descriptor 1 does not carry the flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(fds[1], 1);
        if (setup) {
            for (const std::string& e : setup->Environment) ::putenv(const_cast<char*>(e.c_str()));
            // The user id changes last, because an ordinary user may no longer set groups.
            if (::setgroups(setup->Groups.size(), setup->Groups.data()) != 0 || ::setgid(setup->Gid) != 0 ||
                ::setuid(setup->Uid) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
    // The pipe is read while waiting, so a chatty worker never blocks on a full pipe.
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
}

WorkerProcess::~WorkerProcess() {
    if (pid_ > 0) Kill();
    if (out_ >= 0) ::close(out_);
}

bool WorkerProcess::Drain(bool block) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && block) {
            pollfd p{out_, POLLIN, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        return n == 0;  // true at the end of the output
    }
}

void WorkerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool WorkerProcess::WaitForLine(const std::string& line, int limitSeconds) {
    const std::string wanted = line + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        bool ended = Drain(false);
        // The line must be whole: it stands at the very start of the output or right after a
        // newline, so waiting for "ready" is not satisfied by "not ready".
        if (output_.rfind(wanted, 0) == 0 || output_.find("\n" + wanted) != std::string::npos) return true;
        if (ended) return false;
        pollfd p{out_, POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    return false;
}

int WorkerProcess::Wait(int limitSeconds) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        bool ended = Drain(false);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        // A closed pipe polls ready at once, and the process may close it a moment before it
        // can be reaped: then plain waiting, not spinning on the pipe.
        if (ended) {
            ::usleep(10000);
        } else {
            pollfd p{out_, POLLIN, 0};
            ::poll(&p, 1, 100);
        }
    }
    Kill();
    return -1;
}

std::string WorkerProcess::Output() {
    // Text written between Wait's last Drain and the reaping is still in the pipe, so the rest is
    // read here up to its end.
    if (pid_ <= 0) Drain(true);
    return output_;
}

}  // namespace veldrin::reliability
