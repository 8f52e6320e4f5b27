#pragma once
// The small dialog that asks for a date to show on the plan.
#include <QDialog>
#include <functional>
#include <optional>

#include "plan/DateText.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

class QPushButton;

namespace veldrin {

class TMaskEdit;

// "Go to date": one masked date field in the short date form, as every date the program
// takes is typed. Created once and reused.
class TGoToDateForm : public QDialog {
    Q_OBJECT
public:
    TGoToDateForm(const RegionalSettings& regional, UserPrompts& prompts, QWidget* parent = nullptr);

    // Asks for a date, the field starting at shown; the date typed, or none on Cancel.
    std::optional<double> Ask(double shown, const DateText& dates);
    // Shows the dialog modally; tests put a script here instead.
    std::function<int()> RunModal;

    TMaskEdit* DateField() const { return field_; }
    QPushButton* OkButton() const { return ok_; }

public slots:
    // OK: a text that is not a date keeps the dialog open with the invalid-date error.
    void OkClick();

private:
    UserPrompts& prompts_;
    const DateText* dates_ = nullptr;
    std::optional<double> chosen_;
    TMaskEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace veldrin
