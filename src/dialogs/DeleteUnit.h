#pragma once
// The name list dialog: picks a project or process to delete, rename or move.
#include <QDialog>
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "plan/UserPrompts.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace veldrin {

// Picks a project or a process by name, to delete it, rename it or choose it for a move.
// The caller fills the list, sets the title and the action button's caption (which names
// the job: "OK" select, "Delete" confirm deletion, anything else rename) and reads
// SelectedIndex after an OK. Created once and reused.
class TDeleteForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeleteForm(UserPrompts& prompts, QWidget* parent = nullptr);

    // Clears the list and fills it, line i for project or process i.
    void SetNames(const std::vector<std::string>& names);
    // Where a rename writes: the plan and the view the list was filled from.
    void SetRenameTarget(Plan* plan, bool singleProjectView, int currentProject);

    std::int32_t SelectedIndex = -1;

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    UserPrompts& prompts_;
    Plan* plan_ = nullptr;
    bool singleProjectView_ = false;
    int currentProject_ = 0;
};

}  // namespace veldrin
