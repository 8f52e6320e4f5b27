#pragma once
// The Projects page from the keyboard: the tab order and the day cursor on a bar.
#include <QObject>
#include <array>

#include "planview/ViewState.h"
#include "state/AppState.h"

class QWidget;

namespace veldrin {

class ProjectsPage;

// The Projects page from the keyboard. Tab runs through each row's name box, its enter/leave
// button and its bar, then the buttons below. On a bar a day cursor moves with the arrow
// keys (the plan scrolls along at either end, and Up and Down go to the next row), and the
// hint and the status bar follow it as they follow the pointer. Enter or Space on a day acts
// as a click there, Alt+Right enters the row's project and Alt+Left leaves it. Inside a
// project Ctrl+Left and Ctrl+Right move the event under the cursor a day, and with Shift
// they move its last day, as dragging it with the mouse does; Insert or N there creates an
// event of that one day on the row's process.
class PlanKeyboard : public QObject {
    Q_OBJECT
public:
    PlanKeyboard(ProjectsPage& page, AppState& state);

    // After each redraw: the rows that show something are in the tab order, and of the
    // empty name boxes only the first, where a new name goes.
    void Refresh();
    // The day of the view (0-based) the cursor stands on.
    int CursorDay() const { return cursorDay_; }
    // The cursor onto a day of the view, on the bar that has the focus, or else on the first
    // bar that shows something, which takes the focus.
    void PutCursorOn(int day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int BarRow(QObject* watched) const;
    int EditRow(QObject* watched) const;
    bool BarKey(int row, int key, Qt::KeyboardModifiers modifiers);
    bool EnterOrLeave(int row, int key, Qt::KeyboardModifiers modifiers);
    // Ctrl+Left/Right moves the event under the cursor a day, Ctrl+Shift+Left/Right its end.
    bool NudgeKey(int row, int key, Qt::KeyboardModifiers modifiers);
    void MoveCursor(int row, int day);
    void PointAtCursor(int row);
    void PlaceMark(int row);

    ProjectsPage& page_;
    AppState& state_;
    int cursorDay_ = 0;
    std::array<QWidget*, kRowCount> marks_{};
};

}  // namespace veldrin
