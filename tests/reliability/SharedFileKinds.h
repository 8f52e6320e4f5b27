#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/SharedFileLock.h"
#include "plan/RegionalSettings.h"

namespace veldrin::reliability {

// A desktop nobody sits at: pauses really wait, messages are kept, and the lock's
// "drive offline?" question is answered No until a limit that only a hang reaches.
class UnattendedDesktop : public UserPrompts, public WaitUi {
public:
    std::vector<std::string> Messages;
    int Questions = 0;
    int QuestionsBeforeGivingUp = 40;  // about two minutes of waiting for the lock

    void ShowMessage(const std::string& text, MessageIcon) override { Messages.push_back(text); }
    bool AskYesNo(const std::string&, MessageIcon) override { return ++Questions >= QuestionsBeforeGivingUp; }
    Answer AskYesNoCancel(const std::string&, MessageIcon) override { return Answer::Cancel; }
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void Pause(int milliseconds) override;
    void ProcessEvents() override {}
    std::string StatusText() const override { return {}; }
    void SetStatusText(const std::string&) override {}
    void SetPointer(PointerShape) override {}
};

inline constexpr const char* kRecoveryDirVariable = "VELDRIN_TEST_RECOVERY_DIR";

// What one running copy of the program has that the writers need: its data directory,
// its lock and its date form.
struct Session {
    explicit Session(const std::string& dataDir);
    ~Session();
    std::string DataDir;
    UnattendedDesktop Desktop;
    SharedFileLock Lock{Desktop, Desktop};
    RegionalSettings Regional = RegionalSettings::EnUs();
    DateText Dates{Regional, 2026};
    // What this copy's writes are made to meet (a disk that is full, for one).
    WriteFaults Faults;
    std::string PathOf(const std::string& name) const;
};

struct SaveReport {
    bool Written = false;
    std::string UserMessage;  // what the user was told when it was not written
    bool KeptInMemory = true;  // the data in memory is still what the step made
};

// One shared file as the stress programs drive it, through the program's own reader and
// writer. A step is a number from which the change is made deterministically, so that a
// second process can say what the file must hold after it.
struct SharedFileKind {
    std::string Name;  // the file's name in the data directory
    bool MessageGivesTheReason = true;  // false where the program tells a fixed text instead
    // The bytes the file must hold once the step is done, given what it held before.
    std::function<std::string(Session&, const std::string& before, std::uint64_t step)> After;
    // Does the step through the program's own writer.
    std::function<SaveReport(Session&, std::uint64_t step)> Apply;
    // Whether the program's own reader accepts the bytes.
    std::function<bool(Session&, const std::string& bytes)> Parses;
};

// Every shared file that has a reader and a writer; a new one is one more entry.
const std::vector<SharedFileKind>& SharedFileKinds();
const SharedFileKind* FindKind(const std::string& name);

std::uint64_t HashOf(const std::string& bytes);
std::uint64_t Mix(std::uint64_t x);

// The prefix of the temporary files a save of that file leaves when it is killed.
std::string TemporaryPrefix(const std::string& name);

}  // namespace veldrin::reliability
