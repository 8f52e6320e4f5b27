#include "planview/ProjectsPage.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "planview/BarDrawing.h"
#include "planview/PaintBox.h"
#include "planview/QtCanvas.h"
#include "platform/QtConvert.h"

namespace veldrin {
namespace {

// The page as it was designed; the anchors move the controls by the page's growth from it.
constexpr int kDesignWidth = 520;
// The tabs of the page control above the page; the row height is measured on the whole
// page control.
constexpr int kTabOverhead = 30;
constexpr int kButtonRowHeight = 61;

const Rect kDesignDateLine{170, 2, 331, 11};
const Rect kDesignPanel{170, 14, 331, 19};
const Rect kDesignScrollBar1{504, 14, 13, 171};
const Rect kDesignScrollBar2{170, 188, 347, 15};
const Rect kDesignToday{420, 8, 95, 47};
constexpr int kEditLeft = 6, kEditWidth = 141;
constexpr int kButtonLeft = 150, kButtonWidth = 17;

void Place(QWidget* w, const Rect& r) { w->setGeometry(r.Left, r.Top, std::max(r.Width, 0), std::max(r.Height, 0)); }

QPushButton* MakeButton(const char* text, QWidget* parent, int left, int top, int width, int height) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setGeometry(left, top, width, height);
    return button;
}

}  // namespace

ProjectsPage::ProjectsPage(AppState& state, Clock& clock, QWidget* parent)
    : QWidget(parent), state_(state), clock_(clock) {
    setObjectName(QStringLiteral("ProjectsPage"));
    setMinimumSize(kDesignWidth, 0);
    dateLine_ = new PaintBox(this);
    dateLine_->setObjectName(QStringLiteral("DateLine"));
    dateLine_->OnPaint = [this](Canvas& canvas) { PaintDateLine(canvas); };
    Place(dateLine_, kDesignDateLine);
    BuildRows();

    scrollBar1_ = new QScrollBar(Qt::Vertical, this);
    scrollBar1_->setObjectName(QStringLiteral("ScrollBar1"));
    scrollBar1_->setRange(0, 1);
    scrollBar1_->setSingleStep(kScrollSmallChange);
    scrollBar1_->setPageStep(kScrollLargeChange);
    connect(scrollBar1_, &QScrollBar::valueChanged, this, &ProjectsPage::ScrollBar1Change);

    scrollBar2_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar2_->setObjectName(QStringLiteral("ScrollBar2"));
    scrollBar2_->setRange(kHorizontalScrollMin, kHorizontalScrollMax);
    scrollBar2_->setValue(0);
    scrollBar2_->setSingleStep(kScrollSmallChange);
    scrollBar2_->setPageStep(kScrollLargeChange);
    connect(scrollBar2_, &QScrollBar::valueChanged, this, &ProjectsPage::ScrollBar2Change);

    BuildButtonRow();
    LayOut();
}

void ProjectsPage::BuildRows() {
    for (int r = 0; r < kRowCount; ++r) {
        const QString n = QString::number(r + 1);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit") + n);
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel") + n);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        auto* bar = new PaintBox(panel);
        bar->setObjectName(QStringLiteral("ProjectBar") + n);
        bar->OnPaint = [this, r](Canvas& canvas) { ProjectBar1Paint(r, canvas); };
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("BitBtn") + n);
        edits_[static_cast<size_t>(r)] = edit;
        panels_[static_cast<size_t>(r)] = panel;
        bars_[static_cast<size_t>(r)] = bar;
        buttons_[static_cast<size_t>(r)] = button;
    }
}

void ProjectsPage::BuildButtonRow() {
    panel9_ = new QFrame(this);
    panel9_->setObjectName(QStringLiteral("Panel9"));
    panel9_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    management_ = new QGroupBox(QStringLiteral("Management"), panel9_);
    management_->setGeometry(6, 2, 277, 53);
    add_ = MakeButton("Add", management_, 10, 18, 57, 25);
    add_->setObjectName(QStringLiteral("AddProject"));
    modify_ = MakeButton("Modify", management_, 76, 18, 57, 25);
    modify_->setObjectName(QStringLiteral("ModifyProject"));
    delete_ = MakeButton("Delete", management_, 144, 18, 57, 25);
    delete_->setObjectName(QStringLiteral("DeleteProject"));
    move_ = MakeButton("Move", management_, 210, 18, 57, 25);
    move_->setObjectName(QStringLiteral("MoveProject"));

    scaleView_ = new QGroupBox(QStringLiteral("Scale view"), panel9_);
    scaleView_->setGeometry(287, 2, 123, 53);
    scaleDown_ = MakeButton("<", scaleView_, 36, 18, 25, 25);
    scaleDown_->setObjectName(QStringLiteral("ScaleViewDown"));
    scaleUp_ = MakeButton(">", scaleView_, 63, 18, 25, 25);
    scaleUp_->setObjectName(QStringLiteral("ScaleViewUp"));
    connect(scaleDown_, &QPushButton::clicked, this, &ProjectsPage::ScaleViewDownClick);
    connect(scaleUp_, &QPushButton::clicked, this, &ProjectsPage::ScaleViewUpClick);

    today_ = MakeButton("Today", panel9_, kDesignToday.Left, kDesignToday.Top, kDesignToday.Width, kDesignToday.Height);
    today_->setObjectName(QStringLiteral("TodayJump"));
    connect(today_, &QPushButton::clicked, this, &ProjectsPage::TodayJumpClick);
}

int ProjectsPage::PageControlHeight() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->height();
    return height() + kTabOverhead;
}

void ProjectsPage::LayOut() {
    // The anchors of the page's controls, applied to their designed places by the page's
    // growth since the design: the same as adding each change in turn, but a resize that
    // arrives before the window has its size cannot leave the controls out of place.
    const int dx = width() - kDesignWidth;
    RowLayout rows;
    for (Rect& panel : rows.Panels) panel = ApplyAnchor(kDesignPanel, AnchorKind::StretchWidth, dx, 0);
    rows.VerticalBar = ApplyAnchor(kDesignScrollBar1, AnchorKind::MoveRightStretchHeight, dx, 0);
    rows.DateLine = ApplyAnchor(kDesignDateLine, AnchorKind::StretchWidth, dx, 0);
    rows.HorizontalBar = ApplyAnchor(kDesignScrollBar2, AnchorKind::MoveDownStretchWidth, dx, 0);
    rows = LayOutRows(rows, PageControlHeight());

    for (int r = 0; r < kRowCount; ++r) {
        const Rect& p = rows.Panels[static_cast<size_t>(r)];
        Place(panels_[static_cast<size_t>(r)], p);
        // The bar fills its panel inside the one-pixel border.
        Place(bars_[static_cast<size_t>(r)], {1, 1, p.Width - 2, p.Height - 2});
        Place(edits_[static_cast<size_t>(r)], {kEditLeft, p.Top, kEditWidth, p.Height});
        Place(buttons_[static_cast<size_t>(r)], {kButtonLeft, p.Top, kButtonWidth, p.Height});
    }
    Place(dateLine_, rows.DateLine);
    Place(scrollBar1_, rows.VerticalBar);
    Place(scrollBar2_, rows.HorizontalBar);
    panel9_->setGeometry(0, height() - kButtonRowHeight, width(), kButtonRowHeight);
    Place(today_, ApplyAnchor(kDesignToday, AnchorKind::MoveRight, dx, 0));
}

void ProjectsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

double ProjectsPage::Today() const { return std::floor(clock_.Now()); }

void ProjectsPage::DrawEverything() {
    box_.reset();
    DrawTimeLine();
    for (int r = 0; r < kRowCount; ++r) {
        edits_[static_cast<size_t>(r)]->setText(ToQt(RowName(state_.View, *state_.ThePlan, r)));
        bars_[static_cast<size_t>(r)]->update();
    }
}

void ProjectsPage::DrawTimeLine() { dateLine_->update(); }

void ProjectsPage::DrawBox(int row, double start, double end) {
    if (row < 0 || row >= kRowCount) return;
    box_ = Box{row, start, end};
    bars_[static_cast<size_t>(row)]->update();
}

void ProjectsPage::PaintDateLine(Canvas& canvas) {
    veldrin::DrawTimeLine(canvas, state_.View, FromQColor(palette().color(QPalette::Button)));
}

void ProjectsPage::ProjectBar1Paint(int row, Canvas& canvas) {
    const ViewState& view = state_.View;
    BarScene scene{*state_.ThePlan, state_.Catagories, view, Today(), FromQColor(palette().color(QPalette::Base))};
    int item = ItemOfRow(view, *state_.ThePlan, row);
    if (view.SingleProjectView)
        DrawOneBar(canvas, scene, -1, item);
    else
        DrawOneBar(canvas, scene, item, -1);
    // Qt repaints whenever it likes, so the box stays until the next full redraw rather
    // than vanish at the first repaint.
    if (box_ && box_->Row == row) veldrin::DrawBox(canvas, view, box_->Start, box_->End);
}

QImage ProjectsPage::RenderBar(int row) { return bars_.at(static_cast<size_t>(row))->Render(); }
QImage ProjectsPage::RenderDateLine() { return dateLine_->Render(); }

void ProjectsPage::SetScrollBarValues() {
    // A position past the new maximum moves to it, which is a change of the bar like any other.
    scrollBar1_->setMaximum(VerticalScrollMaximum(ItemsInView(state_.View, *state_.ThePlan)));
}

void ProjectsPage::ScrollBar1Change(int position) {
    ScrollVertical(state_.View, position);
    DrawEverything();
}

void ProjectsPage::ScrollBar2Change(int position) {
    ScrollHorizontal(state_.View, position);
    DrawEverything();
}

void ProjectsPage::TodayJumpClick() {
    veldrin::TodayJump(state_.View, clock_.Now());
    DrawEverything();
}

void ProjectsPage::ScaleViewDownClick() {
    state_.View.ViewDays = NextViewDaysDown(state_.View.ViewDays);
    DrawEverything();
}

void ProjectsPage::ScaleViewUpClick() {
    state_.View.ViewDays = NextViewDaysUp(state_.View.ViewDays);
    DrawEverything();
}

void ScaleWindowFixed(QWidget* window, double factor) {
    if (window->isMaximized()) window->showNormal();
    QScreen* screen = window->screen();
    if (!screen) return;
    // The sizes are the outer frame's, as the screen sees the window.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->hide();
    const QRect area = screen->geometry();
    Rect r = FixedWindowGeometry(area.width(), area.height(), factor);
    window->resize(std::max(r.Width - frame.width(), 1), std::max(r.Height - frame.height(), 1));
    window->move(area.left() + r.Left, area.top() + r.Top);
    window->show();
}

}  // namespace veldrin
