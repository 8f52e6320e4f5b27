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

namespace veldrin {

// File > History...: the versions of the plan file that saves replaced, newest first, with
// when, who and what the save after each changed; one of them can be restored.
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

    const AppState& state_;
    std::vector<HistoryVersion> versions_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace veldrin
