#pragma once
// The appointment editor: date, time, warn time, description and repeat of one appointment.
#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "appointments/Recurrence.h"
#include "plan/DateText.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace veldrin {

class TDateForm;
class TMaskEdit;

// The appointment editor: date, time, warn time and description. Created once and reused;
// the caller hands it the texts to show and gets back what the user left in the fields.
// It checks nothing of its own on OK.
class TAppointmentForm : public QDialog {
    Q_OBJECT
public:
    // Sets the window title: "Add new appointment" or "Modify appointment".
    enum class Mode { Add, Modify };

    struct Fields {
        QString Date;
        QString Time;
        QString WarnBefore;
        // Nothing: the field keeps what it held from the last showing.
        std::optional<QString> Description;
        // How it repeats; the days left out and the step are kept as long as the kind is.
        RepeatRule Repeat;
        // The last day of a repeat that ends on a date, in the short date form.
        QString RepeatUntil;
    };
    struct Result {
        QString Date;
        QString Time;
        QString WarnBefore;
        QString Description;
        // Whether the user changed any of the four fields, a date from the calendar included.
        bool Edited = false;
        // A field with a place the user left empty: half typed, whatever it would read as.
        bool DateLeftEmpty = false;
        bool TimeLeftEmpty = false;
        bool WarnLeftEmpty = false;
        // The repeat as chosen; the last day of one that ends on a date is RepeatUntil,
        // which the caller reads.
        RepeatRule Repeat;
        QString RepeatUntil;
        bool RepeatUntilLeftEmpty = false;
    };
    enum class Field { None, Date, Time, WarnBefore, RepeatUntil };
    // Run on OK with what the fields hold; a field named keeps the editor open on it, with
    // everything typed kept (the check has said what is wrong).
    using Check = std::function<Field(const Result&)>;

    TAppointmentForm(const DateText& dates, UserPrompts& prompts, QWidget* parent = nullptr);

    // Fills the fields, shows the editor modally and reads them back after OK; nothing after Cancel.
    // OK closes the editor only once check passes.
    std::optional<Result> Ask(Mode mode, const Fields& fields, Check check = {});

    // Shows the editor modally; tests put a script here instead.
    std::function<int()> RunModal;
    // The program's date picker, made when first asked for; until it is given a double
    // click on the date does nothing.
    std::function<TDateForm*()> Picker;

public slots:
    void MaskDate1Change();
    void MaskDate1DblClick();
    void Button1Click();
    // Shows the controls the chosen repeat and end need, and only those.
    void RepeatKindChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    bool AnyFieldEdited() const;
    Result Current() const;

    const DateText& dates_;
    UserPrompts& prompts_;
    Check check_;  // while Ask runs
    RepeatRule shownRepeat_;  // as Ask was given it

    QTabWidget* Pages = nullptr;       // the one "Properties" page
    TMaskEdit* MaskDate1 = nullptr;    // the date; a double click opens the calendar
    QLabel* FullDate1 = nullptr;       // the date written out in the long form
    TMaskEdit* MaskTime = nullptr;     // the time of day
    TMaskEdit* MaskEdit1 = nullptr;    // how long before the time the reminder comes
    QLineEdit* Edit1 = nullptr;        // the description
    QComboBox* RepeatKindBox = nullptr;  // "Repeat:" none, daily, ... yearly
    QWidget* RepeatDaysRow = nullptr;    // the days of a weekly repeat
    std::array<QCheckBox*, 7> RepeatDays{};  // Monday to Sunday
    QLabel* RepeatEndLabel = nullptr;
    QComboBox* RepeatEndBox = nullptr;   // "Ends:" never, on a date, after a number of times
    TMaskEdit* RepeatUntilEdit = nullptr;  // the last day
    QSpinBox* RepeatCountBox = nullptr;  // how many times in all
    QPushButton* Button1 = nullptr;    // OK
    QPushButton* Button2 = nullptr;    // Cancel
};

}  // namespace veldrin
