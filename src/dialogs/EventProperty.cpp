// The event dialog: dates, category and description of one event.
#include "dialogs/EventProperty.h"

#include <utility>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dialogs/ChooseDate.h"
#include "dialogs/DatePickerRules.h"
#include "dialogs/DialogPlacement.h"
#include "plan/SharedPaths.h"
#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

namespace {

// Edits one event of a plan, or creates a new one, and draws the category list with its colour
// swatches. The caller first runs PrepareCreate or PrepareModify, which choose the row and fill
// the dates and description, then may restore kept fields with PutFields, and then calls Open.
// FormShow fills the category list at showing time. OK gathers the controls into an EventChange
// and passes it to the plan's own rules; after a change is accepted, the undo step is named, the
// plan saved and the dialog closed. The current project, process and event numbers tie these steps
// together.
constexpr int kItemHeight = 13;
constexpr int kVisibleItems = 15;
// Room for a category name of this many average characters: a longer one is shortened in
// the field and in the list (the table keeps it whole), so that it cannot widen the dialog.
constexpr int kShownNameLength = 24;

QColor ColorOf(std::int32_t color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

}  // namespace

// Paints one category for both the open list and the closed field, so the two look alike. For a
// row 200 wide and 13 high at the origin, the swatch runs from x 180 to 198 and the name may take
// 200 - 35 = 165 pixels, which leaves a gap of 15 before the swatch.
void DrawCategoryItem(QPainter& painter, const QRect& rect, const CatagoryEntry& entry, bool selected,
                      const QPalette& palette) {
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width();  // past the last pixel, as the layout counts
    const int bottom = rect.top() + rect.height();
    const QColor window = palette.color(QPalette::Base);

    // The painter belongs to the caller, and in the list it may go on to other rows, so the pen
    // and brush are put back at the end.
    painter.save();
    painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : window);
    painter.setPen(window);
    painter.setBrush(Qt::NoBrush);
    // An outline in the background colour, which leaves a thin border round a highlighted row. It
    // is made one pixel smaller because Qt draws it one pixel past the given size.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    // A QRect made from two points includes both corners, so this is 19 pixels wide. The black
    // fill shows as a one-pixel frame once the colour is laid inside it.
    const QRect swatch(QPoint(right - 20, top + 1), QPoint(right - 2, bottom - 2));
    painter.fillRect(swatch, Qt::black);
    painter.fillRect(swatch.adjusted(1, 1, -1, -1), ColorOf(entry.Color));

    const QFontMetrics metrics(painter.font());
    // FitName shortens the name by asking this function for widths, so the result fits the font in
    // use. The length is passed along because a string_view need not end in a zero.
    const std::string shown = FitName(entry.Name, right - left - 35, [&](std::string_view s) {
        return metrics.horizontalAdvance(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    });
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ToQt(shown));
    painter.restore();
}

void CategoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The row number is the category number, so the list must hold the categories in table order.
    // Name and colour come from the table, not from the item's text.
    const int i = index.row();
    if (i < 0 || i >= CategoryTable::Size()) return;
    DrawCategoryItem(*painter, option.rect, table_[i], (option.state & QStyle::State_Selected) != 0,
                     option.palette);
}

QSize CategoryItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The fixed item height, unless the font needs more to be read at all.
    size.setHeight(std::max(kItemHeight, option.fontMetrics.height()));
    return size;
}

TCategoryCombo::TCategoryCombo(const CategoryTable& table, QWidget* parent)
    : QComboBox(parent), table_(table) {
    setItemDelegate(new CategoryItemDelegate(table, this));
    setMaxVisibleItems(kVisibleItems);
    // Some styles open the list as one tall menu around the current item and ignore the
    // number of visible items; this keeps the scrolling list of fifteen.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // The width follows from the character count set below instead of the longest name.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kShownNameLength);
}

// With an average character of 7 pixels this is 168. FormShow shortens the item texts to it.
int TCategoryCombo::ShownNameWidth() const {
    return fontMetrics().averageCharWidth() * kShownNameLength;
}

// The style draws just the frame and the arrow, because text and icon are emptied first; the
// category is then painted into the edit field. With no category chosen the field stays blank.
void TCategoryCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const int i = currentIndex();
    if (i < 0 || i >= CategoryTable::Size()) return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawCategoryItem(painter, field, table_[i], hasFocus(), palette());
}

// Builds the controls and connects them; what they show is set later by the Prepare methods and
// FormShow. State, prompts, clock and picker are references and must outlive the dialog.
TEventProperty::TEventProperty(AppState& state, UserPrompts& prompts, Clock& clock, TDateForm& picker,
                               QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), clock_(clock), picker_(picker) {
    Page1 = new QWidget(this);

    DatesGroup = new QGroupBox(QStringLiteral("Dates:"), Page1);
    MaskDate1 = new TMaskEdit(DatesGroup);
    MaskDate2 = new TMaskEdit(DatesGroup);
    // Sized from the short date form, so that a four-digit year is not cut to two.
    const QString dateMask = ToQt(DateEditMask(state_.Regional));
    MaskDate1->SetEditMask(dateMask, state_.Regional);
    MaskDate2->SetEditMask(dateMask, state_.Regional);
    FullDate1 = new QLabel(DatesGroup);
    FullDate2 = new QLabel(DatesGroup);
    CalendarButton1 = new QPushButton(QStringLiteral("<"), DatesGroup);
    CalendarButton2 = new QPushButton(QStringLiteral("<"), DatesGroup);
    for (QPushButton* button : {CalendarButton1, CalendarButton2}) {
        button->setToolTip(QStringLiteral("Bring up calendar"));
        // A push button in a dialog is auto-default unless told otherwise, and would take Enter
        // from OK while it has the focus.
        button->setAutoDefault(false);
        button->setFixedWidth(24);
    }
    auto* dates = new QGridLayout(DatesGroup);
    auto* startLabel = new QLabel(QStringLiteral("Start:"), DatesGroup);
    auto* endLabel = new QLabel(QStringLiteral("End:"), DatesGroup);
    startLabel->setBuddy(MaskDate1);
    endLabel->setBuddy(MaskDate2);
    dates->addWidget(startLabel, 0, 0);
    dates->addWidget(MaskDate1, 0, 1);
    dates->addWidget(CalendarButton1, 0, 2);
    dates->addWidget(FullDate1, 1, 1, 1, 2);
    dates->addWidget(endLabel, 2, 0);
    dates->addWidget(MaskDate2, 2, 1);
    dates->addWidget(CalendarButton2, 2, 2);
    dates->addWidget(FullDate2, 3, 1, 1, 2);

    auto* descriptionLabel = new QLabel(QStringLiteral("Description:"), Page1);
    Description = new QLineEdit(Page1);
    descriptionLabel->setBuddy(Description);
    auto* catagoryLabel = new QLabel(QStringLiteral("Catagory:"), Page1);
    ComboBox1 = new TCategoryCombo(state_.Catagories, Page1);
    catagoryLabel->setBuddy(ComboBox1);

    CollisionGroupBox = new QGroupBox(QStringLiteral("Event collision conditions:"), Page1);
    MoveEvents = new QRadioButton(QStringLiteral("&When colliding - move events on right hand."), CollisionGroupBox);
    Donotmove = new QRadioButton(QStringLiteral("&Do not create event. Display a message."), CollisionGroupBox);
    // Set once here and not again at a showing, so the user's last choice stays for the next
    // event. The same goes for the shortening choice below.
    MoveEvents->setChecked(true);
    auto* collision = new QVBoxLayout(CollisionGroupBox);
    collision->addWidget(MoveEvents);
    collision->addWidget(Donotmove);

    // Radio buttons exclude one another within the same parent, so the two questions need a box
    // each to be answered independently.
    ShortenGroupBox = new QGroupBox(QStringLiteral("When shortening event:"), Page1);
    ShortLeaveEvent = new QRadioButton(QStringLiteral("&Leave other events"), ShortenGroupBox);
    ShortMoveEvent = new QRadioButton(QStringLiteral("&Move events on the right left"), ShortenGroupBox);
    ShortLeaveEvent->setChecked(true);
    auto* shorten = new QVBoxLayout(ShortenGroupBox);
    shorten->addWidget(ShortLeaveEvent);
    shorten->addWidget(ShortMoveEvent);

    auto* pageLayout = new QGridLayout(Page1);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(DatesGroup, 0, 0, 1, 2);
    pageLayout->addWidget(descriptionLabel, 1, 0);
    pageLayout->addWidget(Description, 1, 1);
    pageLayout->addWidget(catagoryLabel, 2, 0);
    pageLayout->addWidget(ComboBox1, 2, 1);
    pageLayout->addWidget(CollisionGroupBox, 3, 0, 1, 2);
    pageLayout->addWidget(ShortenGroupBox, 4, 0, 1, 2);

    okbutton = new QPushButton(QStringLiteral("&OK"), this);
    okbutton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    DeleteEvent = new QPushButton(QStringLiteral("Delete event"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DeleteEvent);
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Page1);
    layout->addLayout(buttons);

    // Names for the tests, which reach the controls only through them.
    for (auto [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {Page1, "Page1"},
             {DatesGroup, "DatesGroup"},
             {MaskDate1, "MaskDate1"},
             {MaskDate2, "MaskDate2"},
             {FullDate1, "FullDate1"},
             {FullDate2, "FullDate2"},
             {CalendarButton1, "CalendarButton1"},
             {CalendarButton2, "CalendarButton2"},
             {Description, "Description"},
             {ComboBox1, "ComboBox1"},
             {CollisionGroupBox, "CollisionGroupBox"},
             {MoveEvents, "MoveEvents"},
             {Donotmove, "Donotmove"},
             {ShortenGroupBox, "ShortenGroupBox"},
             {ShortLeaveEvent, "ShortLeaveEvent"},
             {ShortMoveEvent, "ShortMoveEvent"},
             {okbutton, "okbutton"},
             {CancelButton, "CancelButton"},
             {DeleteEvent, "DeleteEvent"},
         })
        widget->setObjectName(QString::fromLatin1(name));

    // Reading order: each date with its calendar button, then the fields below them, and
    // the buttons of the last row from the left.
    {
        // Qt sets the order pair by pair, so each control is linked to the one before it and the
        // pairs must be made from first to last.
        QWidget* previous = nullptr;
        for (QWidget* w : std::initializer_list<QWidget*>{MaskDate1, CalendarButton1, MaskDate2, CalendarButton2,
                                                           Description, ComboBox1, MoveEvents, Donotmove,
                                                           ShortLeaveEvent, ShortMoveEvent, DeleteEvent, okbutton,
                                                           CancelButton}) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }

    connect(MaskDate1, &TMaskEdit::Changed, this, &TEventProperty::MaskDate1Change);
    connect(MaskDate2, &TMaskEdit::Changed, this, &TEventProperty::MaskDate2Change);
    // Both calendar buttons share one slot, which asks for the sender to tell them apart.
    connect(CalendarButton1, &QPushButton::clicked, this, &TEventProperty::MaskDate1Click);
    connect(CalendarButton2, &QPushButton::clicked, this, &TEventProperty::MaskDate1Click);
    connect(okbutton, &QPushButton::clicked, this, &TEventProperty::okbuttonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DeleteEvent, &QPushButton::clicked, this, &TEventProperty::DeleteEventClick);
    FormCreate();
}

TEventProperty::~TEventProperty() = default;

void TEventProperty::FormCreate() {
    ComboBox1->clear();
    Description->clear();
}

// Prefers the program's shared converter and makes its own at first need when there is none. The
// year is read from the clock just once, when that own converter is made.
const DateText& TEventProperty::Dates() {
    if (state_.Dates) return *state_.Dates;
    if (!ownDates_) ownDates_ = std::make_unique<DateText>(state_.Regional, DecodeDate(clock_.Now()).Year);
    return *ownDates_;
}

// Finds the row from the current numbers, or null when they point nowhere. Counts are capped at
// the number of slots, so a count larger than the array cannot lead past its end. The pointer goes
// into the plan, so each method fetches it anew instead of keeping it. A plan must be set before
// this is called.
Process* TEventProperty::TheProcess() {
    Plan& plan = *state_.ThePlan;
    if (CurrentProject < 0 || CurrentProject >= std::min(plan.NrProjects, kProjectSlots)) return nullptr;
    Project& project = plan.Projects[static_cast<size_t>(CurrentProject)];
    if (CurrentProcess < 0 || CurrentProcess >= std::min(project.NrProcesses, kProcessSlots)) return nullptr;
    return &project.Processes[static_cast<size_t>(CurrentProcess)];
}

// Sets the dialog up for a new event. False means that the row does not exist or has no room for
// another event; the controls then still hold their earlier contents, so the dialog should not be
// opened.
bool TEventProperty::PrepareCreate(int project, int process, double start, double end) {
    CurrentProject = project;
    CurrentProcess = process;
    Process* row = TheProcess();
    if (!row || row->NrEvents >= kMaxEditEvents) return false;
    CurrentEvent = -1;
    SetMode(Mode::Create);
    MaskDate1->SetText(ToQt(Dates().Format(start)));
    MaskDate2->SetText(ToQt(Dates().Format(end)));
    Description->clear();
    originalDescription_.clear();
    // A new event has no earlier length to be shortened from.
    ShortLeaveEvent->setEnabled(false);
    ShortMoveEvent->setEnabled(false);
    return true;
}

// Sets the dialog up for an existing event. The number is checked against the row before it is
// narrowed to the 8-bit member.
bool TEventProperty::PrepareModify(int project, int process, int event) {
    CurrentProject = project;
    CurrentProcess = process;
    Process* row = TheProcess();
    if (!row || event < 0 || event >= std::min(row->NrEvents, kEventSlots)) return false;
    const Event& e = row->Events[static_cast<size_t>(event)];
    CurrentEvent = static_cast<std::int8_t>(event);
    SetMode(Mode::Modify);
    MaskDate1->SetText(ToQt(Dates().Format(e.StartDate)));
    MaskDate2->SetText(ToQt(Dates().Format(e.EndDate)));
    Description->setText(ToQt(e.Description));
    // A long description shows its beginning, not its end.
    Description->setCursorPosition(0);
    // Kept in its stored form: it goes along when the edited text is converted back, and
    // OpenFields reports it as the text the event had.
    originalDescription_ = e.Description;
    ShortLeaveEvent->setEnabled(true);
    ShortMoveEvent->setEnabled(true);
    return true;
}

void TEventProperty::SetMode(Mode mode) {
    mode_ = mode;
    setWindowTitle(mode == Mode::Create ? QStringLiteral("Create new event") : QStringLiteral("Modify event"));
}

// Gives the fields as they stand, or nothing when the dialog is not showing or its row is gone.
// Dates are taken as typed and not parsed, so a half-typed date is kept too.
std::optional<EventDialogFields> TEventProperty::OpenFields() const {
    if (!isVisible()) return std::nullopt;
    const Plan& plan = *state_.ThePlan;
    if (CurrentProject < 0 || CurrentProject >= std::min(plan.NrProjects, kProjectSlots)) return std::nullopt;
    const Project& project = plan.Projects[static_cast<size_t>(CurrentProject)];
    if (CurrentProcess < 0 || CurrentProcess >= std::min(project.NrProcesses, kProcessSlots)) return std::nullopt;
    EventDialogFields f;
    f.Modify = mode_ == Mode::Modify;
    f.Project = project.Name;
    f.Process = project.Processes[static_cast<size_t>(CurrentProcess)].Name;
    f.Event = CurrentEvent;
    f.EventWas = originalDescription_;
    f.Start = FromQt(MaskDate1->Text());
    f.End = FromQt(MaskDate2->Text());
    f.Description = FromQt(Description->text());
    f.Catagory = ComboBox1->currentIndex();
    return f;
}

// Has to come after a Prepare method, which would overwrite these texts, and before the showing.
// The category cannot go into the list yet, as FormShow refills it, so it waits in keptCatagory_.
// A value of -1 is not kept, and FormShow then chooses as usual.
void TEventProperty::PutFields(const EventDialogFields& f) {
    MaskDate1->SetText(ToQt(f.Start));
    MaskDate2->SetText(ToQt(f.End));
    Description->setText(ToQt(f.Description));
    Description->setCursorPosition(0);
    if (f.Catagory >= 0 && f.Catagory < CategoryTable::Size()) keptCatagory_ = f.Catagory;
}

// The redraw follows every way of closing, Cancel included, since the calendar may have had a box
// drawn in the meantime.
int TEventProperty::Open() {
    const int result = RunModal ? RunModal() : exec();
    if (Links.DrawEverything) Links.DrawEverything();
    return result;
}

void TEventProperty::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not move or resize a window the user has placed. The size is settled
    // first because the place depends on it.
    if (!event->spontaneous()) {
        BringToShownSize(*this);
        KeepOnScreen(*this);
    }
}

// Refills the list at showing time, so that it has the names the table holds now. An existing
// event selects its own category if that is in range; a new one starts at -1, which makes the user
// choose before OK works.
void TEventProperty::FormShow() {
    ComboBox1->clear();
    // The items' own texts are what the list measures its width by: shortened here, drawn
    // shortened to the row by the delegate.
    const QFontMetrics metrics(ComboBox1->font());
    for (int i = 0; i < CategoryTable::Size(); ++i)
        ComboBox1->addItem(metrics.elidedText(ToQt(state_.Catagories[i].Name), Qt::ElideRight,
                                              ComboBox1->ShownNameWidth()));
    int selected = -1;
    if (CurrentEvent != -1) {
        if (Process* row = TheProcess(); row && CurrentEvent >= 0 && CurrentEvent < row->NrEvents) {
            const int catagory = row->Events[static_cast<size_t>(CurrentEvent)].Catagory;
            if (catagory >= 0 && catagory < CategoryTable::Size()) selected = catagory;
        }
    }
    // A kept category wins over the event's own. Taking it empties the member, so it counts for
    // one showing and not for the next event.
    if (keptCatagory_) selected = *std::exchange(keptCatagory_, std::nullopt);
    ComboBox1->setCurrentIndex(selected);
    DeleteEvent->setEnabled(mode_ == Mode::Modify);
    MaskDate2->setFocus();
}

// Writes the date out beside its field, or clears the label when the field holds no usable date.
// OpenCalendarFor relies on that empty label as its test.
void TEventProperty::ShowFullDate(const TMaskEdit& field, QLabel& label) {
    const std::optional<double> day = FieldDate(field, Dates());
    label.setText(day ? ToQt(CapitalizeFirst(FormatDateTime("ddddd", *day, state_.Regional))) : QString());
}

void TEventProperty::MaskDate1Change() { ShowFullDate(*MaskDate1, *FullDate1); }
void TEventProperty::MaskDate2Change() { ShowFullDate(*MaskDate2, *FullDate2); }

void TEventProperty::MaskDate1Click() {
    auto* button = qobject_cast<QPushButton*>(sender());
    // Any sender other than the first button, or none at all, counts as the button of the end
    // date.
    OpenCalendarFor(button == CalendarButton1 ? CalendarButton1 : CalendarButton2);
}

void TEventProperty::OpenCalendarFor(QPushButton* button) {
    const bool start = button == CalendarButton1;
    TMaskEdit* field = start ? MaskDate1 : MaskDate2;
    QLabel* label = start ? FullDate1 : FullDate2;
    // Without a usable date the field gets today's, so the picker opens there instead of showing
    // the invalid-date error. The floor drops the time of day: 45000.75 becomes 45000. The date
    // stays in the field even if the picker is cancelled.
    if (label->text().isEmpty()) field->SetText(ToQt(Dates().Format(std::floor(clock_.Now()))));
    const QPoint at = EventDialogPickerPlace(*this, *button, *DatesGroup, *Page1, picker_.height());
    if (!PickDateIntoField(picker_, *field, Dates(), prompts_, at)) return;
    // The redraw comes before the box, which would otherwise be painted over. The box needs both
    // dates, as it spans from one to the other.
    if (Links.DrawEverything) Links.DrawEverything();
    const std::optional<double> s = FieldDate(*MaskDate1, Dates());
    const std::optional<double> e = FieldDate(*MaskDate2, Dates());
    if (s && e && Links.DrawBox) Links.DrawBox(*s, *e);
}

// Checked here because CreateNewEvent takes the list's index as it is, and -1 is no category.
void TEventProperty::okbuttonClick() {
    if (ComboBox1->currentIndex() < 0) {
        prompts_.ShowMessage(kMustChooseCategory);
        return;
    }
    CreateNewEvent();
}

// Stores the dialog's contents for a new and an existing event alike. All input is checked and
// gathered before the row is touched, so a false return from these checks leaves the plan as it
// was and the dialog open.
bool TEventProperty::CreateNewEvent() {
    EventChange change;
    // Start is checked before end, so with two bad dates the user is told of the start first and
    // the focus goes there.
    for (auto [field, date] : {std::pair{MaskDate1, &change.Start}, std::pair{MaskDate2, &change.End}}) {
        const std::string text = FromQt(field->Text());
        const std::optional<double> day = FieldDate(*field, Dates());
        if (!day) {
            prompts_.ShowMessage(InvalidDateMessage(text), MessageIcon::Error);
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
        *date = *day;
    }
    Process* row = TheProcess();
    if (!row) return false;
    // Gives nothing when the text cannot be stored in the plan file, and the message then names
    // that file.
    const std::optional<std::string> description =
        FromQtAs(Description->text(), originalDescription_, state_.Shared.Plan.Encoding);
    if (!description) {
        prompts_.ShowMessage(CannotStoreMessage(FromQt(Description->text()), BaseNameOf(state_.ProjectFile)),
                             MessageIcon::Warning);
        return false;
    }
    change.Description = *description;
    change.Catagory = ComboBox1->currentIndex();
    change.NewEventMode = mode_ == Mode::Create;
    change.CurrentEvent = CurrentEvent;
    change.Collision = CollisionChoice();
    change.Shorten = ShortenChoice();

    // The namespace is spelled out because this method hides the free function of the same name. A
    // message is shown whether or not the change was accepted, so an accepted change can carry one
    // too.
    const EventChangeResult result = veldrin::CreateNewEvent(*row, change);
    if (!result.Message.empty()) prompts_.ShowMessage(result.Message);
    if (!result.Accepted) return false;
    // The name is meant for the step that follows, so it is given before the save. A changed event
    // described as Paint reads "change event 'Paint'".
    state_.Undo.NameNextStep((mode_ == Mode::Create ? "create event '" : "change event '") + change.Description + "'");
    Save();
    accept();
    return true;
}

void TEventProperty::DeleteEventClick() {
    Process* row = TheProcess();
    if (mode_ == Mode::Create || !row || CurrentEvent < 0 || CurrentEvent >= std::min(row->NrEvents, kEventSlots))
        return;
    // Copied first, as the event is no longer in the row when the undo step gets its name.
    const std::string deleted = row->Events[static_cast<size_t>(CurrentEvent)].Description;
    if (!veldrin::DeleteEvent(*row, CurrentEvent)) return;
    state_.Undo.NameNextStep("delete event '" + deleted + "'");
    Save();
    accept();
}

CollisionRule TEventProperty::CollisionChoice() const {
    return Donotmove->isChecked() ? CollisionRule::DoNotMove : CollisionRule::MoveEvents;
}

// Disabling the buttons does not uncheck them, so for a new event this still gives the choice last
// made.
ShortenRule TEventProperty::ShortenChoice() const {
    return ShortMoveEvent->isChecked() ? ShortenRule::MoveEvents : ShortenRule::LeaveEvents;
}

// Without a link nothing is written, and the change stays in the plan in memory.
void TEventProperty::Save() {
    if (Links.SaveProjects) Links.SaveProjects(false);
}

}  // namespace veldrin
