/*
 * Stands in for the user in tests: each question is recorded and then answered from the front of
 * its queue. With an empty queue the test is marked as failed, but the code under test still gets
 * a reply (no, cancel or no text) and runs on.
 */
#include "support/FakeDesktop.h"

#include <gtest/gtest.h>

namespace veldrin::test {

void FakeDesktop::ShowMessage(const std::string& text, MessageIcon icon) {
    Messages.push_back({text, icon});
}

bool FakeDesktop::AskYesNo(const std::string& text, MessageIcon icon) {
    Questions.push_back({text, icon});
    if (YesNoAnswers.empty()) {
        ADD_FAILURE() << "unscripted Yes/No question: " << text;
        return false;
    }
    bool answer = YesNoAnswers.front();
    YesNoAnswers.pop_front();
    return answer;
}

int FakeDesktop::AskChoice(const std::string& text, MessageIcon icon, const std::vector<std::string>& buttons,
                           int) {
    // With three buttons, yes gives 0 and no gives 2. AskYesNo records the question itself, so it
    // is not recorded twice, and ChoiceButtons keeps its earlier value.
    if (ChoiceAnswers.empty()) return AskYesNo(text, icon) ? 0 : static_cast<int>(buttons.size()) - 1;
    Questions.push_back({text, icon});
    ChoiceButtons = buttons;
    const int answer = ChoiceAnswers.front();
    ChoiceAnswers.pop_front();
    return answer;
}

Answer FakeDesktop::AskYesNoCancel(const std::string& text, MessageIcon icon) {
    Questions.push_back({text, icon});
    if (YesNoCancelAnswers.empty()) {
        ADD_FAILURE() << "unscripted Yes/No/Cancel question: " << text;
        return Answer::Cancel;
    }
    Answer answer = YesNoCancelAnswers.front();
    YesNoCancelAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakeDesktop::AskText(const std::string&, const std::string& prompt,
                                                const std::string&) {
    TextPrompts.push_back(prompt);
    if (TextAnswers.empty()) {
        ADD_FAILURE() << "unscripted input box: " << prompt;
        return std::nullopt;
    }
    auto answer = TextAnswers.front();
    TextAnswers.pop_front();
    return answer;
}

void FakeDesktop::Pause(int milliseconds) {
    ++Pauses;
    // No time really passes; the waiting is only added up, and OnPause lets a test change
    // something in the middle of a wait.
    PausedMs += milliseconds;
    if (OnPause) OnPause();
}

void FakeDesktop::SetStatusText(const std::string& text) {
    Status = text;
    StatusHistory.push_back(text);
}

}  // namespace veldrin::test
