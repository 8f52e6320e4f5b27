#pragma once
// File > History...: the versions of the plan file that saves replaced, one of them to restore.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "plan/SaveHistory.h"
#include "state/AppState.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace veldrin {

// File > History...: the versions of the plan file that saves replaced, newest first, with
// when, who the record says replaced each, the account that owns it, and what the save
// after the chosen one changed; one of them can be restored. The rows come from History's
// index alone: a version is read only once it is chosen, so the window opens as fast
// with a thousand versions as with ten.
class THistoryForm : public QDialog {
    Q_OBJECT
public:
    THistoryForm(const AppState& state, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    QPushButton* RestoreButton() const { return restore_; }
    const std::vector<HistoryVersion>& Versions() const { return versions_; }

    // What restoring the chosen version does; the main window's.
    std::function<void(const HistoryVersion&)> OnRestore;

public slots:
    void RestoreClick();

private:
    void Fill();
    // Fills in the chosen row's "What that save changed", reading it and the version
    // that replaced it.
    void DescribeCurrent();

    const AppState& state_;
    std::vector<HistoryVersion> versions_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace veldrin
