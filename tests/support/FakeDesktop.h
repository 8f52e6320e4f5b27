#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"

namespace veldrin::test {

// A scripted desktop: answers come from queues the test fills, and everything the code
// showed or asked is recorded. An unscripted question fails the test rather than block.
class FakeDesktop : public UserPrompts, public WaitUi, public Clock {
public:
    struct Shown {
        std::string Text;
        MessageIcon Icon;
    };

    std::vector<Shown> Messages;
    std::vector<Shown> Questions;
    std::deque<bool> YesNoAnswers;
    std::deque<Answer> YesNoCancelAnswers;
    std::deque<int> ChoiceAnswers;
    std::vector<std::string> ChoiceButtons;  // of the last choice asked
    std::deque<std::optional<std::string>> TextAnswers;
    std::vector<std::string> TextPrompts;

    int Pauses = 0;
    int PausedMs = 0;
    int EventRounds = 0;
    std::function<void()> OnPause;  // runs after each pause is counted
    std::string Status;
    std::vector<std::string> StatusHistory;
    std::vector<PointerShape> Pointers;
    double NowValue = 45000.5;
    bool EndingValue = false;  // the program has been told to end

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, MessageIcon icon) override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon) override;
    // From ChoiceAnswers; with none scripted, a Yes/No answer stands for the first or the
    // last button, so that scripts written for two buttons still hold.
    int AskChoice(const std::string& text, MessageIcon icon, const std::vector<std::string>& buttons,
                  int defaultButton) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;

    void Pause(int milliseconds) override;
    void ProcessEvents() override { ++EventRounds; }
    std::string StatusText() const override { return Status; }
    void SetStatusText(const std::string& text) override;
    void SetPointer(PointerShape shape) override { Pointers.push_back(shape); }
    bool Ending() const override { return EndingValue; }

    double Now() const override { return NowValue; }
};

}  // namespace veldrin::test
