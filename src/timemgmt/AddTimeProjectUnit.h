#pragma once
// The time project dialog: adds or changes a time project and saves TimePrjs.txt.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"

class QLabel;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace veldrin {

inline constexpr const char* kAddProjectCaption = "Add project to time management database";
inline constexpr const char* kModifyProjectCaption = "Modify time management project";

// The time project dialog. Made once and reused; it empties its fields when it closes, so
// it opens empty unless the caller hands it texts.
class TAddTimeProjectForm : public QDialog {
    Q_OBJECT
public:
    // Sets the window title and the OK button's caption ("&OK" or "&Modify"), and what OK does.
    enum class Mode { Add, Modify };
    // The three texts of a time project.
    struct Values {
        QString Name;
        QString Client;
        QString ProjectId;
    };

    TAddTimeProjectForm(AppState& state, SharedFileLock& lock, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog modally. Add appends a new project; Modify shows values and on OK
    // replaces the project at modifyIndex with what the user left in the fields.
    int Open(Mode mode, int modifyIndex = -1, const Values& values = {});

    // Writes the time projects through the shared save flow (force, or Auto save on) and
    // reads them back. Then ListsChanged runs, so the page shows the lists.
    void SaveTimeProjects(bool force);
    // Writes the rates at once (they are not held back for File > Save), merging another
    // user's save of them as the time lists are merged.
    void SaveTimeRates();
    std::function<void(bool reloaded)> ListsChanged;
    // Asks about what another user's save and these edits both changed; empty: where they
    // do not combine nothing is merged and the edits stay unsaved.
    ConflictResolver ResolveConflicts;
    // Another user's save was merged in (written says whether the merge is on disk yet).
    std::function<void(int theirChanges, bool written)> Merged;

    // Shows the dialog modally; tests put a script here instead.
    std::function<int()> RunModal;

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
    Mode mode_ = Mode::Add;
    int modifyIndex_ = -1;

    QTabWidget* PageControl1 = nullptr;  // the one "Properties" page
    QWidget* TabSheet1 = nullptr;        // that page
    QLabel* Label7 = nullptr;            // "Project name:"
    QLineEdit* Edit1 = nullptr;          // the project's name
    QLabel* Label6 = nullptr;            // "Client:"
    QLineEdit* Edit2 = nullptr;          // the client
    QLabel* Label9 = nullptr;            // "Project ID:"
    QLineEdit* Edit4 = nullptr;          // the project ID
    QLabel* RateLabel = nullptr;         // "Rate:"
    QLineEdit* RateEdit = nullptr;       // the project's rate, "85.50 EUR"; empty for none
    QLabel* ClientRateLabel = nullptr;   // "Client rate:"
    QLineEdit* ClientRateEdit = nullptr; // the client's rate, for its projects without their own
    QPushButton* OK = nullptr;           // "&OK" when adding, "&Modify" when modifying
    QPushButton* Cancel = nullptr;
};

}  // namespace veldrin
