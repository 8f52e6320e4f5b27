// The "Projects" page: name boxes, bars, enter/leave buttons, scroll bars and its buttons.
#include "planview/ProjectsPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "dialogs/DeleteUnit.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/EventProperty.h"
#include "dialogs/GoToDate.h"
#include "dialogs/MoveProjectOrProcessunit.h"
#include "plan/DayNumber.h"
#include "plan/SharedPaths.h"
#include "platform/HelpTopic.h"
#include "planview/BarDrawing.h"
#include "planview/PointerHint.h"
#include "planview/PaintBox.h"
#include "planview/PlanKeyboard.h"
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

ProjectsPage::ProjectsPage(AppState& state, Clock& clock, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), state_(state), clock_(clock), prompts_(prompts) {
    setObjectName(QStringLiteral("ProjectsPage"));
    // Moving over the page, the date line, a name box or the hint itself hides the hint.
    setMouseTracking(true);
    RunNameList = [](TDeleteForm& form) { return form.exec(); };
    setMinimumSize(kDesignWidth, 0);
    dateLine_ = new PaintBox(this);
    dateLine_->setObjectName(QStringLiteral("DateLine"));
    dateLine_->OnPaint = [this](Canvas& canvas) { PaintDateLine(canvas); };
    connect(dateLine_, &PaintBox::MouseMoved, this, &ProjectsPage::YellowLabelMouseMove);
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

    yellow_ = new QFrame(this);
    yellow_->setObjectName(QStringLiteral("Yellow"));
    yellow_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    yellow_->setAutoFillBackground(true);
    QPalette tip = yellow_->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    yellow_->setPalette(tip);
    yellowLabel_ = new QLabel(yellow_);
    yellowLabel_->setObjectName(QStringLiteral("YellowLabel"));
    yellowLabel_->move(4, 2);
    // Descriptions are the users' own text: "<s>Draft</s>" is to read as typed.
    yellowLabel_->setTextFormat(Qt::PlainText);
    for (QWidget* w : {static_cast<QWidget*>(yellow_), static_cast<QWidget*>(yellowLabel_)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    yellow_->hide();

    LayOut();
    SetRowButtonPictures();
    keyboard_ = new PlanKeyboard(*this, state_);
}

void ProjectsPage::FocusFirstRow() {
    if (bars_[0]->focusPolicy() != Qt::NoFocus && !edits_[0]->text().isEmpty())
        bars_[0]->setFocus(Qt::OtherFocusReason);
    else
        edits_[0]->setFocus(Qt::OtherFocusReason);
}

TGoToDateForm& ProjectsPage::GoToDateForm() {
    if (!goToDate_) goToDate_ = new TGoToDateForm(state_.Regional, prompts_, this);
    return *goToDate_;
}

void ProjectsPage::GoToDateClick() {
    EndNameEdit();
    ViewState& view = state_.View;
    std::unique_ptr<DateText> own;
    const DateText* dates = state_.Dates.get();
    if (!dates) dates = (own = std::make_unique<DateText>(state_.Regional, DecodeDate(clock_.Now()).Year)).get();
    const std::optional<double> day =
        GoToDateForm().Ask(view.FirstDate + (keyboard_ ? keyboard_->CursorDay() : 0), *dates);
    if (!day) return;
    veldrin::TodayJump(view, *day);
    DrawEverything();
    if (keyboard_) keyboard_->PutCursorOn(static_cast<int>(*day - view.FirstDate));
}

void ProjectsPage::BuildRows() {
    for (int r = 0; r < kRowCount; ++r) {
        const QString n = QString::number(r + 1);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit") + n);
        // The keyboard's tab order (PlanKeyboard) decides which boxes Tab reaches.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setMouseTracking(true);
        edit->installEventFilter(this);
        // Enter ends the edit by moving the focus on, which stores the name.
        connect(edit, &QLineEdit::returnPressed, this, [this] { add_->setFocus(Qt::OtherFocusReason); });
        connect(edit, &QLineEdit::textEdited, this, &ProjectsPage::NameTyped);
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel") + n);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        auto* bar = new PaintBox(panel);
        bar->setObjectName(QStringLiteral("ProjectBar") + n);
        bar->OnPaint = [this, r](Canvas& canvas) { ProjectBar1Paint(r, canvas); };
        connect(bar, &PaintBox::MouseMoved, this, [this, r](int x, int) { ProjectBar1MouseMove(r, x); });
        connect(bar, &PaintBox::MousePressed, this,
                [this, r](Qt::MouseButton button, int, int) { ProjectBar1MouseDown(r, button); });
        connect(bar, &PaintBox::MouseReleased, this,
                [this, r](Qt::MouseButton button, int, int) { ProjectBar3MouseUp(r, button); });
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("BitBtn") + n);
        button->setToolTip(QStringLiteral("Click to enter or leave a project"));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, r] { BitBtn1Click(r); });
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
    SetHelpTopic(add_, 2);
    SetHelpTopic(modify_, 7);
    SetHelpTopic(delete_, 28);
    SetHelpTopic(move_, 27);
    connect(add_, &QPushButton::clicked, this, &ProjectsPage::AddProjectClick);
    connect(modify_, &QPushButton::clicked, this, [this] { DeleteprojectClick(true); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteprojectClick(false); });
    connect(move_, &QPushButton::clicked, this, &ProjectsPage::MoveClick);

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
    SetHelpTopic(today_, 20);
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
    // Under the rows once they stop growing, so the buttons stay with what they act on.
    const int buttonsTop = RowHeightFor(PageControlHeight()) == kMaxRowHeight
                               ? std::min(height() - kButtonRowHeight, rows.HorizontalBar.Bottom() + 8)
                               : height() - kButtonRowHeight;
    panel9_->setGeometry(0, buttonsTop, width(), kButtonRowHeight);
    Place(today_, ApplyAnchor(kDesignToday, AnchorKind::MoveRight, dx, 0));
}

void ProjectsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

double ProjectsPage::Today() const { return std::floor(clock_.Now()); }

void ProjectsPage::EndNameEdit() {
    // The leave step runs here itself: moving the focus alone does nothing while the
    // window is not active.
    if (editingRow_ < 0) return;
    add_->setFocus(Qt::OtherFocusReason);
    if (editingRow_ >= 0) Edit1Exit(editingRow_);
}

bool ProjectsPage::NameEditPending() const {
    return editingRow_ >= 0 && edits_[static_cast<size_t>(editingRow_)]->isModified();
}

void ProjectsPage::PutPendingName(Plan& plan) const {
    if (!NameEditPending()) return;
    const std::string original = editMode_ == EditMode::Creating ? "" : nameTarget_.NameWhenEntered;
    const std::optional<std::string> stored =
        FromQtAs(edits_[static_cast<size_t>(editingRow_)]->text(), original, state_.Shared.Plan.Encoding);
    if (!stored) return;
    EditMode mode = editMode_;
    LeaveNameBox(plan, nameTarget_, mode, *stored);
}

void ProjectsPage::BeforeReload() {
    // A name typed is stored on its item before the plan changes under it. A box clicked
    // into but not typed in keeps the focus the user gave it: the redraw after the reload
    // points it at what its row shows then.
    if (NameEditPending()) EndNameEdit();
    beforeReload_.reset();
    const ViewState& view = state_.View;
    if (!view.SingleProjectView || view.CurrentProject < 0 || view.CurrentProject >= state_.ThePlan->NrProjects)
        return;
    beforeReload_ = ShownProject{view.CurrentProject, state_.ThePlan->Projects[static_cast<size_t>(view.CurrentProject)].Name};
}

void ProjectsPage::AfterReload() {
    if (!beforeReload_) return;
    const ShownProject was = *beforeReload_;
    beforeReload_.reset();
    ViewState& view = state_.View;
    const Plan& plan = *state_.ThePlan;
    if (was.Project < plan.NrProjects && plan.Projects[static_cast<size_t>(was.Project)].Name == was.Name) {
        view.SingleProjectView = true;
        view.CurrentProject = static_cast<std::int8_t>(was.Project);
        const int top = view.TopProcess;
        SetScrollBarValues();
        scrollBar1_->setValue(std::min(top, scrollBar1_->maximum()));
        ScrollVertical(view, scrollBar1_->value());
        ShowViewStatus();
        DrawEverything();
        return;
    }
    // The project is gone or another stands in its place: back to the overview, all of it.
    view.SingleProjectView = true;
    LeaveProjectView();
}

void ProjectsPage::DrawEverything() {
    // A name being typed is stored (or dropped) before the boxes are filled anew. The
    // leave step runs here itself: moving the focus alone does nothing while the window
    // is not active.
    // Only while a box is being typed into: a box left unchanged keeps its mode, and a
    // redraw must not then pull the focus off the control the keyboard has moved on to.
    if (NameEditPending()) {
        add_->setFocus(Qt::OtherFocusReason);
        if (editingRow_ >= 0) Edit1Exit(editingRow_);
    }
    box_.reset();
    DrawTimeLine();
    for (int r = 0; r < kRowCount; ++r) {
        edits_[static_cast<size_t>(r)]->setText(ToQt(RowName(state_.View, *state_.ThePlan, r)));
        // The beginning of a long name, which says what it is, rather than its end.
        edits_[static_cast<size_t>(r)]->setCursorPosition(0);
        bars_[static_cast<size_t>(r)]->update();
    }
    if (editingRow_ >= 0) PointBoxAtItsRow(editingRow_);
    if (keyboard_) keyboard_->Refresh();
}

void ProjectsPage::PointBoxAtItsRow(int row) {
    QLineEdit* box = edits_[static_cast<size_t>(row)];
    // The window's focus, not the application's: a reload may run while another window
    // is in front, and the box is still the one the user comes back to.
    if (box->window()->focusWidget() != box) {
        editingRow_ = -1;
        return;
    }
    const bool empty = box->text().isEmpty();
    const bool aboveEmpty = row > 0 && edits_[static_cast<size_t>(row - 1)]->text().isEmpty();
    // A box that now stands below an empty one still takes a new name: it is added after
    // the last item, where the next redraw shows it.
    editMode_ = EnterNameBox(row, empty, aboveEmpty).value_or(EditMode::Creating);
    nameTarget_ = NameTargetOfRow(*state_.ThePlan, state_.View, row);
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
    EndNameEdit();
    ScrollVertical(state_.View, position);
    DrawEverything();
}

void ProjectsPage::ScrollBar2Change(int position) {
    EndNameEdit();
    ScrollHorizontal(state_.View, position);
    DrawEverything();
}

void ProjectsPage::TodayJumpClick() {
    EndNameEdit();
    veldrin::TodayJump(state_.View, clock_.Now());
    DrawEverything();
}

void ProjectsPage::ScaleViewDownClick() {
    EndNameEdit();
    state_.View.ViewDays = NextViewDaysDown(state_.View.ViewDays);
    DrawEverything();
}

void ProjectsPage::ScaleViewUpClick() {
    EndNameEdit();
    state_.View.ViewDays = NextViewDaysUp(state_.View.ViewDays);
    DrawEverything();
}

// ---------------------------------------------------------------------------------------
// Row management

namespace {

// Ten by ten pixels: a triangle pointing right (into the project) or left (back out).
QIcon RowButtonPicture(bool enter) {
    QPixmap picture(10, 10);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    const QPointF right[3] = {{2, 1}, {9, 5}, {2, 9}};
    const QPointF left[3] = {{8, 1}, {1, 5}, {8, 9}};
    painter.drawPolygon(enter ? right : left, 3);
    painter.end();
    return QIcon(picture);
}

}  // namespace

void ProjectsPage::SetDialogs(TDeleteForm* names, TEventProperty* event, TMoveProjectOrProcess* move) {
    names_ = names;
    event_ = event;
    moveDialog_ = move;
    if (event_) {
        event_->Links.SaveProjects = [this](bool force) {
            if (SaveProjects) SaveProjects(force);
        };
        event_->Links.DrawEverything = [this] { DrawEverything(); };
        event_->Links.DrawBox = [this](double start, double end) { DrawBox(state_.View.CurrentRow, start, end); };
    }
}

void ProjectsPage::SetRowButtonPictures() {
    const QIcon enter = RowButtonPicture(true);
    for (QToolButton* button : buttons_) {
        button->setIcon(enter);
        button->setIconSize(QSize(10, 10));
    }
}

void ProjectsPage::Save() {
    if (SaveProjects) SaveProjects(false);
}

void ProjectsPage::ShowViewStatus() { emit StatusTextChanged(0, ToQt(ViewStatusText(state_.View))); }

int ProjectsPage::RowOf(QObject* watched) const {
    for (int r = 0; r < kRowCount; ++r)
        if (edits_[static_cast<size_t>(r)] == watched) return r;
    return -1;
}

bool ProjectsPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            if (watched == yellow_ || watched == yellowLabel_ || RowOf(watched) >= 0) YellowLabelMouseMove();
            break;
        case QEvent::KeyPress: {
            // A box that got the focus with the window (at the start, or coming back to a box
            // left before the edit began) has not been entered yet: the first key enters it,
            // so that what is typed there is stored like any name.
            const int row = RowOf(watched);
            if (row >= 0 && editingRow_ != row && !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
                edits_[static_cast<size_t>(row)]->hasFocus()) {
                Edit1Enter(row);
                // Refused (an empty slot): the key goes nowhere either.
                if (!edits_[static_cast<size_t>(row)]->hasFocus()) return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            int row = RowOf(watched);
            if (row < 0) break;
            // A message box or another window taking the focus for a while is no move
            // to another control: the edit goes on when the window comes back.
            Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            if (event->type() == QEvent::FocusIn)
                Edit1Enter(row);
            else if (editingRow_ == row)
                Edit1Exit(row);
            // A long name left behind shows its beginning again, as the other rows do.
            if (event->type() == QEvent::FocusOut) edits_[static_cast<size_t>(row)]->setCursorPosition(0);
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectsPage::Edit1Enter(int row) {
    bool empty = edits_[static_cast<size_t>(row)]->text().isEmpty();
    bool aboveEmpty = row > 0 && edits_[static_cast<size_t>(row - 1)]->text().isEmpty();
    std::optional<EditMode> mode = EnterNameBox(row, empty, aboveEmpty);
    if (!mode) {
        prompts_.ShowMessage(kEmptySlotMessage, MessageIcon::None);
        editingRow_ = row;
        add_->setFocus(Qt::OtherFocusReason);
        // Where the focus could not move (the window is not active) the box is left here.
        if (editingRow_ == row) Edit1Exit(row);
        return;
    }
    editMode_ = *mode;
    editingRow_ = row;
    nameTarget_ = NameTargetOfRow(*state_.ThePlan, state_.View, row);
    emit StatusTextChanged(0, ToQt(NamingStatusText(state_.View, editMode_)));
}

void ProjectsPage::Edit1Exit(int row) {
    editingRow_ = -1;
    // A name the user did not change keeps its bytes, whatever their encoding.
    // The item the box was entered for, wherever the view has gone since.
    const std::string original = editMode_ == EditMode::Creating ? "" : nameTarget_.NameWhenEntered;
    QLineEdit* box = edits_[static_cast<size_t>(row)];
    const std::optional<std::string> stored = FromQtAs(box->text(), original, state_.Shared.Plan.Encoding);
    if (!stored) {
        prompts_.ShowMessage(CannotStoreMessage(FromQt(box->text()), BaseNameOf(state_.ProjectFile)),
                             MessageIcon::Warning);
        box->setText(ToQt(original));
        return;
    }
    const std::string& text = *stored;
    LeaveResult left = LeaveNameBox(*state_.ThePlan, nameTarget_, editMode_, text);
    switch (left.What) {
        case LeaveResult::What::Appended: AfterAppend(); break;
        case LeaveResult::What::Renamed:
            Save();
            DrawEverything();
            break;
        case LeaveResult::What::LimitReached:
            prompts_.ShowMessage(LimitMessage(state_.View), MessageIcon::None);
            break;
        case LeaveResult::What::Nothing: break;
    }
    ShowViewStatus();
}

void ProjectsPage::AfterAppend() {
    Save();
    DrawEverything();
    SetScrollBarValues();
}

void ProjectsPage::AddProjectClick() {
    EndNameEdit();
    const bool single = state_.View.SingleProjectView;
    std::optional<std::string> name =
        prompts_.AskText(single ? "Add process to current project" : "Add project",
                         single ? "Enter the process name and press OK" : "Enter the project name and press OK", "");
    if (!name || name->empty()) return;
    if (!AppendItem(*state_.ThePlan, state_.View, *name)) {
        prompts_.ShowMessage(LimitMessage(state_.View), MessageIcon::None);
        return;
    }
    AfterAppend();
}

void ProjectsPage::DeleteprojectClick(bool modify) {
    if (!names_) return;
    EndNameEdit();
    const bool single = state_.View.SingleProjectView;
    names_->Prepare(modify ? TDeleteForm::Mode::Rename : TDeleteForm::Mode::ConfirmDeletion, single,
                    ItemNames(*state_.ThePlan, state_.View));
    if (modify) {
        names_->SetRenameTarget(state_.ThePlan.get(), single, state_.View.CurrentProject);
        if (RunNameList(*names_) == QDialog::Accepted) Save();
        DrawEverything();
        return;
    }
    if (RunNameList(*names_) == QDialog::Accepted) {
        DeleteItem(*state_.ThePlan, state_.View, names_->Chosen().value_or(-1));
        DrawEverything();
    }
    // Saved also after Cancel.
    Save();
}

void ProjectsPage::MoveClick() {
    if (!names_ || !moveDialog_ || !state_.Dates) return;
    EndNameEdit();
    MoveRequest request{*state_.ThePlan,
                        state_.View.SingleProjectView,
                        state_.View.CurrentProject,
                        *names_,
                        [this] { return RunNameList(*names_); },
                        *moveDialog_,
                        *state_.Dates,
                        prompts_,
                        [this] { DrawEverything(); },
                        state_.Shared.Plan.Unsaved};
    if (!veldrin::MoveClick(request)) return;
    // A move is kept unsaved rather than saved, so it is recorded here.
    state_.Undo.NameNextStep(MoveStepName(*state_.ThePlan, state_.View.SingleProjectView, state_.View.CurrentProject,
                                          names_->Chosen().value_or(-1)));
    state_.Undo.Record(*state_.ThePlan);
}

void ProjectsPage::BitBtn1Click(int row) { ProjectBar3MouseUp(row, Qt::RightButton); }

void ProjectsPage::EnterProjectOfRow(int row) {
    const bool empty = edits_[static_cast<size_t>(row)]->text().isEmpty();
    if (!EnterProject(state_.View, row, empty, scrollBar1_->value())) return;
    ShowViewStatus();
    emit CaptionChanged(QStringLiteral("Veldrin - ") + edits_[static_cast<size_t>(row)]->text());
    for (int r = 1; r < kRowCount; ++r) buttons_[static_cast<size_t>(r)]->hide();
    buttons_[0]->setIcon(RowButtonPicture(false));
    SetScrollBarValues();
    scrollBar1_->setValue(0);
    DrawEverything();
}

void ProjectsPage::LeaveProjectView() {
    LeaveProject(state_.View);
    ShowViewStatus();
    emit CaptionChanged(QStringLiteral("Veldrin - Overview"));
    for (int r = 1; r < kRowCount; ++r) buttons_[static_cast<size_t>(r)]->show();
    buttons_[0]->setIcon(RowButtonPicture(true));
    SetScrollBarValues();
    // The position may already stand there, which the bar would not report.
    scrollBar1_->setValue(state_.View.SavedTopProject);
    ScrollVertical(state_.View, scrollBar1_->value());
    DrawEverything();
}

// ---------------------------------------------------------------------------------------
// The mouse on the bars

void ProjectsPage::YellowLabelMouseMove() { yellow_->hide(); }

void ProjectsPage::leaveEvent(QEvent* event) {
    // Out of the page is onto the tab bar, the menu bar, the status bar or off the window:
    // a hint left standing there would speak of a day no longer pointed at.
    YellowLabelMouseMove();
    QWidget::leaveEvent(event);
}

void ProjectsPage::mouseMoveEvent(QMouseEvent* event) {
    YellowLabelMouseMove();
    QWidget::mouseMoveEvent(event);
}

void ProjectsPage::ProjectBar1MouseMove(int row, int x) {
    if (drag_) {
        // The pressed bar keeps the pointer until the release, wherever it goes.
        if (!drag_->Cancelled) DragTo(row, x);
        return;
    }
    ViewState& view = state_.View;
    view.CurrentRow = row;
    if (!view.SingleProjectView) {
        if (ItemOfRow(view, *state_.ThePlan, row) < 0) return;
        view.CurrentProject = static_cast<std::int8_t>(view.TopProject + row);
    } else {
        if (edits_[static_cast<size_t>(row)]->text().isEmpty()) return;
        view.CurrentProcess = static_cast<std::int8_t>(view.TopProcess + row);
    }
    view.CurrentEvent = -1;
    const int pitch = DayPitch(bars_[static_cast<size_t>(row)]->width(), view.ViewDays);
    const int k = DayAtColumn(x, pitch, view.ViewDays);
    if (k < 0) return;
    const double day = view.FirstDate + k;
    emit StatusTextChanged(1, QStringLiteral("Date: ") + ToQt(LongDateText(day, state_.Regional)));
    view.PointerDate = day;
    DayHint hint = HintForDay(*state_.ThePlan, state_.Catagories, view, day);
    ShowGripPointer(row, hint.Found ? hint.Event : -1, day);
    if (!hint.Found) return;
    view.CurrentEvent = static_cast<std::int8_t>(hint.Event);
    ShowHint(row, k, pitch, hint.Text);
}

void ProjectsPage::ShowGripPointer(int row, int event, double day) {
    PaintBox* bar = bars_[static_cast<size_t>(row)];
    const ViewState& view = state_.View;
    if (!view.SingleProjectView || event < 0) {
        bar->unsetCursor();
        return;
    }
    const Event& e = state_.ThePlan->Projects[static_cast<size_t>(view.CurrentProject)]
                         .Processes[static_cast<size_t>(view.CurrentProcess)]
                         .Events[static_cast<size_t>(event)];
    bar->setCursor(GripAt(e, day) == DragGrip::Move ? Qt::SizeAllCursor : Qt::SizeHorCursor);
}

namespace {

// Esc while a drag is under way puts the event back. It watches the whole application
// because the main window turns Esc into minimising wherever the focus is; a filter
// installed later is asked first.
class EscapeWatch : public QObject {
public:
    EscapeWatch(QObject* parent, std::function<void()> onEscape) : QObject(parent), onEscape_(std::move(onEscape)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) onEscape_();
        return true;
    }

private:
    std::function<void()> onEscape_;
};

}  // namespace

std::optional<ProjectsPage::Drag> ProjectsPage::HoldEvent(int row) const {
    const ViewState& view = state_.View;
    if (!view.SingleProjectView || view.CurrentRow != row || view.CurrentEvent < 0) return std::nullopt;
    if (edits_[static_cast<size_t>(row)]->text().isEmpty()) return std::nullopt;
    const Process& p = state_.ThePlan->Projects[static_cast<size_t>(view.CurrentProject)]
                           .Processes[static_cast<size_t>(view.CurrentProcess)];
    if (view.CurrentEvent >= std::min(p.NrEvents, kEventSlots)) return std::nullopt;
    Drag drag;
    drag.Row = row;
    drag.Project = view.CurrentProject;
    drag.Process = view.CurrentProcess;
    drag.Index = view.CurrentEvent;
    drag.Held = p.Events[static_cast<size_t>(view.CurrentEvent)];
    return drag;
}

void ProjectsPage::ProjectBar1MouseDown(int row, Qt::MouseButton button) {
    drag_.reset();
    if (button != Qt::LeftButton) return;
    drag_ = HoldEvent(row);
    if (!drag_) return;
    drag_->Grip = GripAt(drag_->Held, state_.View.PointerDate);
    drag_->From = drag_->To = state_.View.PointerDate;
}

void ProjectsPage::DragTo(int row, int x) {
    if (row != drag_->Row) return;
    ViewState& view = state_.View;
    PaintBox* bar = bars_[static_cast<size_t>(row)];
    const int pitch = DayPitch(bar->width(), view.ViewDays);
    // Past either end of the bar the drag stops at the first or last day shown.
    const int k = DayAtColumn(std::clamp(x, 0, std::max(0, bar->width() - 1)), pitch, view.ViewDays);
    if (k < 0) return;
    const double day = view.FirstDate + k;
    if (day == drag_->To) return;
    drag_->To = day;
    drag_->Moved = drag_->Moved || day != drag_->From;
    if (!drag_->Moved) return;
    if (!escapeWatch_) {
        escapeWatch_ = new EscapeWatch(this, [this] { CancelDrag(); });
        QCoreApplication::instance()->installEventFilter(escapeWatch_);
    }
    view.PointerDate = day;
    emit StatusTextChanged(1, QStringLiteral("Date: ") + ToQt(LongDateText(day, state_.Regional)));
    const DaySpan span = DraggedSpan(drag_->Held, drag_->Grip, drag_->From, drag_->To);
    DrawBox(row, span.Start, span.End);
    ShowHint(row, k, pitch, DragHintText(span, state_.Regional));
}

void ProjectsPage::CancelDrag() {
    if (!drag_ || drag_->Cancelled) return;
    drag_->Cancelled = true;
    EndDrag();
    DrawEverything();
}

void ProjectsPage::EndDrag() {
    if (escapeWatch_) {
        QCoreApplication::instance()->removeEventFilter(escapeWatch_);
        escapeWatch_->deleteLater();
        escapeWatch_ = nullptr;
    }
    YellowLabelMouseMove();
}

bool ProjectsPage::ApplyDrag(const Drag& drag, DaySpan span) {
    if (span.Start == drag.Held.StartDate && span.End == drag.Held.EndDate) return false;
    Plan& plan = *state_.ThePlan;
    if (drag.Project < 0 || drag.Project >= plan.NrProjects) return false;
    Project& project = plan.Projects[static_cast<size_t>(drag.Project)];
    if (drag.Process < 0 || drag.Process >= project.NrProcesses) return false;
    Process& process = project.Processes[static_cast<size_t>(drag.Process)];
    // A reload while the button was down may have put another event at that place.
    if (drag.Index >= std::min(process.NrEvents, kEventSlots) ||
        !(process.Events[static_cast<size_t>(drag.Index)] == drag.Held)) {
        prompts_.ShowMessage(kEventGone);
        DrawEverything();
        return false;
    }
    const CollisionRule collision = event_ ? event_->CollisionChoice() : CollisionRule::MoveEvents;
    const ShortenRule shorten = event_ ? event_->ShortenChoice() : ShortenRule::LeaveEvents;
    const EventChangeResult result =
        CreateNewEvent(process, DragChange(drag.Held, drag.Index, span, collision, shorten));
    if (!result.Message.empty()) prompts_.ShowMessage(result.Message);
    if (result.Accepted) {
        state_.Undo.NameNextStep(DragStepName(drag.Grip, drag.Held));
        Save();
    }
    DrawEverything();
    return result.Accepted;
}

bool ProjectsPage::NudgeEvent(int row, bool end, int days) {
    EndNameEdit();
    std::optional<Drag> drag = HoldEvent(row);
    if (!drag) return false;
    drag->Grip = end ? DragGrip::End : DragGrip::Move;
    drag->From = end ? drag->Held.EndDate : drag->Held.StartDate;
    drag->To = drag->From + days;
    return ApplyDrag(*drag, DraggedSpan(drag->Held, drag->Grip, drag->From, drag->To));
}

void ProjectsPage::ShowHint(int row, int k, int pitch, const std::string& text) {
    bool changed = false;
    if (text != lastHintText_) {
        yellow_->hide();
        QString shown = ToQt(text);
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        yellowLabel_->setText(shown);
        yellowLabel_->adjustSize();
        lastHintText_ = text;
        changed = true;
    }
    const int width = yellowLabel_->width() + 10;
    const int height = yellowLabel_->height() + 6;
    yellow_->resize(width, height);
    const QFrame* panel = panels_[static_cast<size_t>(row)];
    // Just under the row, centred on the day's cell; never past the scroll bar at the right.
    const int top = panel->y() + panel->height() + 2;
    const int left = HintLeft(panel->x(), width, k, pitch, this->width() - 2 * scrollBar1_->width());
    if (left != lastHintLeft_ || top != lastHintTop_ || yellow_->isHidden()) {
        yellow_->hide();
        yellow_->move(left, top);
        lastHintLeft_ = left;
        lastHintTop_ = top;
        changed = true;
    }
    if (changed) {
        yellow_->raise();
        yellow_->show();
    }
}

void ProjectsPage::ProjectBar3MouseUp(int row, Qt::MouseButton button) {
    if (drag_ && button == Qt::LeftButton) {
        const Drag drag = *drag_;
        drag_.reset();
        if (drag.Cancelled) return;
        if (drag.Moved) {
            EndDrag();
            EndNameEdit();
            ApplyDrag(drag, DraggedSpan(drag.Held, drag.Grip, drag.From, drag.To));
            return;
        }
    }
    // The click may change the view or open a dialog on the row: a name typed a moment
    // ago belongs to the row as it was.
    EndNameEdit();
    ViewState& view = state_.View;
    view.CurrentRow = row;
    if (button == Qt::RightButton) {
        if (view.SingleProjectView)
            LeaveProjectView();
        else
            EnterProjectOfRow(row);
        return;
    }
    if (button != Qt::LeftButton || edits_[static_cast<size_t>(row)]->text().isEmpty()) return;
    DrawEverything();
    if (!view.SingleProjectView) return;
    OpenEventDialog(row);
}

void ProjectsPage::PlaceEventDialog(int row) {
    // Below the row, centred a little right of the window's middle, kept on the screen:
    // worked out from the size the dialog shows with, also on its first opening.
    BringToShownSize(*event_);
    QWidget* window = this->window();
    const QFrame* panel = panels_[static_cast<size_t>(row)];
    int top = panel->mapToGlobal(QPoint(0, panel->height())).y() + 40;
    if (QScreen* screen = window->screen()) {
        const int screenHeight = screen->geometry().bottom() + 1;
        if (top + event_->height() - 30 >= screenHeight) top = screenHeight - event_->height() - 30;
    }
    const int left = window->x() + (window->width() - event_->width()) / 2 + 50;
    event_->move(left, top);
}

bool ProjectsPage::CreateEventOnDay(int row, double day) {
    if (!event_ || row < 0 || row >= kRowCount) return false;
    ViewState& view = state_.View;
    if (!view.SingleProjectView || edits_[static_cast<size_t>(row)]->text().isEmpty()) return false;
    EndNameEdit();
    const int project = view.CurrentProject;
    const int process = view.TopProcess + row;
    const Plan& plan = *state_.ThePlan;
    if (project < 0 || project >= std::min(plan.NrProjects, kProjectSlots)) return false;
    const Project& shown = plan.Projects[static_cast<size_t>(project)];
    if (process < 0 || process >= std::min(shown.NrProcesses, kProcessSlots)) return false;
    view.CurrentRow = row;
    view.CurrentProcess = static_cast<std::int8_t>(process);
    view.CurrentEvent = -1;
    // One day, start and end alike: the day asked for is the event unless the user widens it.
    if (!event_->PrepareCreate(project, process, day, day)) return false;
    PlaceEventDialog(row);
    DrawBox(row, day, day);
    event_->Open();
    return true;
}

void ProjectsPage::OpenEventDialog(int row) {
    if (!event_) return;
    ViewState& view = state_.View;
    const int project = view.CurrentProject;
    const int process = view.CurrentProcess;
    const Process& shown = state_.ThePlan->Projects[static_cast<size_t>(project)].Processes[static_cast<size_t>(process)];
    PlaceEventDialog(row);

    if (view.CurrentEvent != -1) {
        if (view.CurrentEvent < 0 || view.CurrentEvent >= shown.NrEvents) return;
        const Event& e = shown.Events[static_cast<size_t>(view.CurrentEvent)];
        DrawBox(row, e.StartDate, e.EndDate);
        if (event_->PrepareModify(project, process, view.CurrentEvent)) event_->Open();
        return;
    }
    // A process holding the most events editing allows takes no new one, without a word.
    if (shown.NrEvents >= kMaxEditEvents) return;
    DrawBox(row, view.PointerDate, view.PointerDate + 1);
    if (event_->PrepareCreate(project, process, view.PointerDate, view.PointerDate + 1)) event_->Open();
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
