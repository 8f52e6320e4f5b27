#pragma once
// The questions and messages the core may put to the user, answered by the desktop or a test.
#include <optional>
#include <string>
#include <vector>

namespace veldrin {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel };

// The questions and messages an algorithm may need in the middle of its work.
// Texts are UTF-8; "\r" and "\n" inside them both start a new line on screen.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::None) = 0;
    virtual bool AskYesNo(const std::string& text, MessageIcon icon) = 0;
    virtual Answer AskYesNoCancel(const std::string& text, MessageIcon icon) = 0;
    // A box with buttons of the caller's own; the index of the one pressed, or -1 when the
    // box was closed without one. Where a desktop offers only Yes and No, the first button
    // stands for Yes and the last for No.
    virtual int AskChoice(const std::string& text, MessageIcon icon, const std::vector<std::string>& buttons,
                          int defaultButton) {
        (void)defaultButton;
        if (buttons.empty()) return -1;
        return AskYesNo(text, icon) ? 0 : static_cast<int>(buttons.size()) - 1;
    }
    // The one-line input box; nullopt when the user cancels.
    virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) = 0;
};

}  // namespace veldrin
