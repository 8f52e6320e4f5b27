#pragma once
// The move dialog: asks for the day on which a project or process starts instead.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "plan/DateText.h"
#include "plan/Plan.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

class QLabel;
class QPushButton;

namespace veldrin {

class TDateForm;
class TDeleteForm;
class TMaskEdit;

// Asks for the day on which a project or process shall start instead. Created once and reused.
class TMoveProjectOrProcess : public QDialog {
    Q_OBJECT
public:
    // What moves; sets the window title and the label above the date.
    enum class Mode { Project, Process };

    // What the user left in the date field after OK: its text, and its day where it holds one.
    struct Answer {
        std::string Text;
        std::optional<double> Day;
    };

    TMoveProjectOrProcess(const RegionalSettings& regional, const DateText& dates, TDateForm& picker,
                          UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows firstDay in the field and the dialog modally; nothing after Cancel.
    std::optional<Answer> Ask(Mode mode, double firstDay);

    // Shows the dialog modally; tests put a script here instead.
    std::function<int()> RunModal;

public slots:
    void DateMaskDblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const DateText& dates_;
    TDateForm& picker_;
    UserPrompts& prompts_;

    QLabel* Label1 = nullptr;        // "First used date of ..." above the field
    TMaskEdit* DateMask = nullptr;   // the new first date; a double click opens the calendar
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// What the "Move" button works on and with.
struct MoveRequest {
    Plan& ThePlan;
    bool SingleProjectView = false;
    int CurrentProject = 0;
    TDeleteForm& Select;
    std::function<int()> RunSelect;  // shows Select modally; empty = exec()
    TMoveProjectOrProcess& Move;
    const DateText& Dates;
    UserPrompts& Prompts;
    std::function<void()> Redraw;
    // Set once the events moved: the move waits in memory for the next save of the plan,
    // and the change watch must ask before another user's save replaces it. A reference,
    // so that no caller can leave it out.
    bool& PlanUnsaved;
};

// The "Move" button: pick a project (overview) or a process of the current project, see its
// first used date, give the new one, and every concerned event moves by the difference.
// Nothing is saved here: the move reaches the file with the next save of the plan.
// True when the events were moved.
bool MoveClick(const MoveRequest& request);

}  // namespace veldrin
