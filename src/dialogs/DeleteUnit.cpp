// The name list dialog: picks a project or process to delete, rename or move.
#include "dialogs/DeleteUnit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/DialogPlacement.h"
#include "platform/QtConvert.h"

namespace veldrin {

// Shows a list of names and carries out, or hands back, the choice of one line. The caller runs
// Prepare for the job, and for a rename also SetRenameTarget, then shows the dialog and reads
// Chosen. The button and a double click both end in Button1Click, which finds the selected line
// and acts by mode: it closes at once, asks before a deletion, or has the name in the plan
// changed. Line numbers are the link to the caller's data, so the list must keep the order it was
// given in.
TDeleteForm::TDeleteForm(UserPrompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
    Label1 = new QLabel(QStringLiteral("Double click to select:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1->setBuddy(ListBox1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter cancels, wherever the focus is: no button becomes the default by taking focus.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    Button2->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(ListBox1);
    auto* right = new QVBoxLayout;
    right->addWidget(Button1);
    right->addWidget(Button2);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    // The fixed size also means that the width and height are already right when showEvent centres
    // the window.
    setFixedSize(360, 260);

    connect(Button1, &QPushButton::clicked, this, &TDeleteForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Button1Click(); });
}

void TDeleteForm::Prepare(Mode mode, bool processes, const std::vector<std::string>& names) {
    mode_ = mode;
    // The dialog is reused, so the line chosen in the last job must not be taken for one in this
    // list.
    selectedIndex_ = -1;
    const NameListTexts texts = NameListTextsFor(mode, processes);
    setWindowTitle(QString::fromUtf8(texts.Title));
    Button1->setText(QString::fromUtf8(texts.Action));
    ListBox1->clear();
    for (const std::string& name : names) ListBox1->addItem(ToQt(name));
}

std::optional<int> TDeleteForm::Chosen() const {
    if (selectedIndex_ < 0) return std::nullopt;
    return selectedIndex_;
}

// The plan is not owned and has to stay alive until the rename is done. Prepare leaves these
// values alone, so they must be set again whenever the list is filled from another view.
void TDeleteForm::SetRenameTarget(Plan* plan, bool singleProjectView, int currentProject) {
    plan_ = plan;
    singleProjectView_ = singleProjectView;
    currentProject_ = currentProject;
}

void TDeleteForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this, QGuiApplication::primaryScreen());
}

void TDeleteForm::Button1Click() {
    selectedIndex_ = -1;
    // Looks at the selection rather than the current row, as Qt can have a current row that is not
    // selected. With nothing selected the dialog stays open.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) selectedIndex_ = i;
    if (selectedIndex_ == -1) return;

    switch (mode_) {
        case NameListMode::Select:
            accept();
            return;
        case NameListMode::ConfirmDeletion: {
            const std::string line = FromQt(ListBox1->item(selectedIndex_)->text());
            // Any answer but Yes leaves the dialog open with the index still set, so the dialog's
            // result, not Chosen alone, tells whether the deletion was confirmed.
            if (prompts_.AskYesNoCancel(ConfirmDeletionText(line), MessageIcon::Warning) == Answer::Yes)
                accept();
            return;
        }
        case NameListMode::Rename: {
            // The pointer leads to the name inside the plan, so the new name is written straight
            // there. Without a plan or a matching name nothing is renamed, and the dialog still
            // closes as accepted.
            std::string* name =
                plan_ ? ListedName(*plan_, singleProjectView_, currentProject_, selectedIndex_) : nullptr;
            if (name) AskNewName(*name, prompts_);
            accept();
            return;
        }
    }
}

}  // namespace veldrin
