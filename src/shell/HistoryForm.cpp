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

#include "plan/OutsideText.h"
#include "plan/ProjectFile.h"
#include "plan/UndoStack.h"
#include "platform/QtConvert.h"

namespace veldrin {
namespace {

// Lists the replaced versions from the index alone and parses plans only for the row that becomes
// current. Fill builds one row for each entry of versions_, in the same order, so a row number is
// also an index into versions_; sorting the tree alone would break that. A change of row runs
// DescribeCurrent, which compares two parsed plans and keeps the result as the row's text.
// RestoreClick hands the chosen version to OnRestore and closes the dialog.
constexpr int kChangedColumn = 3;

// Gives null when the read or the parse fails; the reason in why is dropped, since the row shows
// only a general text.
std::unique_ptr<Plan> ParsedVersion(const HistoryVersion& version, const DateText& dates) {
    std::string bytes, why;
    auto plan = std::make_unique<Plan>();
    if (!ReadVersion(version, bytes, why) || !ParseProjectFile(bytes, *plan, dates)) return nullptr;
    return plan;
}

// Empty bytes mean no plan to compare with: PlanBase is cleared when the plan file is missing.
std::unique_ptr<Plan> ParsedBytes(const std::string& bytes, const DateText& dates) {
    auto plan = std::make_unique<Plan>();
    if (bytes.empty() || !ParseProjectFile(bytes, *plan, dates)) return nullptr;
    return plan;
}

}  // namespace

// Keeps a reference to state, which must outlive the form.
THistoryForm::THistoryForm(const AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("History"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Versions of %1 that later saves replaced:").arg(ToQt(state_.ProjectFile)), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setHeaderLabels({QStringLiteral("Replaced"), QStringLiteral("By"), QStringLiteral("Account"),
                            QStringLiteral("What that save changed")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    label->setBuddy(list_);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    // An ActionRole button does not close the dialog by itself; RestoreClick does that.
    restore_ = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(restore_, &QPushButton::clicked, this, &THistoryForm::RestoreClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemActivated, this, &THistoryForm::RestoreClick);
    // Connected before Fill runs, so the row chosen there is described at once.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
        DescribeCurrent();
        restore_->setEnabled(list_->currentItem() != nullptr);
    });
    resize(640, 360);
    Fill();
}

void THistoryForm::Fill() {
    versions_ = HistoryOf(state_.ProjectFile);
    list_->clear();
    const QLocale locale = QLocale::system();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(versions_.size()));
    for (const HistoryVersion& v : versions_) {
        // What a record claims is a teammate's text: shown plain, with whatever could hide
        // or turn round a part of it written out.
        QString who = v.User.empty() ? QStringLiteral("?") : ToQt(EscapedOutsideText(v.User));
        if (!v.Machine.empty()) who += QStringLiteral(" on ") + ToQt(EscapedOutsideText(v.Machine));
        QString when = locale.toString(QDateTime::fromSecsSinceEpoch(v.At), QLocale::ShortFormat);
        if (v.FromFuture) when += QStringLiteral(" (dated in the future)");
        rows.append(new QTreeWidgetItem({when, who, ToQt(EscapedOutsideText(v.Owner)), QString()}));
    }
    list_->addTopLevelItems(rows);
    // The last column is left out: its text arrives only when a row is chosen.
    for (int c = 0; c < kChangedColumn; ++c) list_->resizeColumnToContents(c);
    // A version dated in the future is listed last and never chosen for the user.
    if (!versions_.empty() && !versions_.front().FromFuture) list_->setCurrentItem(list_->topLevelItem(0));
    // Set here as well, because with no row chosen there may be no change signal to disable the
    // button.
    restore_->setEnabled(list_->currentItem() != nullptr);
}

void THistoryForm::DescribeCurrent() {
    QTreeWidgetItem* item = list_->currentItem();
    const int row = list_->indexOfTopLevelItem(item);
    if (!item || row < 0 || row >= static_cast<int>(versions_.size()) || !state_.FileDates) return;
    // A row is worked out once; coming back to it, even an unreadable one, reads no file again.
    if (!item->text(kChangedColumn).isEmpty()) return;
    const DateText& dates = *state_.FileDates;
    std::unique_ptr<Plan> plan = ParsedVersion(versions_[static_cast<size_t>(row)], dates);
    if (!plan) {
        item->setText(kChangedColumn, QStringLiteral("(not a readable plan)"));
        return;
    }
    // Against the version that replaced it: the next newer one, or the file itself as this
    // copy last read or wrote it.
    std::unique_ptr<Plan> newer =
        row == 0 ? ParsedBytes(state_.PlanBase, dates) : ParsedVersion(versions_[static_cast<size_t>(row) - 1], dates);
    // Row 0 is compared with PlanBase, row 3 with versions_[2]. If that newer side cannot be
    // parsed, the row shows "?".
    item->setText(kChangedColumn, newer ? ToQt(PlanChangeSummary(*plan, *newer)) : QStringLiteral("?"));
}

void THistoryForm::RestoreClick() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    // With no current row the index is -1, so nothing is restored and the dialog stays open.
    if (row < 0 || row >= static_cast<int>(versions_.size())) return;
    // The callback gets a reference into versions_ and runs before the dialog closes, so it must
    // not keep it.
    if (OnRestore) OnRestore(versions_[static_cast<size_t>(row)]);
    accept();
}

}  // namespace veldrin
