// Holds the shared-file lock of a data directory for a test in another process.
// Prints "held" once it has the lock; "release" on stdin releases it and prints "released";
// end of input ends the process.
#include <iostream>
#include <string>

#include "plan/SharedFileLock.h"

namespace {

class SilentUi : public veldrin::UserPrompts, public veldrin::WaitUi {
public:
    void ShowMessage(const std::string&, veldrin::MessageIcon) override {}
    bool AskYesNo(const std::string&, veldrin::MessageIcon) override { return false; }
    veldrin::Answer AskYesNoCancel(const std::string&, veldrin::MessageIcon) override {
        return veldrin::Answer::Cancel;
    }
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void Pause(int) override {}
    void ProcessEvents() override {}
    std::string StatusText() const override { return {}; }
    void SetStatusText(const std::string&) override {}
    void SetPointer(veldrin::PointerShape) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lock_holder DATADIR\n";
        return 2;
    }
    SilentUi ui;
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
