#pragma once
// The small calendar that fills a date field.
#include <QDate>
#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>

#include "plan/DateText.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

class QCalendarWidget;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace veldrin {

class TMaskEdit;

// The small calendar that fills a date field. Created once and reused: the calendar and the
// scroll bar keep their state between showings. It knows nothing of its callers.
class TDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TDateForm(const RegionalSettings& regional, QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    QDate SelectedDate() const;

    // Shows the picker modally; tests put a script here instead.
    std::function<int()> RunModal;

public slots:
    void ScrollChange(int position);

private:
    void FormCreate();
    void ShowMonthName();

    const RegionalSettings& regional_;
    // Where the scroll bar was after its last change: the next change steps back or forward from it.
    int lastScrollPosition_ = 0;

    QLabel* CurMonth = nullptr;             // the shown month's name above the calendar
    QCalendarWidget* Calendar1 = nullptr;   // the month, without its own navigation bar
    QScrollBar* Scroll = nullptr;           // one month back or forward per change
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTabWidget* Pages = nullptr;            // the one "Event date" page
};

// The date a masked field holds: none while a required position is empty (a year "2_" is
// not 2002) or when its text does not convert.
std::optional<double> FieldDate(const TMaskEdit& field, const DateText& dates);

// The steps every opener shares: the field's date (or the invalid-date error, and no
// picker), the calendar set to it, the picker placed with its top-left corner at topLeft
// and shown; on OK the chosen date goes back into the field in the short date form.
// True when a date was put into the field.
bool PickDateIntoField(TDateForm& picker, TMaskEdit& field, const DateText& dates,
                       UserPrompts& prompts, const QPoint& topLeft);

// Where the openers put the picker. Window positions are on the screen, the field's and the
// button's within their direct parent, as the formulas take them.
QPoint EventDialogPickerPlace(const QWidget& dialog, const QWidget& button, const QWidget& group,
                              const QWidget& page, int pickerHeight);
// Top = field top + window top + dy, left = field left + window left + dx.
QPoint FieldPickerPlace(const QWidget& window, const QWidget& field, int dx, int dy);
// The offsets of the double-click openers.
inline constexpr QPoint kAppointmentEditorPickerOffset{70, -40};
inline constexpr QPoint kMoveDialogPickerOffset{70, -40};
inline constexpr QPoint kMainWindowPickerOffset{80, 20};

}  // namespace veldrin
