// The dialog that asks what a CSV export of the usage list takes.
#include "reports/CsvExportForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/QtConvert.h"
#include "platform/QtRegional.h"

namespace veldrin {

// Builds the dialog for a CSV export and reads the answers straight from its widgets, which hold
// the only copy of them. The group with the record choices exists only when askRows is true;
// otherwise its pointers stay null. Choice, SetPeriod and SetSelectionAvailable allow for that,
// while Period needs the group to be there.
TExportCsvForm::TExportCsvForm(bool askRows, QWidget* parent) : QDialog(parent) {
    setWindowTitle(askRows ? QStringLiteral("Export usage list") : QStringLiteral("Export totals"));
    auto* layout = new QVBoxLayout(this);
    if (askRows) {
        auto* rows = new QGroupBox(QStringLiteral("Records"), this);
        // The three buttons share a parent, so Qt unchecks the others when one is checked.
        AllRows = new QRadioButton(QStringLiteral("&All rows"), rows);
        SelectedRows = new QRadioButton(QStringLiteral("&Selected rows"), rows);
        PeriodRows = new QRadioButton(QStringLiteral("&Period from"), rows);
        FromDate = new QDateEdit(rows);
        ToDate = new QDateEdit(rows);
        for (QDateEdit* e : {FromDate, ToDate}) {
            e->setCalendarPopup(true);
            e->setDisplayFormat(PickerDateFormat(TimeLocale()));
            // All rows is checked at first, so the dates start disabled, until the toggled handler
            // below enables them.
            e->setEnabled(false);
        }
        AllRows->setChecked(true);
        auto* toLabel = new QLabel(QStringLiteral("&to"), rows);
        toLabel->setBuddy(ToDate);
        auto* periodLine = new QHBoxLayout;
        periodLine->addWidget(PeriodRows);
        periodLine->addWidget(FromDate);
        periodLine->addWidget(toLabel);
        periodLine->addWidget(ToDate);
        auto* box = new QVBoxLayout(rows);
        box->addWidget(AllRows);
        box->addWidget(SelectedRows);
        box->addLayout(periodLine);
        layout->addWidget(rows);
        // toggled comes for both directions, so leaving the period choice disables the dates
        // again.
        connect(PeriodRows, &QRadioButton::toggled, this, [this](bool on) {
            FromDate->setEnabled(on);
            ToDate->setEnabled(on);
        });
    }
    SeparatorBox = new QComboBox(this);
    // The order counts: Separator and the preselection below take index 1 for the semicolon.
    SeparatorBox->addItem(QStringLiteral("Comma (,)"));
    SeparatorBox->addItem(QStringLiteral("Semicolon (;), for a decimal comma"));
    // Where the system writes a decimal comma, its spreadsheet reads only "1,50" as a number.
    if (DecimalMarkOf(NumberLocale()) == ',') SeparatorBox->setCurrentIndex(1);
    ByteOrderMark = new QCheckBox(QStringLiteral("Begin with a UTF-8 &byte-order mark (for spreadsheets)"), this);
    ByteOrderMark->setChecked(true);
    ByteOrderMark->setToolTip(QStringLiteral("Without it, a spreadsheet may read accented letters as other characters."));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sepa&rator:"), SeparatorBox);
    form->addRow(ByteOrderMark);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the text changes; the button keeps its accept role and still ends in accept().
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export..."));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TExportCsvForm::Rows TExportCsvForm::Choice() const {
    if (SelectedRows && SelectedRows->isChecked()) return Rows::Selected;
    if (PeriodRows && PeriodRows->isChecked()) return Rows::Period;
    return Rows::All;
}

UsagePeriod TExportCsvForm::Period() const {
    double from = DayNumberOf(FromDate->date()), to = DayNumberOf(ToDate->date());
    // Dates picked the wrong way round are swapped: 12 March to 3 March gives 3 to 12 March.
    if (to < from) std::swap(from, to);
    return {from, to};
}

CsvSeparator TExportCsvForm::Separator() const {
    return SeparatorBox->currentIndex() == 1 ? CsvSeparator::Semicolon : CsvSeparator::Comma;
}

CsvForm TExportCsvForm::Form() const { return CsvForm(Separator(), ByteOrderMark->isChecked()); }

void TExportCsvForm::SetPeriod(const UsagePeriod& period) {
    // ToDate is made together with FromDate, so one test covers both.
    if (!FromDate) return;
    FromDate->setDate(DateOf(period.From));
    ToDate->setDate(DateOf(period.To));
}

void TExportCsvForm::SetSelectionAvailable(bool any) {
    if (!SelectedRows) return;
    SelectedRows->setEnabled(any);
    // Disabling a checked button leaves it checked, and Choice would go on answering Selected. A
    // later call with true enables the button but does not check it again.
    if (!any && SelectedRows->isChecked()) AllRows->setChecked(true);
}

}  // namespace veldrin
