#pragma once
// The time project dialog: adds or changes a time project and saves TimePrjs.txt.
#include <QDialog>
#include <functional>
#include <string>

#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "shell/AppState.h"

class QLabel;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace veldrin {

inline constexpr const char* kFillInAllFields = "You must fill in all the fields.";
inline constexpr const char* kAddProjectCaption = "Add project to time management database";
inline constexpr const char* kModifyProjectCaption = "Modify time management project";

// The time project dialog. Its mode is its OK caption: "&Modify" modifies the entry at
// the main window's modify index, any other caption adds. Made once and reused; it
// empties its fields when it closes, so it opens empty unless the caller fills it.
class TAddTimeProjectForm : public QDialog {
    Q_OBJECT
public:
    TAddTimeProjectForm(AppState& state, SharedFileLock& lock, UserPrompts& prompts, const int& modifyIndex,
                        QWidget* parent = nullptr);

    // Writes the time projects through the shared save flow (force, or Auto save on) and
    // reads them back. Then ListsChanged runs, so the page shows the lists.
    void SaveTimeProjects(bool force);
    std::function<void(bool reloaded)> ListsChanged;
    // Asks about what another user's save and these edits both changed; empty: where they
    // do not combine nothing is merged and the edits stay unsaved.
    ConflictResolver ResolveConflicts;
    // Another user's save was merged in (written says whether the merge is on disk yet).
    std::function<void(int theirChanges, bool written)> Merged;

    // Shows the dialog modally; tests put a script here instead.
    std::function<int()> RunModal;
    int ShowModal();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

public slots:
    void OKClick();
    void FormDeactivate();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    SharedFileLock& lock_;
    UserPrompts& prompts_;
    const int& modifyIndex_;
};

}  // namespace veldrin
