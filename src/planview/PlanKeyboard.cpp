// The Projects page from the keyboard: the tab order and the day cursor on a bar.
#include "planview/PlanKeyboard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "planview/BarDrawing.h"
#include "planview/PaintBox.h"
#include "planview/ViewGeometry.h"
#include "planview/ProjectsPage.h"
#include "platform/QtConvert.h"

namespace veldrin {

PlanKeyboard::PlanKeyboard(ProjectsPage& page, AppState& state) : QObject(&page), page_(page), state_(state) {
    for (int r = 0; r < kRowCount; ++r) {
        PaintBox* bar = page_.ProjectBar(r);
        bar->installEventFilter(this);
        page_.RowEdit(r)->installEventFilter(this);
        page_.RowButton(r)->installEventFilter(this);
        page_.RowButton(r)->setFocusPolicy(Qt::StrongFocus);
        // The cursor: a frame round the day's cell, drawn over the bar and letting the
        // pointer through to it.
        auto* mark = new QFrame(bar);
        mark->setObjectName(QStringLiteral("DayCursor"));
        mark->setFrameStyle(QFrame::Box | QFrame::Plain);
        mark->setLineWidth(2);
        QPalette colours = mark->palette();
        colours.setColor(QPalette::WindowText, colours.color(QPalette::Highlight));
        mark->setPalette(colours);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        marks_[static_cast<size_t>(r)] = mark;
    }
    // Row by row, then the buttons under the plan. The order holds only between widgets
    // that take the focus at the time; Refresh then leaves out what shows nothing.
    for (int r = 0; r < kRowCount; ++r) {
        page_.RowEdit(r)->setFocusPolicy(Qt::StrongFocus);
        page_.ProjectBar(r)->setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* previous = nullptr;
    for (int r = 0; r < kRowCount; ++r) {
        for (QWidget* w : {static_cast<QWidget*>(page_.RowEdit(r)), static_cast<QWidget*>(page_.RowButton(r)),
                           static_cast<QWidget*>(page_.ProjectBar(r))}) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    QWidget::setTabOrder(previous, page_.AddProject());
    Refresh();
}

int PlanKeyboard::BarRow(QObject* watched) const {
    for (int r = 0; r < kRowCount; ++r)
        if (page_.ProjectBar(r) == watched) return r;
    return -1;
}

int PlanKeyboard::EditRow(QObject* watched) const {
    for (int r = 0; r < kRowCount; ++r)
        if (page_.RowEdit(r) == watched || page_.RowButton(r) == watched) return r;
    return -1;
}

void PlanKeyboard::Refresh() {
    bool emptyOffered = false;
    for (int r = 0; r < kRowCount; ++r) {
        const bool shown = !page_.RowEdit(r)->text().isEmpty();
        // Tabbing onto an empty box under an empty row would only bring up the message
        // that empty slots cannot exist; such boxes are still there for a click.
        const bool offered = shown || !emptyOffered;
        if (!shown) emptyOffered = true;
        page_.RowEdit(r)->setFocusPolicy(offered ? Qt::StrongFocus : Qt::ClickFocus);
        page_.ProjectBar(r)->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        // The button of an empty row enters nothing; inside a project the first one leaves it.
        const bool button = shown || (r == 0 && state_.View.SingleProjectView);
        page_.RowButton(r)->setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
        if (page_.ProjectBar(r)->hasFocus()) PlaceMark(r);
    }
}

void PlanKeyboard::PutCursorOn(int day) {
    cursorDay_ = std::clamp(day, 0, std::max(0, state_.View.ViewDays - 1));
    for (int r = 0; r < kRowCount; ++r)
        if (page_.ProjectBar(r)->hasFocus()) {
            MoveCursor(r, cursorDay_);
            return;
        }
    for (int r = 0; r < kRowCount; ++r)
        if (page_.ProjectBar(r)->focusPolicy() != Qt::NoFocus) {
            // Taking the focus places the cursor on the day set above.
            page_.ProjectBar(r)->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void PlanKeyboard::PlaceMark(int row) {
    PaintBox* bar = page_.ProjectBar(row);
    const int pitch = DayPitch(bar->width(), state_.View.ViewDays);
    QWidget* mark = marks_[static_cast<size_t>(row)];
    mark->setGeometry(std::max(CellLeft(cursorDay_, pitch), 0), 0, pitch + 1, bar->height());
    mark->show();
    mark->raise();
}

void PlanKeyboard::PointAtCursor(int row) {
    // Through the pointer's own path: the status bar's date, the hint and the selection
    // the event dialog works on follow as they would under the mouse.
    const int pitch = DayPitch(page_.ProjectBar(row)->width(), state_.View.ViewDays);
    page_.ProjectBar1MouseMove(row, CellLeft(cursorDay_, pitch) + pitch / 2 + 1);
}

void PlanKeyboard::MoveCursor(int row, int day) {
    PaintBox* bar = page_.ProjectBar(row);
    const int pitch = DayPitch(bar->width(), state_.View.ViewDays);
    // The last cell that shows at least in part: the rest run past the bar's edge.
    const int last = std::max(0, std::min(state_.View.ViewDays - 1, DayAtColumn(bar->width() - 1, pitch, state_.View.ViewDays)));
    QScrollBar* time = page_.ScrollBar2();
    if (day < 0 || day > last) {
        // Past either end the plan moves under a cursor that stays at that end.
        const int before = time->value();
        time->setValue(before + (day < 0 ? day : day - last));
        day = std::clamp(day, 0, last);
        if (time->value() == before) day = std::clamp(cursorDay_, 0, last);
    }
    cursorDay_ = std::clamp(day, 0, last);
    PlaceMark(row);
    PointAtCursor(row);
}

bool PlanKeyboard::EnterOrLeave(int row, int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::AltModifier || (key != Qt::Key_Right && key != Qt::Key_Left)) return false;
    const bool enter = key == Qt::Key_Right;
    if (enter == state_.View.SingleProjectView) return true;  // already in, or already out
    if (enter && page_.RowEdit(row)->text().isEmpty()) return true;
    page_.BitBtn1Click(row);
    return true;
}

bool PlanKeyboard::NudgeKey(int row, int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    const bool end = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!end && modifiers != Qt::ControlModifier) return false;
    const int days = key == Qt::Key_Right ? 1 : -1;
    PointAtCursor(row);
    if (!page_.NudgeEvent(row, end, days)) return true;
    // The cursor goes along with what moved, so the next chord moves the same event again.
    if (end) {
        const ViewState& view = state_.View;
        const Event& e = state_.ThePlan->Projects[static_cast<size_t>(view.CurrentProject)]
                             .Processes[static_cast<size_t>(view.CurrentProcess)]
                             .Events[static_cast<size_t>(view.CurrentEvent)];
        MoveCursor(row, static_cast<int>(e.EndDate - view.FirstDate));
    } else {
        MoveCursor(row, cursorDay_ + days);
    }
    return true;
}

bool PlanKeyboard::BarKey(int row, int key, Qt::KeyboardModifiers modifiers) {
    if (EnterOrLeave(row, key, modifiers)) return true;
    if (NudgeKey(row, key, modifiers)) return true;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    QScrollBar* rows = page_.ScrollBar1();
    switch (key) {
        case Qt::Key_Left: MoveCursor(row, cursorDay_ - 1); return true;
        case Qt::Key_Right: MoveCursor(row, cursorDay_ + 1); return true;
        case Qt::Key_Home: MoveCursor(row, 0); return true;
        case Qt::Key_End: MoveCursor(row, state_.View.ViewDays - 1); return true;
        case Qt::Key_PageUp: MoveCursor(row, cursorDay_ - state_.View.ViewDays); return true;
        case Qt::Key_PageDown: MoveCursor(row, cursorDay_ + state_.View.ViewDays); return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = key == Qt::Key_Up ? -1 : 1;
            const int next = row + step;
            if (next >= 0 && next < kRowCount) {
                if (page_.ProjectBar(next)->focusPolicy() != Qt::NoFocus)
                    page_.ProjectBar(next)->setFocus(Qt::OtherFocusReason);
            } else {
                rows->setValue(rows->value() + step);
                PointAtCursor(row);
            }
            return true;
        }
        case Qt::Key_Insert:
        case Qt::Key_N:
            if (modifiers & Qt::ShiftModifier) return false;
            // Outside a project a row is a project, not a process an event could go on.
            if (!state_.View.SingleProjectView) return true;
            page_.CreateEventOnDay(row, state_.View.FirstDate + cursorDay_);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            PointAtCursor(row);
            page_.ProjectBar3MouseUp(row, Qt::LeftButton);
            return true;
        default: return false;
    }
}

bool PlanKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const int bar = BarRow(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (bar >= 0) return BarKey(bar, key->key(), key->modifiers());
            if (const int row = EditRow(watched); row >= 0)
                return EnterOrLeave(row, key->key(), key->modifiers());
            break;
        }
        case QEvent::FocusIn:
            if (bar < 0) break;
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                // A click: the cursor goes where the pointer is, and the click does the rest.
                const double day = state_.View.PointerDate - state_.View.FirstDate;
                if (day >= 0 && day < state_.View.ViewDays) cursorDay_ = static_cast<int>(day);
                PlaceMark(bar);
            } else if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
                // The window coming to the front (also at the start) shows where the cursor
                // is, without a hint popping up over a day nobody moved to.
                PlaceMark(bar);
            } else {
                MoveCursor(bar, cursorDay_);
            }
            break;
        case QEvent::FocusOut:
            if (bar >= 0) {
                marks_[static_cast<size_t>(bar)]->hide();
                // The hint spoke of the cursor's day; a dialog opened from it keeps it.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                    page_.YellowLabelMouseMove();
            }
            break;
        case QEvent::Resize:
            if (bar >= 0 && page_.ProjectBar(bar)->hasFocus()) PlaceMark(bar);
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace veldrin
