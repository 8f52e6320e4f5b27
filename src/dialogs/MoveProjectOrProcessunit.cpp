// The move dialog: asks for the day on which a project or process starts instead.
#include "dialogs/MoveProjectOrProcessunit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <string>

#include "dialogs/ChooseDate.h"
#include "dialogs/DatePickerRules.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/MoveProjectOrProcess.h"
#include "dialogs/NameListRules.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

TMoveProjectOrProcess::TMoveProjectOrProcess(const RegionalSettings& regional, const DateText& dates,
                                             TDateForm& picker, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), dates_(dates), picker_(picker), prompts_(prompts) {
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    DateMask = new TMaskEdit(this);
    DateMask->SetEditMask(ToQt(DateEditMask(regional)), regional);
    DateMask->setToolTip(QStringLiteral("Double click to bring up a calendar"));
    DateMask->setAlignment(Qt::AlignCenter);
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OkButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DateMask, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    setFixedSize(280, 130);

    // Escape rejects a QDialog by itself, which is the Cancel button's job here.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DateMask, &TMaskEdit::DoubleClicked, this, &TMoveProjectOrProcess::DateMaskDblClick);
}

void TMoveProjectOrProcess::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TMoveProjectOrProcess::DateMaskDblClick() {
    PickDateIntoField(picker_, *DateMask, dates_, prompts_,
                      FieldPickerPlace(*this, *DateMask, kMoveDialogPickerOffset.x(),
                                       kMoveDialogPickerOffset.y()));
}

bool MoveClick(const MoveRequest& r) {
    const MoveTexts texts = MoveTextsFor(r.SingleProjectView);
    r.Select.SetNames(ListedNames(r.ThePlan, r.SingleProjectView, r.CurrentProject));
    r.Select.setWindowTitle(QString::fromUtf8(texts.SelectTitle));
    r.Select.Button1->setText(QStringLiteral("OK"));
    const int chosen = r.RunSelect ? r.RunSelect() : r.Select.exec();
    if (chosen != QDialog::Accepted || r.Select.SelectedIndex < 0) {
        if (r.Redraw) r.Redraw();
        return false;
    }

    MoveTarget target;
    if (r.SingleProjectView) {
        target.Project = r.CurrentProject;
        target.Process = r.Select.SelectedIndex;
    } else {
        target.Project = r.Select.SelectedIndex;
    }
    const std::optional<double> first = FirstUsedDate(r.ThePlan, target);
    if (!first) {
        r.Prompts.ShowMessage(kNoEventsInThatProject, MessageIcon::None);
        return false;
    }

    r.Move.DateMask->SetText(ToQt(r.Dates.Format(*first)));
    r.Move.setWindowTitle(QString::fromUtf8(texts.MoveTitle));
    r.Move.Label1->setText(QString::fromUtf8(texts.Label));
    const int moved = r.Move.RunModal ? r.Move.RunModal() : r.Move.exec();
    if (moved != QDialog::Accepted) {
        if (r.Redraw) r.Redraw();
        return false;
    }
    const std::string text = FromQt(r.Move.DateMask->Text());
    const std::optional<double> day = FieldDate(*r.Move.DateMask, r.Dates);
    if (!day) {
        r.Prompts.ShowMessage(InvalidDateMessage(text), MessageIcon::Error);
        return false;
    }
    MoveEvents(r.ThePlan, target, *day - *first);
    r.PlanUnsaved = true;
    if (r.Redraw) r.Redraw();
    return true;
}

}  // namespace veldrin
