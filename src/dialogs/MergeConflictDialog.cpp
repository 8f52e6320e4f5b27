// The dialog that puts the clashes of a merge with another user's save to the user, one choice per clash.
#include "dialogs/MergeConflictDialog.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/QtConvert.h"

namespace veldrin {
namespace {

QLabel* VersionLabel(const std::string& text) {
    auto* label = new QLabel(ToQt(text));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable by the mouse only: a tab stop on a label would be one nobody sees.
    label->setFocusPolicy(Qt::NoFocus);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(3);
    return label;
}

// The answer checked of one conflict.
MergeChoice CheckedOf(const std::vector<std::pair<MergeChoice, QRadioButton*>>& answers) {
    for (const auto& [choice, button] : answers)
        if (button->isChecked()) return choice;
    return MergeChoice::Undecided;
}

// How much of the screen's height the dialog takes at most on its first showing.
constexpr double kScreenShare = 0.85;

}  // namespace

MergeConflictDialog::MergeConflictDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Merge with another user's changes"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    intro_ = new QLabel;
    intro_->setWordWrap(true);
    layout->addWidget(intro_);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("ConflictCount"));
    layout->addWidget(count_);

    // Mine and theirs stand in the same columns for every item: one heading says which is which.
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(12, 0, 12, 0);
    heading->addWidget(new QLabel(tr("Your version")), 1);
    heading->addWidget(new QLabel(tr("Their version")), 1);
    layout->addLayout(heading);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    // The area itself is no stop of Tab: it would take the focus and show none.
    scroll_->setFocusPolicy(Qt::NoFocus);
    itemsHost_ = new QWidget;
    items_ = new QVBoxLayout(itemsHost_);
    items_->setSpacing(4);
    scroll_->setWidget(itemsHost_);
    layout->addWidget(scroll_, 1);

    // Plain buttons, not a button box: a button box makes its OK the default when shown.
    auto* buttons = new QHBoxLayout;
    mineForAll_ = new QPushButton(tr("Keep mine for all"));
    mineForAll_->setObjectName(QStringLiteral("KeepMineForAll"));
    theirsForAll_ = new QPushButton(tr("Keep theirs for all"));
    theirsForAll_->setObjectName(QStringLiteral("KeepTheirsForAll"));
    buttons->addWidget(mineForAll_);
    buttons->addWidget(theirsForAll_);
    buttons->addStretch(1);
    ok_ = new QPushButton(tr("OK"));
    cancel_ = new QPushButton(tr("Cancel (keep my changes unsaved)"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    for (QPushButton* b : {mineForAll_, theirsForAll_, ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(mineForAll_, &QPushButton::clicked, this, [this] { ChooseForAll(MergeChoice::Mine); });
    connect(theirsForAll_, &QPushButton::clicked, this, [this] { ChooseForAll(MergeChoice::Theirs); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    // The answer in focus is kept in view as Tab runs down the list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && itemsHost_->isAncestorOf(now)) scroll_->ensureWidgetVisible(now, 0, 8);
    });
    resize(760, 480);
}

void MergeConflictDialog::SetConflicts(const std::string& file, const std::vector<MergeConflict>& conflicts) {
    conflicts_ = conflicts;
    answers_.clear();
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
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setVerticalSpacing(2);
        auto* reason = new QLabel(ToQt(c.Reason));
        reason->setWordWrap(true);
        reason->setTextFormat(Qt::PlainText);
        grid->addWidget(reason, 0, 0, 1, 3);
        grid->addWidget(VersionLabel(c.Mine), 1, 0);
        grid->addWidget(VersionLabel(c.Theirs), 1, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);

        // Not in a button group, and not exclusive by themselves: Qt lets Tab into such a
        // group at its checked button only, so the other answers could not be reached without
        // the arrow keys. One answer per item is kept here instead.
        Answers answers;
        auto add = [&](const QString& text, MergeChoice choice, int column) {
            auto* radio = new QRadioButton(text);
            radio->setAutoExclusive(false);
            radio->setFocusPolicy(Qt::StrongFocus);
            answers.emplace_back(choice, radio);
            grid->addWidget(radio, 2, column, Qt::AlignLeft);
        };
        add(tr("Keep mine"), MergeChoice::Mine, 0);
        add(tr("Keep theirs"), MergeChoice::Theirs, 1);
        if (c.BothPossible) add(tr("Keep both"), MergeChoice::Both, 2);
        for (const auto& [choice, radio] : answers) {
            connect(radio, &QAbstractButton::toggled, this, [this, k, radio](bool on) {
                const Answers& mine = answers_[k];
                if (on) {
                    for (const auto& [other, button] : mine)
                        if (button != radio && button->isChecked()) button->setChecked(false);
                } else if (CheckedOf(mine) == MergeChoice::Undecided) {
                    // A second click on the answer given takes nothing back: an item once
                    // answered stays answered, as with any radio button.
                    radio->setChecked(true);
                    return;
                }
                UpdateOk();
            });
        }
        answers_.push_back(std::move(answers));
        items_->addWidget(box);
    }
    items_->addStretch(1);
    UpdateOk();
    SizeToScreen();
}

std::vector<MergeChoice> MergeConflictDialog::Choices() const {
    std::vector<MergeChoice> choices;
    for (const Answers& answers : answers_) choices.push_back(CheckedOf(answers));
    return choices;
}

QRadioButton* MergeConflictDialog::ChoiceButton(int conflict, MergeChoice choice) const {
    if (conflict < 0 || conflict >= static_cast<int>(answers_.size())) return nullptr;
    for (const auto& [offered, button] : answers_[static_cast<size_t>(conflict)])
        if (offered == choice) return button;
    return nullptr;
}

void MergeConflictDialog::ChooseForAll(MergeChoice choice) {
    for (const Answers& answers : answers_)
        for (const auto& [offered, button] : answers)
            if (offered == choice) button->setChecked(true);
}

void MergeConflictDialog::UpdateOk() {
    const std::vector<MergeChoice> choices = Choices();
    ok_->setEnabled(AllAnswered(conflicts_, choices));
    const auto answered = std::count_if(choices.begin(), choices.end(),
                                        [](MergeChoice c) { return c != MergeChoice::Undecided; });
    count_->setText((choices.size() == 1 ? tr("1 item changed on both sides")
                                         : tr("%1 items changed on both sides").arg(choices.size())) +
                    tr("; %1 answered.").arg(answered));
}

void MergeConflictDialog::SizeToScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The list's full height, and what stands around it; as much of it as the screen takes.
    itemsHost_->adjustSize();
    const int around = sizeHint().height() - scroll_->sizeHint().height();
    const int list = itemsHost_->sizeHint().height() + 2 * scroll_->frameWidth();
    const int tall = std::min(static_cast<int>(area.height() * kScreenShare), std::max(480, around + list));
    const int wide = std::min(area.width() - 40, std::max(760, width()));
    resize(wide, tall);
}

}  // namespace veldrin
