// The dialog that puts the clashes of a merge with another user's save to the user, one choice per clash.
#include "dialogs/MergeConflictDialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/QtConvert.h"

namespace veldrin {
namespace {

QLabel* VersionLabel(const std::string& text) {
    auto* label = new QLabel(ToQt(text));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(4);
    return label;
}

}  // namespace

MergeConflictDialog::MergeConflictDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Merge with another user's changes"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    intro_ = new QLabel;
    intro_->setWordWrap(true);
    layout->addWidget(intro_);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    itemsHost_ = new QWidget;
    items_ = new QVBoxLayout(itemsHost_);
    scroll->setWidget(itemsHost_);
    layout->addWidget(scroll, 1);

    // Plain buttons, not a button box: a button box makes its OK the default when shown.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(tr("OK"));
    cancel_ = new QPushButton(tr("Cancel (keep my changes unsaved)"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    for (QPushButton* b : {ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(720, 480);
}

void MergeConflictDialog::SetConflicts(const std::string& file, const std::vector<MergeConflict>& conflicts) {
    conflicts_ = conflicts;
    for (QButtonGroup* g : groups_) delete g;
    groups_.clear();
    while (QLayoutItem* item = items_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    intro_->setText(tr("Another user has saved %1 while your changes to it were not saved. Their other changes "
                       "and yours combine; the items below were changed on both sides. Choose for each which "
                       "version to keep. Cancel keeps your changes unsaved, and you are asked again at your next save.")
                        .arg(ToQt(file)));
    for (size_t k = 0; k < conflicts.size(); ++k) {
        const MergeConflict& c = conflicts[k];
        auto* box = new QGroupBox(ToQt(c.What));
        auto* grid = new QGridLayout(box);
        auto* reason = new QLabel(ToQt(c.Reason));
        reason->setWordWrap(true);
        reason->setTextFormat(Qt::PlainText);
        grid->addWidget(reason, 0, 0, 1, 2);
        grid->addWidget(new QLabel(tr("Your version")), 1, 0);
        grid->addWidget(new QLabel(tr("Their version")), 1, 1);
        grid->addWidget(VersionLabel(c.Mine), 2, 0);
        grid->addWidget(VersionLabel(c.Theirs), 2, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);

        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        auto* row = new QHBoxLayout;
        auto add = [&](const QString& text, MergeChoice choice) {
            auto* radio = new QRadioButton(text);
            group->addButton(radio, static_cast<int>(choice));
            row->addWidget(radio);
        };
        add(tr("Keep mine"), MergeChoice::Mine);
        add(tr("Keep theirs"), MergeChoice::Theirs);
        if (c.BothPossible) add(tr("Keep both"), MergeChoice::Both);
        row->addStretch(1);
        grid->addLayout(row, 3, 0, 1, 2);
        connect(group, &QButtonGroup::idToggled, this, &MergeConflictDialog::UpdateOk);
        groups_.push_back(group);
        items_->addWidget(box);
    }
    items_->addStretch(1);
    UpdateOk();
}

std::vector<MergeChoice> MergeConflictDialog::Choices() const {
    std::vector<MergeChoice> choices;
    for (QButtonGroup* g : groups_) {
        const int id = g->checkedId();
        choices.push_back(id < 0 ? MergeChoice::Undecided : static_cast<MergeChoice>(id));
    }
    return choices;
}

QRadioButton* MergeConflictDialog::ChoiceButton(int conflict, MergeChoice choice) const {
    if (conflict < 0 || conflict >= static_cast<int>(groups_.size())) return nullptr;
    return qobject_cast<QRadioButton*>(groups_[static_cast<size_t>(conflict)]->button(static_cast<int>(choice)));
}

void MergeConflictDialog::UpdateOk() { ok_->setEnabled(AllAnswered(conflicts_, Choices())); }

}  // namespace veldrin
