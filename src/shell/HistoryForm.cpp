// File > History...: the versions of the plan file that saves replaced, one of them to restore.
#include "shell/HistoryForm.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "plan/AtomicFile.h"
#include "plan/ProjectFile.h"
#include "plan/UndoStack.h"
#include "platform/QtConvert.h"

namespace veldrin {
namespace {

std::unique_ptr<Plan> ParsedPlan(const std::string& path, const DateText& dates) {
    std::string bytes;
    auto plan = std::make_unique<Plan>();
    if (!ReadWholeFile(path, bytes) || !ParseProjectFile(bytes, *plan, dates)) return nullptr;
    return plan;
}

}  // namespace

THistoryForm::THistoryForm(const AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("History"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Versions of %1 that later saves replaced:").arg(ToQt(state_.ProjectFile)), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setHeaderLabels({QStringLiteral("Replaced"), QStringLiteral("By"), QStringLiteral("What that save changed")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    label->setBuddy(list_);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(restore_, &QPushButton::clicked, this, &THistoryForm::RestoreClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemActivated, this, &THistoryForm::RestoreClick);
    resize(560, 360);
    Fill();
}

void THistoryForm::Fill() {
    versions_ = HistoryOf(state_.ProjectFile);
    list_->clear();
    if (!state_.FileDates) return;
    // Each version against the one that replaced it: the next newer, or the file itself.
    std::unique_ptr<Plan> newer = ParsedPlan(state_.ProjectFile, *state_.FileDates);
    const QLocale locale = QLocale::system();
    for (const HistoryVersion& v : versions_) {
        std::unique_ptr<Plan> plan = ParsedPlan(v.Path, *state_.FileDates);
        QString changed = QStringLiteral("?");
        if (plan && newer) changed = ToQt(PlanChangeSummary(*plan, *newer));
        else if (!plan) changed = QStringLiteral("(not a readable plan)");
        QString who = v.User.empty() ? QStringLiteral("?") : ToQt(v.User);
        if (!v.Machine.empty()) who += QStringLiteral(" on ") + ToQt(v.Machine);
        const QString when = locale.toString(QDateTime::fromSecsSinceEpoch(v.At), QLocale::ShortFormat);
        new QTreeWidgetItem(list_, {when, who, changed});
        if (plan) newer = std::move(plan);
    }
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    restore_->setEnabled(list_->topLevelItemCount() > 0);
}

void THistoryForm::RestoreClick() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0 || row >= static_cast<int>(versions_.size())) return;
    if (OnRestore) OnRestore(versions_[static_cast<size_t>(row)]);
    accept();
}

}  // namespace veldrin
