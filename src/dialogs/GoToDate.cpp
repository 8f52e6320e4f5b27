// The small dialog that asks for a date to show on the plan.
#include "dialogs/GoToDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/ChooseDate.h"
#include "dialogs/DatePickerRules.h"
#include "platform/EditMask.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

// Asks the user for one date in a modal dialog and hands it back as a day number. Ask lends its
// DateText to the form for one showing, and OkClick reads the field through it, leaving the day in
// chosen_ before it accepts. Ask then returns that day, or none if the dialog ended any other way.
TGoToDateForm::TGoToDateForm(const RegionalSettings& regional, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Go to date"));
    setObjectName(QStringLiteral("GoToDateForm"));
    auto* label = new QLabel(QStringLiteral("&Date:"), this);
    field_ = new TMaskEdit(this);
    field_->setObjectName(QStringLiteral("GoToDate"));
    // The mask is fixed here, while Ask fills the field through the DateText it is given, so both
    // must follow the same date form.
    field_->SetEditMask(ToQt(DateEditMask(regional)), regional);
    label->setBuddy(field_);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    connect(ok_, &QPushButton::clicked, this, &TGoToDateForm::OkClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

std::optional<double> TGoToDateForm::Ask(double shown, const DateText& dates) {
    dates_ = &dates;
    chosen_.reset();
    // exec() resets the result itself, but a RunModal script that returns result() would otherwise
    // see an earlier Accepted.
    setResult(QDialog::Rejected);
    field_->SetText(ToQt(dates.Format(shown)));
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
    const int result = RunModal ? RunModal() : exec();
    // The pointer is borrowed from the caller and must not outlive this call.
    dates_ = nullptr;
    if (result != QDialog::Accepted) return std::nullopt;
    return chosen_;
}

void TGoToDateForm::OkClick() {
    // Outside Ask there is nothing to read the field with, so a click does nothing.
    if (!dates_) return;
    const std::optional<double> day = FieldDate(*field_, *dates_);
    if (!day) {
        prompts_.ShowMessage(InvalidDateMessage(FromQt(field_->Text())), MessageIcon::Error);
        field_->setFocus(Qt::OtherFocusReason);
        return;
    }
    chosen_ = *day;
    accept();
}

}  // namespace veldrin
