// The appointment editor: date, time, warn time, description and repeat of one appointment.
#include "appointments/AppointmentUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "appointments/Appointments.h"
#include "dialogs/ChooseDate.h"
#include "dialogs/DialogPlacement.h"
#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "platform/EditMask.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

namespace {
// The warning is a length of time, not a time of day, so FormCreate gives its field this mask
// whatever the regional settings say. It happens to match kTimeMask but does not depend on it.
const QString kWarnMask = QStringLiteral("!90:00;1;_");
const QString kTimeMaskWithDesignator = QStringLiteral("!90:00 >LL;1;_");
const QString kTimeMask = QStringLiteral("!90:00;1;_");

// In the order of RepeatKind.
const char* const kRepeatKinds[] = {"None", "Daily", "On weekdays", "Weekly", "Monthly on the same day",
                                    "Monthly on the same weekday", "Yearly"};
const char* const kRepeatEnds[] = {"Never", "On date", "After"};  // in the order of RepeatEnd
// Monday first, as a week is read; the bit of each in RepeatRule::WeekDays.
const char* const kDayNames[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
// Boxes run Monday first, while the bits of WeekDays run Sunday first. Box 0 (Mo) gives bit 1, and
// box 6 (Su) wraps round to bit 0. Ask and Current both go through this, so what is ticked and
// what is read back agree.
unsigned DayBitOfBox(int box) { return 1u << ((box + 1) % 7); }
}  // namespace

// The form keeps references to dates and prompts, so both must outlive it. FormCreate has to come
// last: it sets masks on the fields and shows or hides the repeat controls, all of which must
// exist by then.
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
    // Eight characters hold the longest form the time mask takes, such as "12:30 AM".
    MaskTime->setMaxLength(8);
    MaskTime->setFixedWidth(80);
    MaskEdit1 = new TMaskEdit(page);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setFixedWidth(80);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    // Made right after the description so that Tab reaches them before OK.
    RepeatKindBox = new QComboBox(page);
    RepeatKindBox->setObjectName(QStringLiteral("RepeatKind"));
    // The index of an item is cast straight to RepeatKind, so a new kind needs its text at the
    // matching place. The signal is connected only further down, because adding the first item
    // already changes the current index, and the handler uses controls not made yet.
    for (const char* kind : kRepeatKinds) RepeatKindBox->addItem(QString::fromLatin1(kind));
    RepeatDaysRow = new QWidget(page);
    auto* days = new QHBoxLayout(RepeatDaysRow);
    days->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 7; ++k) {
        RepeatDays[static_cast<size_t>(k)] = new QCheckBox(QString::fromLatin1(kDayNames[k]), RepeatDaysRow);
        RepeatDays[static_cast<size_t>(k)]->setObjectName(QStringLiteral("RepeatDay%1").arg(k));
        days->addWidget(RepeatDays[static_cast<size_t>(k)]);
    }
    RepeatEndBox = new QComboBox(page);
    RepeatEndBox->setObjectName(QStringLiteral("RepeatEnd"));
    for (const char* end : kRepeatEnds) RepeatEndBox->addItem(QString::fromLatin1(end));
    RepeatUntilEdit = new TMaskEdit(page);
    RepeatUntilEdit->setObjectName(QStringLiteral("RepeatUntil"));
    RepeatUntilEdit->setFixedWidth(80);
    RepeatCountBox = new QSpinBox(page);
    RepeatCountBox->setObjectName(QStringLiteral("RepeatCount"));
    // The spin box clamps whatever Ask sets to this range, so a count of 0 would show as 1.
    RepeatCountBox->setRange(1, 999);
    RepeatCountBox->setSuffix(QStringLiteral(" times"));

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
    auto* repeatLabel = new QLabel(QStringLiteral("&Repeat:"), page);
    repeatLabel->setBuddy(RepeatKindBox);
    grid->addWidget(repeatLabel, 4, 0);
    grid->addWidget(RepeatKindBox, 4, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(RepeatDaysRow, 5, 1, 1, 2, Qt::AlignLeft);
    RepeatEndLabel = new QLabel(QStringLiteral("&Ends:"), page);
    RepeatEndLabel->setBuddy(RepeatEndBox);
    auto* ends = new QHBoxLayout;
    ends->addWidget(RepeatEndBox);
    ends->addWidget(RepeatUntilEdit);
    ends->addWidget(RepeatCountBox);
    ends->addStretch(1);
    grid->addWidget(RepeatEndLabel, 6, 0);
    grid->addLayout(ends, 6, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    // Room for the long date. As the dialog takes its size from its contents, a label narrower
    // than this does not change the width while a date is typed.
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
    // The dialog follows the size its layout asks for, so it grows and shrinks as RepeatKindChange
    // shows and hides the weekday row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(MaskDate1, &TMaskEdit::Changed, this, &TAppointmentForm::MaskDate1Change);
    connect(MaskDate1, &TMaskEdit::DoubleClicked, this, &TAppointmentForm::MaskDate1DblClick);
    // Both boxes share one handler, as the visible controls depend on the kind and the end
    // together.
    connect(RepeatKindBox, &QComboBox::currentIndexChanged, this, &TAppointmentForm::RepeatKindChange);
    connect(RepeatEndBox, &QComboBox::currentIndexChanged, this, &TAppointmentForm::RepeatKindChange);
    // Only the default. Ask calls whatever is held here and takes any result but QDialog::Accepted
    // as Cancel.
    RunModal = [this] { return exec(); };
    FormCreate();
}

// Sets what depends on the regional settings, then brings the repeat controls into line with the
// first item of each box. The masks are set once, so a form that is reused keeps those of the
// settings it was made with.
void TAppointmentForm::FormCreate() {
    const RegionalSettings& regional = dates_.Regional();
    // Every date the short form writes must fit the field whole, also a four-digit year.
    MaskDate1->SetEditMask(ToQt(DateEditMask(regional)), regional);
    MaskTime->SetEditMask(TimeFieldHasDesignator(regional) ? kTimeMaskWithDesignator : kTimeMask, regional);
    MaskEdit1->SetEditMask(kWarnMask, regional);
    RepeatUntilEdit->SetEditMask(ToQt(DateEditMask(regional)), regional);
    RepeatKindChange();
}

// Runs on a change of either box and directly from FormCreate and Ask. It reads the state from the
// boxes each time, so calling it again does no harm.
void TAppointmentForm::RepeatKindChange() {
    const auto kind = static_cast<RepeatKind>(RepeatKindBox->currentIndex());
    const bool repeats = kind != RepeatKind::None;
    // The row still being hidden means that the kind has only just become weekly. Without this
    // test, changing the end of a weekly repeat would tick a day again after the user had cleared
    // them all. isHidden is used because isVisible is also false while the dialog itself is not
    // shown.
    if (kind == RepeatKind::Weekly && RepeatDaysRow->isHidden()) {
        // A weekly repeat starts out on the day of its date.
        bool any = false;
        for (QCheckBox* box : RepeatDays) any = any || box->isChecked();
        // DayOfWeek counts from Sunday as 1, the boxes from Monday as 0: Monday is (2 + 5) % 7 = 0
        // and Sunday (1 + 5) % 7 = 6. A date that does not parse ticks nothing, and neither does a
        // row with a day already ticked.
        if (auto day = dates_.Parse(FromQt(MaskDate1->Text())); day && !any)
            RepeatDays[static_cast<size_t>((DayOfWeek(*day) + 5) % 7)]->setChecked(true);
    }
    RepeatDaysRow->setVisible(kind == RepeatKind::Weekly);
    RepeatEndLabel->setEnabled(repeats);
    RepeatEndBox->setEnabled(repeats);
    // The end box keeps its choice while the kind is none; only its use is blocked, so the choice
    // is back when a repeat is chosen again.
    const auto end = static_cast<RepeatEnd>(RepeatEndBox->currentIndex());
    RepeatUntilEdit->setVisible(repeats && end == RepeatEnd::Until);
    RepeatCountBox->setVisible(repeats && end == RepeatEnd::Count);
}

// Loads the fields, runs the dialog and reads it back. The form is reused, so everything left from
// the last showing must be set anew here, apart from a description the caller leaves out.
std::optional<TAppointmentForm::Result> TAppointmentForm::Ask(Mode mode, const Fields& fields, Check check) {
    MaskDate1->SetText(fields.Date);
    MaskTime->SetText(fields.Time);
    MaskEdit1->SetText(fields.WarnBefore);
    if (fields.Description) Edit1->setText(*fields.Description);
    // setText clears the mark by itself, but a description kept from the last showing may still
    // carry the mark of an earlier edit.
    Edit1->setModified(false);
    // This copy is what Current compares with to tell whether the repeat was edited, and where it
    // takes the parts of the rule that have no control.
    shownRepeat_ = fields.Repeat;
    // A weekly repeat without days of its own is on its first day's: shown ticked.
    if (shownRepeat_.Kind == RepeatKind::Weekly && (shownRepeat_.WeekDays & 0x7F) == 0)
        if (auto day = dates_.Parse(FromQt(fields.Date))) shownRepeat_.WeekDays = 1u << (DayOfWeek(*day) - 1);
    // A changed index runs RepeatKindChange at once, which may tick a day based on boxes left from
    // the last showing. The loop below must therefore come after it: it sets all seven boxes, so
    // only the days of the rule remain.
    RepeatKindBox->setCurrentIndex(static_cast<int>(fields.Repeat.Kind));
    for (int k = 0; k < 7; ++k)
        RepeatDays[static_cast<size_t>(k)]->setChecked((shownRepeat_.WeekDays & DayBitOfBox(k)) != 0);
    RepeatEndBox->setCurrentIndex(static_cast<int>(fields.Repeat.End));
    RepeatUntilEdit->SetText(fields.RepeatUntil);
    // Ten is just a starting value for a user who then picks "After".
    RepeatCountBox->setValue(fields.Repeat.End == RepeatEnd::Count ? fields.Repeat.Count : 10);
    // Called directly because the boxes send no signal when their index stays the same.
    RepeatKindChange();
    setWindowTitle(mode == Mode::Add ? QStringLiteral("Add new appointment") : QStringLiteral("Modify appointment"));
    // The check is held only while the dialog runs, so nothing it captured is kept or called after
    // Ask returns.
    check_ = std::move(check);
    const int result = RunModal();
    check_ = {};
    if (result != QDialog::Accepted) return std::nullopt;
    return Current();
}

// Reads the fields without changing them. It runs for the check at each press of OK and once more
// in Ask after the dialog has closed, so both see the same kind of result.
TAppointmentForm::Result TAppointmentForm::Current() const {
    Result r;
    r.Date = MaskDate1->Text();
    r.Time = MaskTime->Text();
    r.WarnBefore = MaskEdit1->Text();
    r.Description = Edit1->text();
    r.Edited = AnyFieldEdited();
    r.DateLeftEmpty = MaskDate1->LeavesPlaceEmpty();
    r.TimeLeftEmpty = MaskTime->LeavesPlaceEmpty();
    r.WarnLeftEmpty = MaskEdit1->LeavesPlaceEmpty();
    const auto kind = static_cast<RepeatKind>(RepeatKindBox->currentIndex());
    // The step and the days left out (which this editor does not show) stay with the kind
    // they were made for; a new date moves the day of the month or the weekday along.
    RepeatRule rule = kind == shownRepeat_.Kind ? shownRepeat_ : RepeatRule{};
    rule.Kind = kind;
    if (MaskDate1->Modified()) rule.MonthDay = rule.Nth = rule.Weekday = 0;
    // The days are rebuilt from the boxes, so unticking one counts. For any other kind they stay
    // zero, even if boxes hidden in the row are still ticked.
    rule.WeekDays = 0;
    if (kind == RepeatKind::Weekly)
        for (int k = 0; k < 7; ++k)
            if (RepeatDays[static_cast<size_t>(k)]->isChecked()) rule.WeekDays |= DayBitOfBox(k);
    // A repeat of kind none has no end, although the disabled end box may still show one.
    rule.End = kind == RepeatKind::None ? RepeatEnd::Never : static_cast<RepeatEnd>(RepeatEndBox->currentIndex());
    rule.Count = rule.End == RepeatEnd::Count ? RepeatCountBox->value() : 0;
    if (rule.End != RepeatEnd::Until) rule.UntilDay = 0;
    // Also drops the step and the left-out days, so no repeat is the same as a default rule and
    // compares equal to one.
    if (kind == RepeatKind::None) rule = RepeatRule{};
    r.Repeat = rule;
    r.RepeatUntil = RepeatUntilEdit->Text();
    r.RepeatUntilLeftEmpty = RepeatUntilEdit->LeavesPlaceEmpty();
    // The until day is compared by its text: the caller reads it.
    RepeatRule shown = shownRepeat_;
    // Both days are cleared for the comparison alone. r.Repeat was copied above and keeps its
    // UntilDay.
    shown.UntilDay = rule.UntilDay = 0;
    // The last day counts as edited only while the repeat ends on a date; otherwise its field is
    // hidden and an earlier edit in it has no effect.
    r.Edited = r.Edited || rule != shown || (r.Repeat.End == RepeatEnd::Until && RepeatUntilEdit->Modified());
    return r;
}

// With no check set, OK accepts at once. Otherwise accept is reached only when the check returns
// Field::None, and until then exec goes on running.
void TAppointmentForm::Button1Click() {
    const Field wrong = check_ ? check_(Current()) : Field::None;
    if (wrong == Field::None) {
        accept();
        return;
    }
    // As the event dialog does: the editor stays, on the field to mend, with the rest as typed.
    TMaskEdit* field = wrong == Field::Date         ? MaskDate1
                       : wrong == Field::Time       ? MaskTime
                       : wrong == Field::RepeatUntil ? RepeatUntilEdit
                                                     : MaskEdit1;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Covers the four plain fields. The repeat is left to Current, which compares whole rules.
bool TAppointmentForm::AnyFieldEdited() const {
    return MaskDate1->Modified() || MaskTime->Modified() || MaskEdit1->Modified() ||
           Edit1->isModified();
}

// Follows each change of the date field. A date that is half typed or does not parse empties the
// label, so it never shows the day of an earlier text.
void TAppointmentForm::MaskDate1Change() {
    auto day = dates_.Parse(FromQt(MaskDate1->Text()));
    FullDate1->setText(day ? ToQt(CapitalizeFirst(FormatDateTime("dddddd", *day, dates_.Regional()))) : QString());
}

void TAppointmentForm::MaskDate1DblClick() {
    // Picker may be unset or may return null; in both cases the double click does nothing.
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
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. Placing the editor again then would undo a move by the user and take the focus
    // from the field in use.
    if (!event->spontaneous()) {
        CentreOnScreen(*this, QGuiApplication::primaryScreen());
        MaskDate1->setFocus();
    }
}

}  // namespace veldrin
