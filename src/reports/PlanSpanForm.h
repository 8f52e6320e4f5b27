#pragma once
// The dialog that asks which days of the plan to print.
#include <QDialog>

#include "planview/ViewState.h"

class QDateEdit;
class QLabel;
class QRadioButton;

namespace veldrin {

// Asks which days a print of the plan covers: the days the Projects page shows, or a span
// of the user's choosing, up to a year.
class TPlanSpanForm : public QDialog {
    Q_OBJECT
public:
    explicit TPlanSpanForm(const ViewState& view, QWidget* parent = nullptr);

    // The view to print: the page's own, with the chosen days.
    ViewState Chosen() const;

    QRadioButton* DaysInView = nullptr;
    QRadioButton* ChosenDays = nullptr;
    QDateEdit* FromDate = nullptr;
    QDateEdit* ToDate = nullptr;
    QLabel* Length = nullptr;

private:
    void ShowLength();
    ViewState view_;
};

// The most days a print covers.
inline constexpr int kMostPrintedDays = 366;

}  // namespace veldrin
