#pragma once
#include <QWidget>
#include <array>
#include <optional>

#include "planview/ViewGeometry.h"
#include "planview/ViewState.h"
#include "shell/AppState.h"
#include "platform/Clock.h"

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace veldrin {

class Canvas;
class PaintBox;

// The "Projects" page: eight rows of name box, bar and enter/leave button under the date
// line, the two scroll bars and the button row. It draws the plan and the view state the
// main window owns; the rules live in the core.
class ProjectsPage : public QWidget {
    Q_OBJECT
public:
    ProjectsPage(AppState& state, Clock& clock, QWidget* parent = nullptr);

    // The whole view: date line, bars and name boxes.
    void DrawEverything();
    void DrawTimeLine();
    // The white box over a row's bar until the next full redraw.
    void DrawBox(int row, double start, double end);
    void SetScrollBarValues();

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

public slots:
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void TodayJumpClick();
    void ScaleViewDownClick();
    void ScaleViewUpClick();

signals:
    // Panel 0 to 2 of the main window's status bar, and its caption.
    void StatusTextChanged(int panel, const QString& text);
    void CaptionChanged(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildRows();
    void BuildButtonRow();
    void LayOut();
    void ProjectBar1Paint(int row, Canvas& canvas);
    void PaintDateLine(Canvas& canvas);
    int PageControlHeight() const;
    double Today() const;

    AppState& state_;
    Clock& clock_;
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
};

// "Scale smallest" to "Scale 100%": the window at a fraction of the screen, centred.
void ScaleWindowFixed(QWidget* window, double factor);

}  // namespace veldrin
