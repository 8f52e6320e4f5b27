// The dialog that asks which days of the plan to print.
#include "reports/PlanSpanForm.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/QtConvert.h"
#include "platform/QtRegional.h"

namespace veldrin {

TPlanSpanForm::TPlanSpanForm(const ViewState& view, QWidget* parent) : QDialog(parent), view_(view) {
    setWindowTitle(QStringLiteral("Print plan"));
    const QDate first = DateOf(std::floor(view.FirstDate));
    // The last day counts too, so a view of 7 days ends 6 days after its first. A ViewDays of zero
    // or less is taken as 1, so that the span never ends before it starts.
    const QDate last = first.addDays(std::max(1, view.ViewDays) - 1);
    const QString shortForm = PickerDateFormat(TimeLocale());
    DaysInView = new QRadioButton(
        QStringLiteral("The days in &view: %1 to %2").arg(first.toString(shortForm), last.toString(shortForm)), this);
    ChosenDays = new QRadioButton(QStringLiteral("&From"), this);
    FromDate = new QDateEdit(first, this);
    ToDate = new QDateEdit(last, this);
    for (QDateEdit* e : {FromDate, ToDate}) {
        e->setCalendarPopup(true);
        // The user's own date form, as everywhere else on the screen.
        e->setDisplayFormat(shortForm);
        e->setEnabled(false);
    }
    auto* toLabel = new QLabel(QStringLiteral("&to"), this);
    toLabel->setBuddy(ToDate);
    Length = new QLabel(this);
    DaysInView->setChecked(true);
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive. Choosing either
    // one toggles ChosenDays, and this single connection serves both directions.
    connect(ChosenDays, &QRadioButton::toggled, this, [this](bool on) {
        FromDate->setEnabled(on);
        ToDate->setEnabled(on);
        ShowLength();
    });
    connect(FromDate, &QDateEdit::dateChanged, this, &TPlanSpanForm::ShowLength);
    connect(ToDate, &QDateEdit::dateChanged, this, &TPlanSpanForm::ShowLength);

    auto* span = new QHBoxLayout;
    span->addWidget(ChosenDays);
    span->addWidget(FromDate);
    span->addWidget(toLabel);
    span->addWidget(ToDate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Print..."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DaysInView);
    layout->addLayout(span);
    layout->addWidget(Length);
    layout->addWidget(buttons);
    ShowLength();
}

// Starts from a copy of the whole view, so everything but the days stays as the page has it. With
// the first option the copy goes back untouched.
ViewState TPlanSpanForm::Chosen() const {
    ViewState out = view_;
    if (!ChosenDays->isChecked()) return out;
    double from = DayNumberOf(FromDate->date()), to = DayNumberOf(ToDate->date());
    // The pickers do not hold each other in order. From the 10th to the 8th is read as the 8th to
    // the 10th, 3 days.
    if (to < from) std::swap(from, to);
    out.FirstDate = from;
    // Both ends are printed, hence the 1. A span of 400 days keeps its first day and is cut to
    // 366.
    out.ViewDays = static_cast<int>(std::min<double>(to - from + 1, kMostPrintedDays));
    return out;
}

void TPlanSpanForm::ShowLength() {
    const int days = Chosen().ViewDays;
    QString text = days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
    // Measured from the pickers, because Chosen() has already cut the length. The distance is
    // negative when the dates are reversed. 366 days pass without the note, 367 bring it.
    if (ChosenDays->isChecked() && std::abs(FromDate->date().daysTo(ToDate->date())) + 1 > kMostPrintedDays)
        text += QStringLiteral(": a print covers a year at most");
    Length->setText(text);
}

}  // namespace veldrin
