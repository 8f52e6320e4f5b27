#pragma once
// The event dialog: dates, category and description of one event.
#include <QComboBox>
#include <QDialog>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <memory>

#include "categories/CategoryTable.h"
#include "dialogs/EventRules.h"
#include "plan/DateText.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "shell/AppState.h"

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

    // Set by the caller before each showing.
    int CurrentProject = 0;
    int CurrentProcess = 0;
    std::int8_t CurrentEvent = -1;
    bool NewEventMode = true;

    // What the plan view does before showing the dialog. Create mode is refused (false)
    // once the process holds the most events editing allows, and for a row that is not there.
    bool PrepareCreate(int project, int process, double start, double end);
    bool PrepareModify(int project, int process, int event);
    // Shows the dialog modally and redraws the plan afterwards, whatever the result.
    int Open();
    // Shows it modally; tests put a script here instead.
    std::function<int()> RunModal;

    QWidget* Page1 = nullptr;
    QGroupBox* DatesGroup = nullptr;
    TMaskEdit* MaskDate1 = nullptr;
    TMaskEdit* MaskDate2 = nullptr;
    QLabel* FullDate1 = nullptr;
    QLabel* FullDate2 = nullptr;
    QPushButton* CalendarButton1 = nullptr;
    QPushButton* CalendarButton2 = nullptr;
    QLineEdit* Description = nullptr;
    TCategoryCombo* ComboBox1 = nullptr;
    QGroupBox* CollisionGroupBox = nullptr;
    QRadioButton* MoveEvents = nullptr;
    QRadioButton* Donotmove = nullptr;
    QGroupBox* ShortenGroupBox = nullptr;
    QRadioButton* ShortLeaveEvent = nullptr;
    QRadioButton* ShortMoveEvent = nullptr;
    QPushButton* okbutton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* DeleteEvent = nullptr;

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

    AppState& state_;
    UserPrompts& prompts_;
    Clock& clock_;
    TDateForm& picker_;
    std::unique_ptr<DateText> ownDates_;
};

}  // namespace veldrin
