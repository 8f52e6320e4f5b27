#pragma once
// The event dialog: dates, category and description of one event.
#include <QComboBox>
#include <QDialog>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "dialogs/EventDialogFields.h"
#include "plan/CategoryTable.h"
#include "plan/EventRules.h"
#include "plan/DateText.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPalette;
class QPushButton;
class QRadioButton;

namespace veldrin {

class TDateForm;
class TMaskEdit;

// One line of the category drop-down: the background, a swatch of the category's colour at
// the right and the name, cut with "..." where it would run into the swatch.
void DrawCategoryItem(QPainter& painter, const QRect& rect, const CatagoryEntry& entry, bool selected,
                      const QPalette& palette);

class CategoryItemDelegate : public QStyledItemDelegate {
public:
    CategoryItemDelegate(const CategoryTable& table, QObject* parent) : QStyledItemDelegate(parent), table_(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CategoryTable& table_;
};

// The category drop-down, drawn by the program in its closed state too.
class TCategoryCombo : public QComboBox {
    Q_OBJECT
public:
    TCategoryCombo(const CategoryTable& table, QWidget* parent);
    // The widest a category name is shown, in pixels of the combo's font.
    int ShownNameWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CategoryTable& table_;
};

// What the event dialog reaches beyond itself: the plan's save, the plan view's redraw and
// its selection box for two dates.
struct EventDialogLinks {
    std::function<void(bool force)> SaveProjects;
    std::function<void()> DrawEverything;
    std::function<void(double start, double end)> DrawBox;
};

// The dialog where one event is created, changed or deleted. Created once and reused: the
// option buttons keep their state from one showing to the next.
class TEventProperty : public QDialog {
    Q_OBJECT
public:
    TEventProperty(AppState& state, UserPrompts& prompts, Clock& clock, TDateForm& picker,
                   QWidget* parent = nullptr);
    ~TEventProperty() override;

    EventDialogLinks Links;

    // A new event over dates of the caller's choosing, or a change of one of the row; each
    // sets its own caption, "Create new event" or "Modify event".
    enum class Mode { Create, Modify };

    // Prepare the dialog in its mode before it is shown. Create mode is refused (false)
    // once the process holds the most events editing allows, and for a row that is not there.
    bool PrepareCreate(int project, int process, double start, double end);
    bool PrepareModify(int project, int process, int event);
    // Shows the dialog modally and redraws the plan afterwards, whatever the result.
    int Open();
    // Shows it modally; tests put a script here instead.
    std::function<int()> RunModal;
    // The collision and shortening choices as last left, which a drag on the bars follows too.
    CollisionRule CollisionChoice() const;
    ShortenRule ShortenChoice() const;

    // While the dialog is shown: what its fields hold and what it is open for.
    std::optional<EventDialogFields> OpenFields() const;
    // After one of the two Prepare calls: the fields as they were kept.
    void PutFields(const EventDialogFields& fields);

public slots:
    void FormShow();
    void MaskDate1Change();
    void MaskDate2Change();
    void MaskDate1Click();
    void okbuttonClick();
    bool CreateNewEvent();
    void DeleteEventClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The description as stored, so that an unchanged one goes back byte for byte.
    std::string originalDescription_;
    void FormCreate();
    void OpenCalendarFor(QPushButton* button);
    void ShowFullDate(const TMaskEdit& field, QLabel& label);
    const DateText& Dates();
    Process* TheProcess();
    void Save();
    void SetMode(Mode mode);

    AppState& state_;
    UserPrompts& prompts_;
    Clock& clock_;
    TDateForm& picker_;
    std::unique_ptr<DateText> ownDates_;

    // The row and event the dialog works on, set by the two Prepare calls.
    int CurrentProject = 0;
    int CurrentProcess = 0;
    std::int8_t CurrentEvent = -1;
    Mode mode_ = Mode::Create;
    std::optional<int> keptCatagory_;  // from PutFields, chosen when the dialog shows

    QWidget* Page1 = nullptr;                  // the page holding every field
    QGroupBox* DatesGroup = nullptr;           // "Dates:", start and end
    TMaskEdit* MaskDate1 = nullptr;            // start date
    TMaskEdit* MaskDate2 = nullptr;            // end date
    QLabel* FullDate1 = nullptr;               // the start date written out, empty while it is not a date
    QLabel* FullDate2 = nullptr;               // the end date written out
    QPushButton* CalendarButton1 = nullptr;    // "<": the calendar for the start date
    QPushButton* CalendarButton2 = nullptr;    // "<": the calendar for the end date
    QLineEdit* Description = nullptr;
    TCategoryCombo* ComboBox1 = nullptr;       // the event's category
    QGroupBox* CollisionGroupBox = nullptr;    // what a collision with the next event does
    QRadioButton* MoveEvents = nullptr;        // push the events on the right
    QRadioButton* Donotmove = nullptr;         // refuse with a message
    QGroupBox* ShortenGroupBox = nullptr;      // what shortening an event does
    QRadioButton* ShortLeaveEvent = nullptr;   // the others stay
    QRadioButton* ShortMoveEvent = nullptr;    // the others on the right follow
    QPushButton* okbutton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* DeleteEvent = nullptr;
};

}  // namespace veldrin
