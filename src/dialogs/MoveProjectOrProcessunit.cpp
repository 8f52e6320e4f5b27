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
#include "dialogs/DialogPlacement.h"
#include "dialogs/DatePickerRules.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/MoveRules.h"
#include "dialogs/NameListRules.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

// Runs a move from picking the line to shifting the events, and holds the small dialog that asks
// for the new first day. MoveClick drives it: it lets the user pick a line, looks up that target's
// first used date, passes it to Ask, and moves the events by the difference between the two days.
// Each step can end the move early, and the plan is changed only after all have succeeded. The
// dialog keeps references to the date text, picker and prompts, so these must outlive it.
TMoveProjectOrProcess::TMoveProjectOrProcess(const RegionalSettings& regional, const DateText& dates,
                                             TDateForm& picker, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), dates_(dates), picker_(picker), prompts_(prompts) {
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    DateMask = new TMaskEdit(this);
    DateMask->setObjectName(QStringLiteral("DateMask"));
    // The mask follows the regional settings given at construction; Ask only fills in the text
    // later.
    DateMask->SetEditMask(ToQt(DateEditMask(regional)), regional);
    DateMask->setToolTip(QStringLiteral("Double click to bring up a calendar"));
    DateMask->setAlignment(Qt::AlignCenter);
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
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

// Centres on the primary screen at every show, since the one dialog is shown again for each move.
void TMoveProjectOrProcess::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this, QGuiApplication::primaryScreen());
}

std::optional<TMoveProjectOrProcess::Answer> TMoveProjectOrProcess::Ask(Mode mode, double firstDay) {
    const MoveTexts texts = MoveTextsFor(mode == Mode::Process);
    // Written on every call, because the reused dialog would otherwise still hold the date of the
    // move before.
    DateMask->SetText(ToQt(dates_.Format(firstDay)));
    setWindowTitle(QString::fromUtf8(texts.MoveTitle));
    Label1->setText(QString::fromUtf8(texts.Label));
    const int result = RunModal ? RunModal() : exec();
    if (result != QDialog::Accepted) return std::nullopt;
    // The raw text goes along with the day so that MoveClick can quote it when the text holds no
    // date.
    return Answer{FromQt(DateMask->Text()), FieldDate(*DateMask, dates_)};
}

void TMoveProjectOrProcess::DateMaskDblClick() {
    PickDateIntoField(picker_, *DateMask, dates_, prompts_,
                      FieldPickerPlace(*this, *DateMask, kMoveDialogPickerOffset.x(),
                                       kMoveDialogPickerOffset.y()));
}

bool MoveClick(const MoveRequest& r) {
    // ListedNames gives the names in plan order, so the chosen line number serves directly as an
    // index below.
    r.Select.Prepare(TDeleteForm::Mode::Select, r.SingleProjectView,
                     ListedNames(r.ThePlan, r.SingleProjectView, r.CurrentProject));
    const int chosen = r.RunSelect ? r.RunSelect() : r.Select.exec();
    const std::optional<int> line = r.Select.Chosen();
    // An accepted dialog without a chosen line counts as a cancel.
    if (chosen != QDialog::Accepted || !line) {
        if (r.Redraw) r.Redraw();
        return false;
    }

    MoveTarget target;
    if (r.SingleProjectView) {
        target.Project = r.CurrentProject;
        target.Process = *line;
    } else {
        target.Project = *line;
    }
    // Needed before the dialog opens: it is both the date shown and the day the shift is measured
    // from. A target without events has neither, so the move ends here.
    const std::optional<double> first = FirstUsedDate(r.ThePlan, target);
    if (!first) {
        r.Prompts.ShowMessage(kNoEventsInThatProject, MessageIcon::None);
        return false;
    }

    const std::optional<TMoveProjectOrProcess::Answer> answer = r.Move.Ask(
        r.SingleProjectView ? TMoveProjectOrProcess::Mode::Process : TMoveProjectOrProcess::Mode::Project, *first);
    if (!answer) {
        if (r.Redraw) r.Redraw();
        return false;
    }
    // Text without a valid day ends the whole move with the plan untouched; the dialog is not
    // shown again.
    if (!answer->Day) {
        r.Prompts.ShowMessage(InvalidDateMessage(answer->Text), MessageIcon::Error);
        return false;
    }
    // With a first day of 100 and an answer of 107, each event moves 7 days later; an earlier
    // answer gives a negative shift.
    MoveEvents(r.ThePlan, target, *answer->Day - *first);
    r.PlanUnsaved = true;
    if (r.Redraw) r.Redraw();
    return true;
}

}  // namespace veldrin
