#pragma once
// The name list dialog: picks a project or process to delete, rename or move.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/NameListRules.h"
#include "plan/Plan.h"
#include "plan/UserPrompts.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace veldrin {

// Picks a project or a process by name, to delete it, rename it or choose it for a move.
// The caller prepares it for one job, shows it and reads the chosen line after an OK.
// Created once and reused.
class TDeleteForm : public QDialog {
    Q_OBJECT
public:
    using Mode = NameListMode;

    explicit TDeleteForm(UserPrompts& prompts, QWidget* parent = nullptr);

    // Lists the names (line i for project or process i) and sets the window title and the
    // action button's caption for the job; processes says what the lines are.
    void Prepare(Mode mode, bool processes, const std::vector<std::string>& names);
    // Where a rename writes: the plan and the view the list was filled from.
    void SetRenameTarget(Plan* plan, bool singleProjectView, int currentProject);
    // The line the action was taken on; nothing until it was, and after each Prepare.
    std::optional<int> Chosen() const;

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    UserPrompts& prompts_;
    Mode mode_ = Mode::Select;
    std::int32_t selectedIndex_ = -1;
    Plan* plan_ = nullptr;
    bool singleProjectView_ = false;
    int currentProject_ = 0;

    QLabel* Label1 = nullptr;       // "Double click to select:" above the list
    QListWidget* ListBox1 = nullptr;  // the names, one line per project or process
    QPushButton* Button1 = nullptr;   // the action: "OK", "Delete" or "Modify" after the job
    QPushButton* Button2 = nullptr;   // Cancel, also the default for Enter
};

}  // namespace veldrin
