// The appointment editor: date, time, warn time and description of one appointment.
#include "appointments/AppointmentUnit.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "appointments/Appointments.h"
#include "dialogs/ChooseDate.h"
#include "dialogs/DialogPlacement.h"
#include "plan/TextCase.h"
#include "platform/EditMask.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

namespace {
const QString kWarnMask = QStringLiteral("!90:00;1;_");
const QString kTimeMaskWithDesignator = QStringLiteral("!90:00 >LL;1;_");
const QString kTimeMask = QStringLiteral("!90:00;1;_");
}  // namespace

TAppointmentForm::TAppointmentForm(const DateText& dates, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowContextHelpButtonHint),
      dates_(dates), prompts_(prompts) {
    setObjectName(QStringLiteral("AppointmentForm"));
    setModal(true);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* page = new QWidget(Pages);
    Pages->addTab(page, QStringLiteral("Properties"));
    auto* grid = new QGridLayout(page);

    MaskDate1 = new TMaskEdit(page);
    MaskDate1->setObjectName(QStringLiteral("MaskDate1"));
    MaskDate1->setToolTip(QStringLiteral("Double click to bring up a calendar"));
    MaskDate1->setFixedWidth(80);
    FullDate1 = new QLabel(page);
    FullDate1->setObjectName(QStringLiteral("FullDate1"));
    MaskTime = new TMaskEdit(page);
    MaskTime->setObjectName(QStringLiteral("MaskTime"));
    MaskTime->setMaxLength(8);
    MaskTime->setFixedWidth(80);
    MaskEdit1 = new TMaskEdit(page);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setFixedWidth(80);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    auto* dateLabel = new QLabel(QStringLiteral("Date:"), page);
    dateLabel->setBuddy(MaskDate1);
    auto* timeLabel = new QLabel(QStringLiteral("Time:"), page);
    timeLabel->setBuddy(MaskTime);
    auto* warnLabel = new QLabel(QStringLiteral("Warn minutes before:"), page);
    warnLabel->setBuddy(MaskEdit1);
    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), page);
    descriptionLabel->setBuddy(Edit1);

    grid->addWidget(dateLabel, 0, 0);
    grid->addWidget(MaskDate1, 0, 1);
    grid->addWidget(FullDate1, 0, 2);
    grid->addWidget(timeLabel, 1, 0);
    grid->addWidget(MaskTime, 1, 1);
    grid->addWidget(warnLabel, 2, 0);
    grid->addWidget(MaskEdit1, 2, 1);
    grid->addWidget(descriptionLabel, 3, 0);
    grid->addWidget(Edit1, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(2, 190);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Escape presses Cancel: QDialog rejects on Escape, which is what Cancel does.
    connect(Button1, &QPushButton::clicked, this, &TAppointmentForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(MaskDate1, &TMaskEdit::Changed, this, &TAppointmentForm::MaskDate1Change);
    connect(MaskDate1, &TMaskEdit::DoubleClicked, this, &TAppointmentForm::MaskDate1DblClick);
    RunModal = [this] { return exec(); };
    FormCreate();
}

void TAppointmentForm::FormCreate() {
    const RegionalSettings& regional = dates_.Regional();
    // Every date the short form writes must fit the field whole, also a four-digit year.
    MaskDate1->SetEditMask(ToQt(DateEditMask(regional)), regional);
    MaskTime->SetEditMask(TimeFieldHasDesignator(regional) ? kTimeMaskWithDesignator : kTimeMask, regional);
    MaskEdit1->SetEditMask(kWarnMask, regional);
}

std::optional<TAppointmentForm::Result> TAppointmentForm::Ask(Mode mode, const Fields& fields, Check check) {
    MaskDate1->SetText(fields.Date);
    MaskTime->SetText(fields.Time);
    MaskEdit1->SetText(fields.WarnBefore);
    if (fields.Description) Edit1->setText(*fields.Description);
    Edit1->setModified(false);
    setWindowTitle(mode == Mode::Add ? QStringLiteral("Add new appointment") : QStringLiteral("Modify appointment"));
    check_ = std::move(check);
    const int result = RunModal();
    check_ = {};
    if (result != QDialog::Accepted) return std::nullopt;
    return Current();
}

TAppointmentForm::Result TAppointmentForm::Current() const {
    Result r{MaskDate1->Text(), MaskTime->Text(), MaskEdit1->Text(), Edit1->text(), AnyFieldEdited()};
    r.DateLeftEmpty = MaskDate1->LeavesPlaceEmpty();
    r.TimeLeftEmpty = MaskTime->LeavesPlaceEmpty();
    r.WarnLeftEmpty = MaskEdit1->LeavesPlaceEmpty();
    return r;
}

void TAppointmentForm::Button1Click() {
    const Field wrong = check_ ? check_(Current()) : Field::None;
    if (wrong == Field::None) {
        accept();
        return;
    }
    // As the event dialog does: the editor stays, on the field to mend, with the rest as typed.
    TMaskEdit* field = wrong == Field::Date ? MaskDate1 : wrong == Field::Time ? MaskTime : MaskEdit1;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

bool TAppointmentForm::AnyFieldEdited() const {
    return MaskDate1->Modified() || MaskTime->Modified() || MaskEdit1->Modified() ||
           Edit1->isModified();
}

void TAppointmentForm::MaskDate1Change() {
    auto day = dates_.Parse(FromQt(MaskDate1->Text()));
    FullDate1->setText(day ? ToQt(CapitalizeFirst(FormatDateTime("dddddd", *day, dates_.Regional()))) : QString());
}

void TAppointmentForm::MaskDate1DblClick() {
    TDateForm* picker = Picker ? Picker() : nullptr;
    if (!picker) return;
    // A date chosen in the calendar is the user's edit as much as a typed one; without the
    // mark, Modify would drop it on OK.
    if (PickDateIntoField(*picker, *MaskDate1, dates_, prompts_,
                          FieldPickerPlace(*this, *MaskDate1, kAppointmentEditorPickerOffset.x(),
                                           kAppointmentEditorPickerOffset.y())))
        MaskDate1->SetModified(true);
}

void TAppointmentForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(*this, QGuiApplication::primaryScreen());
        MaskDate1->setFocus();
    }
}

}  // namespace veldrin
