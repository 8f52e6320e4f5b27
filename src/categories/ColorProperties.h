#pragma once
// The category editor: the name and colour of one category.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace veldrin {

// The category editor, "Modify catagory": the name and colour of one entry.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(AppState& state, SharedFileLock& lock, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the editor modally on one entry, 0 to 49; OK stores what changed and saves.
    int Open(std::int8_t catagory);
    // Shows the editor modally; tests put a script here instead.
    std::function<int()> RunModal;

    // The colour dialog; tests replace it. Gets the colour to start from, gives the
    // chosen one or nothing when the user cancels.
    std::function<std::optional<std::int32_t>(QWidget* parent, std::int32_t initial)> PickColor;

    // Writes catagor.txt with force false, asking first when another user saved it since.
    void SaveCatagories(bool force);
    // Loads catagor.txt anew and shows it: what a "No" to writing over another user's save
    // leaves the user with.
    std::function<void()> ReloadCategories;
    // Asks about what another user's save and these edits both changed; empty: nothing is
    // merged where they do not combine, and the edits stay unsaved.
    ConflictResolver ResolveConflicts;
    // Another user's save was merged in (written says whether the merge is on disk yet).
    std::function<void(int theirChanges, bool written)> Merged;

public slots:
    void FormShow();
    void ChangeColorClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPreview(std::int32_t color);

    AppState& state_;
    SharedFileLock& lock_;
    UserPrompts& prompts_;
    // The entry the editor shows.
    std::int8_t editedCategory_ = 0;
    // True once a colour was chosen during this showing.
    bool colorChanged_ = false;
    QTabWidget* pages_ = nullptr;
    QLabel* image1_ = nullptr;           // "Image1": the colour as it would be stored
    QPushButton* changeColor_ = nullptr; // "ChangeColor": opens the colour dialog
    QLineEdit* edit1_ = nullptr;         // "Edit1": the name
    QPushButton* ok_ = nullptr;          // "Button1": OK
    QPushButton* cancel_ = nullptr;      // "CancelButton"
    std::int32_t chosen_ = 0;
    bool nameEdited_ = false;
};

}  // namespace veldrin
