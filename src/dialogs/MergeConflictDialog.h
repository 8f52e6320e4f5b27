#pragma once
// The dialog that puts the clashes of a merge with another user's save to the user, one choice per clash.
#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "plan/MergeConflict.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace veldrin {

// Lists the items two users changed in ways that do not combine, each with both versions
// side by side and a choice per item. OK is offered only once every item has an answer;
// "Keep mine for all" and "Keep theirs for all" answer every item at once. Tab runs
// through every answer of every item, and the list scrolls to the one in focus.
// Nothing is chosen beforehand and no button is the default: a reflexive Enter must never
// throw away either user's work. Cancel (and Escape) keeps this user's edits unsaved.
class MergeConflictDialog : public QDialog {
    Q_OBJECT
public:
    explicit MergeConflictDialog(QWidget* parent = nullptr);

    // file names the shared file for the user; the conflicts come from one merge of it.
    void SetConflicts(const std::string& file, const std::vector<MergeConflict>& conflicts);
    // One answer per conflict, Undecided where none was picked.
    std::vector<MergeChoice> Choices() const;

    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* KeepMineForAll() const { return mineForAll_; }
    QPushButton* KeepTheirsForAll() const { return theirsForAll_; }
    // "12 items were changed on both sides; 3 answered."
    QLabel* Count() const { return count_; }
    // The button of one answer of one conflict; nullptr where that answer is not offered.
    QRadioButton* ChoiceButton(int conflict, MergeChoice choice) const;

private slots:
    void UpdateOk();

private:
    void ChooseForAll(MergeChoice choice);
    // The first size: as much of the list as the screen has room for.
    void SizeToScreen();

    QLabel* intro_ = nullptr;
    QLabel* count_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* mineForAll_ = nullptr;
    QPushButton* theirsForAll_ = nullptr;
    QVBoxLayout* items_ = nullptr;
    QWidget* itemsHost_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // The answers of each conflict, in the order shown; one of them at most is checked.
    using Answers = std::vector<std::pair<MergeChoice, QRadioButton*>>;
    std::vector<Answers> answers_;
    std::vector<MergeConflict> conflicts_;
};

}  // namespace veldrin
