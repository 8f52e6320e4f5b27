// The small calendar that fills a date field.
#include "dialogs/ChooseDate.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/DatePickerRules.h"
#include "plan/DayNumber.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

// Shows one month of a calendar and turns the day chosen there into the text of a masked date
// field. PickDateIntoField drives it: the field's text becomes a day number, the calendar is set
// to it, the dialog runs, and after an OK the selected day is formatted back into the field. The
// calendar's selected date is the one place the choice is kept; the scroll bar and the month label
// follow or change it. The regional settings are held by reference and must outlive the dialog.
TDateForm::TDateForm(const RegionalSettings& regional, QWidget* parent)
    : QDialog(parent), regional_(regional) {
    setWindowTitle(QStringLiteral("Choose a date"));

    Pages = new QTabWidget(this);
    auto* page = new QWidget(Pages);
    Pages->addTab(page, QStringLiteral("Event date"));

    CurMonth = new QLabel(page);
    CurMonth->setObjectName(QStringLiteral("CurMonth"));
    CurMonth->setAlignment(Qt::AlignCenter);
    Calendar1 = new QCalendarWidget(page);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    // The picker shows no year: months are changed with the bar below.
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Scroll = new QScrollBar(Qt::Horizontal, page);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    // Just the direction of a change counts, not the value, so the bar starts in the middle with a
    // thousand single steps to either side.
    Scroll->setRange(-1000, 1000);
    Scroll->setValue(0);
    Scroll->setFocusPolicy(Qt::NoFocus);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(CurMonth);
    pageLayout->addWidget(Calendar1);
    pageLayout->addWidget(Scroll);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);

    connect(Scroll, &QScrollBar::valueChanged, this, &TDateForm::ScrollChange);
    // A click on a day of the next or previous month turns the page; the name follows.
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &TDateForm::ShowMonthName);
    FormCreate();
}

void TDateForm::FormCreate() {
    // Must run after the bar has its starting value, as the first ScrollChange is compared with
    // this one.
    lastScrollPosition_ = Scroll->value();
    ShowMonthName();
}

void TDateForm::SetDate(const QDate& date) {
    Calendar1->setSelectedDate(date);
    // The calendar signals only a selection that differs from the old one, so setting the same
    // date again would otherwise leave the label to chance.
    ShowMonthName();
}

QDate TDateForm::SelectedDate() const { return Calendar1->selectedDate(); }

// Steps one month for any distance: from 0 to 5 goes one month forward, from 5 to 3 one month
// back. 15 December 2023 forward gives 15 January 2024.
void TDateForm::ScrollChange(int position) {
    const bool back = ScrollMovesBack(lastScrollPosition_, position);
    const QDate current = Calendar1->selectedDate();
    const CivilDate next = StepMonth({current.year(), current.month(), current.day()}, !back);
    const QDate target(next.Year, next.Month, next.Day);
    // Past the calendar's own range the page simply stays.
    if (target.isValid() && target >= Calendar1->minimumDate() && target <= Calendar1->maximumDate())
        Calendar1->setSelectedDate(target);
    // Remembered even when the calendar did not move, because the bar did; the next direction is
    // measured from where the bar now stands.
    lastScrollPosition_ = position;
    ShowMonthName();
}

void TDateForm::ShowMonthName() {
    const QDate date = Calendar1->selectedDate();
    CurMonth->setText(date.isValid() ? ToQt(FormatDateTime("mmmm", DayNumberOf(date), regional_))
                                     : QString());
}

std::optional<double> FieldDate(const TMaskEdit& field, const DateText& dates) {
    if (!field.Complete() || field.LeavesPlaceEmpty()) return std::nullopt;
    return dates.Parse(FromQt(field.Text()));
}

// Returns false both for an invalid date and for a cancel, and in both cases the field keeps its
// text. The caller need not tell them apart, as the error has already been shown.
bool PickDateIntoField(TDateForm& picker, TMaskEdit& field, const DateText& dates,
                       UserPrompts& prompts, const QPoint& topLeft) {
    const std::string text = FromQt(field.Text());
    const std::optional<double> day = FieldDate(field, dates);
    if (!day) {
        prompts.ShowMessage(InvalidDateMessage(text), MessageIcon::Error);
        return false;
    }
    picker.SetDate(DateOf(*day));
    picker.move(topLeft);
    const int result = picker.RunModal ? picker.RunModal() : picker.exec();
    if (result != QDialog::Accepted) return false;
    field.SetText(ToQt(dates.Format(DayNumberOf(picker.SelectedDate()))));
    return true;
}

// The positions add up because the button lies in the group, the group in the page and the page in
// the dialog. With tops of 200, 40, 10 and 11 and a picker 300 high, the top is 261 - 150 + 30 =
// 141. The left edge comes 10 pixels right of the button.
QPoint EventDialogPickerPlace(const QWidget& dialog, const QWidget& button, const QWidget& group,
                              const QWidget& page, int pickerHeight) {
    const int top = dialog.y() + button.y() + group.y() + page.y() - pickerHeight / 2 + 30;
    const int left = dialog.x() + button.x() + group.x() + page.x() + button.width() + 10;
    return {left, top};
}

// Holds for a field that lies directly in the window. A window at (100, 50), a field at (30, 80)
// and the offset (70, -40) give (200, 90).
QPoint FieldPickerPlace(const QWidget& window, const QWidget& field, int dx, int dy) {
    return {field.x() + window.x() + dx, field.y() + window.y() + dy};
}

}  // namespace veldrin
