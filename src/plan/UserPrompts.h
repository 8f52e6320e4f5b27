#pragma once
// The questions and messages the core may put to the user, answered by the desktop or a test.
#include <optional>
#include <string>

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
    // The one-line input box; nullopt when the user cancels.
    virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) = 0;
};

}  // namespace veldrin
