// The end-of-session signals (SIGTERM, SIGHUP) as a Qt signal on the user-interface thread.
#include "platform/SignalWatch.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace veldrin {
namespace {

int pipeEnds[2] = {-1, -1};   // to the event loop
int guardEnds[2] = {-1, -1};  // to the guard thread
volatile std::sig_atomic_t endRequested = 0;

extern "C" void OnSignal(int number) {
    const int saved = errno;
    endRequested = 1;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] ssize_t n = ::write(pipeEnds[1], &byte, 1);
    if (guardEnds[1] >= 0) [[maybe_unused]] ssize_t g = ::write(guardEnds[1], &byte, 1);
    errno = saved;
}

void GuardThread(int readEnd) {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(readEnd, &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return;  // the write end is gone: the program is ending anyway
    }
    ::sleep(SignalWatch::kGraceSeconds);
    // The orderly end did not come: end here, without running the exit handlers of a
    // program whose loop may be in the middle of anything.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace

SignalWatch::SignalWatch(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWatch::ReadPipe);
    // Blocking on the guard's side only; the handler's write never blocks.
    if (::pipe2(guardEnds, O_CLOEXEC) == 0) {
        ::fcntl(guardEnds[1], F_SETFL, ::fcntl(guardEnds[1], F_GETFL) | O_NONBLOCK);
        std::thread(GuardThread, guardEnds[0]).detach();
    }
    for (int number : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

SignalWatch::~SignalWatch() = default;

bool SignalWatch::EndRequested() { return endRequested != 0; }

void SignalWatch::ReadPipe() {
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) emit Received(byte);
}

}  // namespace veldrin
