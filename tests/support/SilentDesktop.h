#pragma once
#include <optional>
#include <string>

#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"

namespace veldrin::test {

// A desktop that shows nothing and answers No, for helper programs and benchmarks that
// run without anyone to ask.
class SilentDesktop : public UserPrompts, public WaitUi {
public:
    void ShowMessage(const std::string&, MessageIcon) override {}
    bool AskYesNo(const std::string&, MessageIcon) override { return false; }
    Answer AskYesNoCancel(const std::string&, MessageIcon) override { return Answer::Cancel; }
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void Pause(int) override {}
    void ProcessEvents() override {}
    std::string StatusText() const override { return {}; }
    void SetStatusText(const std::string&) override {}
    void SetPointer(PointerShape) override {}
};

}  // namespace veldrin::test
