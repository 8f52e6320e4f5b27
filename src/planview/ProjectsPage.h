#pragma once
// The "Projects" page: name boxes, bars, enter/leave buttons, scroll bars and its buttons.
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "planview/EventDrag.h"
#include "planview/RowEditing.h"
#include "planview/ViewGeometry.h"
#include "planview/ViewState.h"
#include "state/AppState.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace veldrin {

class Canvas;
class PaintBox;
class PlanKeyboard;
class TDeleteForm;
class TEventProperty;
class TGoToDateForm;
class TMoveProjectOrProcess;

// The "Projects" page: eight rows of name box, bar and enter/leave button under the date
// line, the two scroll bars and the button row. It draws the plan and the view state the
// main window owns; the rules live in the core.
class ProjectsPage : public QWidget {
    Q_OBJECT
public:
    ProjectsPage(AppState& state, Clock& clock, UserPrompts& prompts, QWidget* parent = nullptr);

    // The dialogs the page opens; the main window makes them once and keeps them.
    void SetDialogs(TDeleteForm* names, TEventProperty* event, TMoveProjectOrProcess* move);
    // The plan's save (force false writes only with Auto save on); the main window's.
    std::function<void(bool force)> SaveProjects;
    // Shows the name list dialog modally; tests put a script here instead.
    std::function<int(TDeleteForm&)> RunNameList;

    // Every row button shows the "enter" picture, as at start-up.
    void SetRowButtonPictures();
    EditMode Mode() const { return editMode_; }
    QFrame* Yellow() const { return yellow_; }
    QLabel* YellowLabel() const { return yellowLabel_; }

    // The whole view: date line, bars and name boxes.
    void DrawEverything();
    void DrawTimeLine();
    // The white box over a row's bar until the next full redraw.
    void DrawBox(int row, double start, double end);
    void SetScrollBarValues();

    // Ends the name edit under way, storing the name on the item it was typed for; every
    // action that changes what the rows show, or reloads the plan, calls this first.
    void EndNameEdit();
    // A name box holds typing that has not been stored yet.
    bool NameEditPending() const;
    // Puts the name being typed into a copy of the plan, on the item it is typed for, as
    // leaving the box would; the plan itself and the box stay as they are.
    void PutPendingName(Plan& plan) const;
    // Around a reload of the plan: remembers the project shown (and ends the edit), and
    // afterwards stays in it where it still stands at its place under its name, or goes
    // back to the overview with the caption, status and buttons to match.
    void BeforeReload();
    void AfterReload();

    // What the bars are painted on a repaint, as an image (for checks and pictures).
    QImage RenderBar(int row);
    QImage RenderDateLine();

    QLineEdit* RowEdit(int row) const { return edits_.at(static_cast<size_t>(row)); }
    PaintBox* ProjectBar(int row) const { return bars_.at(static_cast<size_t>(row)); }
    QFrame* RowPanel(int row) const { return panels_.at(static_cast<size_t>(row)); }
    QToolButton* RowButton(int row) const { return buttons_.at(static_cast<size_t>(row)); }
    PaintBox* DateLine() const { return dateLine_; }
    QScrollBar* ScrollBar1() const { return scrollBar1_; }
    QScrollBar* ScrollBar2() const { return scrollBar2_; }
    QPushButton* AddProject() const { return add_; }
    QPushButton* ModifyProject() const { return modify_; }
    QPushButton* DeleteProject() const { return delete_; }
    QPushButton* MoveProject() const { return move_; }
    QPushButton* ScaleViewDown() const { return scaleDown_; }
    QPushButton* ScaleViewUp() const { return scaleUp_; }
    QPushButton* TodayJump() const { return today_; }
    QFrame* Panel9() const { return panel9_; }
    PlanKeyboard* Keyboard() const { return keyboard_; }

    // The event under the keyboard's day cursor moved by days (its end only, with end):
    // the same change a drag makes. False when no event is there or the rules refused it.
    bool NudgeEvent(int row, bool end, int days);
    // Opens "Create new event" on the process of the row over one day (start and end that
    // day), as the keyboard's Insert asks. False where no event can be made: outside a
    // project, on an empty row, or once the process holds the most events editing allows.
    bool CreateEventOnDay(int row, double day);
    // The first control of the page takes the focus: the first bar when the plan shows a
    // row, else the first name box, where the first name goes.
    void FocusFirstRow();
    // View > Go to date... (Ctrl+G): asks for a date and shows the plan from three days before it, the keyboard's
    // day cursor on it, as "Today" does for today.
    void GoToDateClick();
    // The dialog GoToDateClick asks with, made at its first use.
    TGoToDateForm& GoToDateForm();
    // A drag is under way (held and moved, not yet released or put back).
    bool Dragging() const { return drag_ && drag_->Moved && !drag_->Cancelled; }

public slots:
    void Edit1Enter(int row);
    void Edit1Exit(int row);
    void AddProjectClick();
    void DeleteprojectClick(bool modify);
    void BitBtn1Click(int row);
    void MoveClick();
    void ProjectBar1MouseMove(int row, int x);
    void ProjectBar3MouseUp(int row, Qt::MouseButton button);
    // A left press on an event of the single-project view takes hold of it: moving to
    // another day drags it (its middle moves it, its first or last day moves that end),
    // the release applies the change, Esc puts it back. A release on the day pressed is a
    // click as before.
    void ProjectBar1MouseDown(int row, Qt::MouseButton button);
    void YellowLabelMouseMove();
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void TodayJumpClick();
    void ScaleViewDownClick();
    void ScaleViewUpClick();

signals:
    // Panel 0 to 2 of the main window's status bar, and its caption.
    void StatusTextChanged(int panel, const QString& text);
    void CaptionChanged(const QString& caption);
    // The user typed in a name box.
    void NameTyped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRows();
    void BuildButtonRow();
    void LayOut();
    void ProjectBar1Paint(int row, Canvas& canvas);
    void PaintDateLine(Canvas& canvas);
    int PageControlHeight() const;
    double Today() const;
    void Save();
    void ShowViewStatus();
    void AfterAppend();
    void EnterProjectOfRow(int row);
    void LeaveProjectView();
    void ShowHint(int row, int k, int pitch, const std::string& text);
    void OpenEventDialog(int row);
    void PlaceEventDialog(int row);
    // The box being entered keeps the focus through a redraw that was not asked from it,
    // and from then on names what its row shows.
    void PointBoxAtItsRow(int row);
    int RowOf(QObject* watched) const;

    AppState& state_;
    Clock& clock_;
    UserPrompts& prompts_;
    TDeleteForm* names_ = nullptr;
    TEventProperty* event_ = nullptr;
    TMoveProjectOrProcess* moveDialog_ = nullptr;
    EditMode editMode_ = EditMode::Idle;
    int editingRow_ = -1;  // the name box being typed into, -1 for none
    NameTarget nameTarget_;
    struct ShownProject {
        int Project = -1;
        std::string Name;
    };
    std::optional<ShownProject> beforeReload_;
    QFrame* yellow_ = nullptr;
    QLabel* yellowLabel_ = nullptr;
    std::string lastHintText_;
    int lastHintLeft_ = 0;
    int lastHintTop_ = 0;
    std::array<QLineEdit*, kRowCount> edits_{};
    std::array<QFrame*, kRowCount> panels_{};
    std::array<PaintBox*, kRowCount> bars_{};
    std::array<QToolButton*, kRowCount> buttons_{};
    PaintBox* dateLine_ = nullptr;
    QScrollBar* scrollBar1_ = nullptr;
    QScrollBar* scrollBar2_ = nullptr;
    QFrame* panel9_ = nullptr;
    QGroupBox* management_ = nullptr;
    QGroupBox* scaleView_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* modify_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* move_ = nullptr;
    QPushButton* scaleDown_ = nullptr;
    QPushButton* scaleUp_ = nullptr;
    QPushButton* today_ = nullptr;

    struct Box {
        int Row;
        double Start, End;
    };
    std::optional<Box> box_;
    PlanKeyboard* keyboard_ = nullptr;
    TGoToDateForm* goToDate_ = nullptr;

    struct Drag {
        int Row = -1;
        int Project = -1;
        int Process = -1;
        int Index = -1;
        Event Held;
        DragGrip Grip = DragGrip::Move;
        double From = 0;
        double To = 0;
        bool Moved = false;      // it has left the day pressed at least once
        bool Cancelled = false;  // Esc: the button is still down, its release does nothing
    };
    std::optional<Drag> drag_;
    QObject* escapeWatch_ = nullptr;
    // The event of the row the pointer or the day cursor was last on, ready to be dragged.
    std::optional<Drag> HoldEvent(int row) const;
    void DragTo(int row, int x);
    void CancelDrag();
    void EndDrag();
    bool ApplyDrag(const Drag& drag, DaySpan span);
    void ShowGripPointer(int row, int event, double day);
};

// "Scale smallest" to "Scale 100%": the window at a fraction of the screen, centred.
void ScaleWindowFixed(QWidget* window, double factor);

}  // namespace veldrin
