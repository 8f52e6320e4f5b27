// A copy of the program's start-up guard in its own process, for tests of one copy per user.
// Usage: instance_probe [RUNTIME_DIR] (none: the user's runtime directory).
// Prints its role: "primary", "secondary delivered", "secondary undelivered" or "unguarded".
// A primary then prints "activated" for every later start that reached it, and ends when its
// standard input closes; the others end at once.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#include "shell/SingleInstance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    veldrin::SingleInstance guard(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    switch (guard.Claim()) {
        case veldrin::SingleInstance::Role::Secondary:
            std::printf(guard.Delivered() ? "secondary delivered\n" : "secondary undelivered\n");
            return 0;
        case veldrin::SingleInstance::Role::Unguarded:
            std::printf("unguarded\n");
            return 0;
        case veldrin::SingleInstance::Role::Primary:
            break;
    }
    std::printf("primary\n");
    std::fflush(stdout);
    QObject::connect(&guard, &veldrin::SingleInstance::ActivationRequested, [] {
        std::printf("activated\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
