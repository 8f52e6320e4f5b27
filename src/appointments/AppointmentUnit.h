#pragma once
#include <QDialog>
#include <QString>
#include <functional>

#include "plan/DateText.h"
#include "plan/RegionalSettings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace veldrin {

class TMaskEdit;

// The appointment editor: date, time, warn time and description. Created once and reused;
// the caller fills it, shows it and reads it back. It checks nothing of its own on OK.
class TAppointmentForm : public QDialog {
    Q_OBJECT
public:
    explicit TAppointmentForm(const DateText& dates, QWidget* parent = nullptr);

    // Shows the editor modally; tests put a script here instead.
    std::function<int()> RunModal;
    // Opens the date picker on MaskDate1; until the picker exists a double click does nothing.
    std::function<void()> PickDate;

    int ShowModal();

    QTabWidget* Pages = nullptr;
    TMaskEdit* MaskDate1 = nullptr;
    QLabel* FullDate1 = nullptr;
    TMaskEdit* MaskTime = nullptr;
    TMaskEdit* MaskEdit1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Whether the user changed any of the four fields since they were last set.
    bool AnyFieldEdited() const;

public slots:
    void MaskDate1Change();
    void MaskDate1DblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    const DateText& dates_;
};

}  // namespace veldrin
