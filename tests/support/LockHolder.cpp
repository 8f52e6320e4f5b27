// Holds the shared-file lock of a data directory for a test in another process.
// Prints "held" once it has the lock; "release" on stdin releases it and prints "released";
// end of input ends the process.
#include <iostream>
#include <string>

#include "plan/SharedFileLock.h"
#include "support/SilentDesktop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lock_holder DATADIR\n";
        return 2;
    }
    veldrin::test::SilentDesktop ui;
    veldrin::SharedFileLock lock(ui, ui);
    lock.SetDataDir(argv[1]);
    lock.AcquireFileLock();
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "release") {
            lock.ReleaseFileLock();
            std::cout << "released" << std::endl;
        }
    }
    return 0;
}
