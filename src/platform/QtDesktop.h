#pragma once
// The desktop interfaces of plan/ (UserPrompts, WaitUi, Clock) on Qt.
#include <QPointer>

#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"

class QLabel;
class QWidget;

namespace veldrin {

// The desktop as the core sees it, on Qt: message boxes, the input box, pauses, the
// first status panel, the pointer and the clock.
class QtDesktop : public UserPrompts, public WaitUi, public Clock {
public:
    void SetParentWidget(QWidget* parent) { parent_ = parent; }
    void SetStatusPanel(QLabel* panel) { status_ = panel; }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& text, MessageIcon icon) override;
    Answer AskYesNoCancel(const std::string& text, MessageIcon icon) override;
    int AskChoice(const std::string& text, MessageIcon icon, const std::vector<std::string>& buttons,
                  int defaultButton) override;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;

    void Pause(int milliseconds) override;
    void ProcessEvents() override;
    bool Ending() const override;
    std::string StatusText() const override;
    void SetStatusText(const std::string& text) override;
    void SetPointer(PointerShape shape) override;

    double Now() const override;

private:
    QPointer<QWidget> parent_;
    QPointer<QLabel> status_;
};

}  // namespace veldrin
