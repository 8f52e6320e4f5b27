// The "Appointments" page: the appointment list, its buttons and the reminder options.
#include "appointments/AppointmentsPage.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appointments/AppointmentUnit.h"
#include "appointments/Appointments.h"
#include "appointments/ReminderSound.h"
#include "appointments/TimeText.h"
#include "appointments/TrayFlasher.h"
#include "dialogs/ChooseDate.h"
#include "dialogs/DatePickerRules.h"
#include "plan/DateText.h"
#include "plan/TextCase.h"
#include "platform/HelpTopic.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"

namespace veldrin {

namespace {

// Both intervals are in milliseconds. StartReminders arms the timer with the first and
// AppointTimerTimer swaps in the second at the first tick, so a reminder that is already due at
// the start does not wait a whole minute.
constexpr int kFirstCheckMs = 5000;
constexpr int kCheckEveryMs = 60000;
constexpr int kAppointmentListHelpTopic = 32;
constexpr int kDisplayMessageHelpTopic = 33;

// Past, later today, later day: a grey, a green and a blue dot with a clock hand.
QIcon RowPicture(QColor fill) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined pixels; without this fill the corners around the dot would show
    // whatever was in memory.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    // The dot runs from 1.5 to 14.5, so its 1-pixel outline covers 1 to 15 and is not cut off at
    // the 16-pixel edge. Its centre is 1.5 + 6.5 = 8, which is where both clock hands start.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 8));
    // The painter has to let go of the pixmap before the icon takes its copy, because a pixmap
    // should not be copied while it is being painted on.
    p.end();
    return QIcon(pixmap);
}


}  // namespace

// Hands the outcome of a reminder check to the page: CheckReminders decides what is due and calls
// these methods, which pass the work to the flasher and to the two replaceable functions. Being
// nested, the class can reach the private flasher_. It keeps only a reference, so it must not
// outlive the page; AppointTimerTimer makes one on the stack for each check.
class AppointmentsPage::Effects : public ReminderEffects {
public:
    explicit Effects(AppointmentsPage& page) : page_(page) {}
    void StartFlashing() override { page_.flasher_->Start(); }
    void PlaySound(const std::string& file) override {
        // Calling an empty std::function throws, so an unset function is skipped here and in
        // NotifyDesktop.
        if (page_.PlaySoundFile) page_.PlaySoundFile(ToQt(file));
    }
    void NotifyDesktop(const TAppointment& appointment) override {
        if (page_.NotifyDesktop) page_.NotifyDesktop(appointment);
    }

private:
    AppointmentsPage& page_;
};

// Builds the widgets, the menu and the timer, but reads no file, makes no dialog and starts no
// check. LoadAppointments, CreateDialogs and StartReminders do that later, when the caller has the
// settings ready. The buttons and the menu actions are connected to the same slots, so both ways
// of editing behave alike.
AppointmentsPage::AppointmentsPage(AppState& state, UserPrompts& prompts, const Clock& clock,
                                   TTrayIcon& tray, QWidget* window, QWidget* parent)
    : QWidget(parent),
      state_(state),
      prompts_(prompts),
      clock_(clock),
      flasher_(new TrayFlasher(tray, window, this)),
      sound_(std::make_unique<ReminderSound>()) {
    setObjectName(QStringLiteral("AppointmentsPage"));

    ManagementGroup = new QGroupBox(QStringLiteral("Management:"), this);
    AddAppointment = new QPushButton(QStringLiteral("Add"), ManagementGroup);
    AddAppointment->setObjectName(QStringLiteral("AddAppointment"));
    ModifyAppointment = new QPushButton(QStringLiteral("Modify"), ManagementGroup);
    ModifyAppointment->setObjectName(QStringLiteral("ModifyAppointment"));
    DeleteAppointment = new QPushButton(QStringLiteral("Delete"), ManagementGroup);
    DeleteAppointment->setObjectName(QStringLiteral("DeleteAppointment"));
    auto* management = new QVBoxLayout(ManagementGroup);
    management->addWidget(AddAppointment);
    management->addWidget(ModifyAppointment);
    management->addWidget(DeleteAppointment);

    NotificationGroup = new QGroupBox(QStringLiteral("Notification:"), this);
    DisplayMessageBox = new QCheckBox(QStringLiteral("Display message"), NotificationGroup);
    DisplayMessageBox->setObjectName(QStringLiteral("DisplayMessage"));
    SetHelpTopic(DisplayMessageBox, kDisplayMessageHelpTopic);
    PlaySoundCheckBox = new QCheckBox(QStringLiteral("Play sound"), NotificationGroup);
    PlaySoundCheckBox->setObjectName(QStringLiteral("PlaySoundCheckBox"));
    SoundToPlayEdit = new QLineEdit(NotificationGroup);
    SoundToPlayEdit->setObjectName(QStringLiteral("SoundToPlay"));
    SoundToPlayEdit->setToolTip(QStringLiteral("Double click to browse for file"));
    SoundToPlayEdit->installEventFilter(this);
    auto* notification = new QVBoxLayout(NotificationGroup);
    notification->addWidget(DisplayMessageBox);
    notification->addWidget(PlaySoundCheckBox);
    notification->addWidget(SoundToPlayEdit);

    AppointMentList = new QTreeWidget(this);
    AppointMentList->setObjectName(QStringLiteral("AppointMentList"));
    // The columns must exist before SetColumnWidths below can give them a width.
    AppointMentList->setColumnCount(3);
    AppointMentList->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"),
                                      QStringLiteral("Description")});
    AppointMentList->setRootIsDecorated(false);
    AppointMentList->setItemsExpandable(false);
    AppointMentList->setUniformRowHeights(true);
    AppointMentList->setSelectionMode(QAbstractItemView::SingleSelection);
    AppointMentList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AppointMentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AppointMentList->header()->setStretchLastSection(false);
    AppointMentList->header()->setSectionsMovable(false);
    AppointMentList->setIconSize(QSize(16, 16));
    // The selection stays as visible as with the focus.
    QPalette palette = AppointMentList->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    AppointMentList->setPalette(palette);
    AppointMentList->installEventFilter(this);
    // Two filters are needed because a scrolling view gets its key presses itself but its mouse
    // events through the viewport. eventFilter tells the two apart by the watched object.
    AppointMentList->viewport()->installEventFilter(this);
    SetHelpTopic(AppointMentList, kAppointmentListHelpTopic);
    SetColumnWidths(kDefaultColumnWidths);

    PopupMenu1 = new QMenu(AppointMentList);
    Addnewappointment1 = PopupMenu1->addAction(QStringLiteral("Add new appointment"));
    Addnewappointment1->setShortcut(QKeySequence(Qt::Key_Insert));
    Modifyappointment1 = PopupMenu1->addAction(QStringLiteral("Modify appointment"));
    Deleteappointment1 = PopupMenu1->addAction(QStringLiteral("Delete appointment"));
    Deleteappointment1->setShortcut(QKeySequence(Qt::Key_Delete));
    Skipnextoccurrence1 = PopupMenu1->addAction(QStringLiteral("Skip next occurrence"));
    // The enabled state is worked out each time the menu opens, since the selection and the repeat
    // rules change in between. An action without a selected row, or on an appointment that does
    // not repeat, is greyed out.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const int k = SelectedRow();
        Skipnextoccurrence1->setEnabled(k >= 0 && state_.Appointments.Appointments[static_cast<size_t>(k)].Repeat.Repeats());
    });
    // The menu's shortcuts work while the list has the focus, as a pop-up menu's do.
    for (QAction* action : {Addnewappointment1, Modifyappointment1, Deleteappointment1}) {
        // This context limits a shortcut to the widgets its action was added to, which is why each
        // action is also added to the list. Insert and Delete typed into the sound path field
        // therefore still edit the text there.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        AppointMentList->addAction(action);
    }
    AppointMentList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scrolling view reports the position in viewport coordinates, so the viewport does the
    // mapping; mapping through the list itself would be off by the header's height.
    connect(AppointMentList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(AppointMentList->viewport()->mapToGlobal(at)); });

    auto* left = new QVBoxLayout;
    left->addWidget(ManagementGroup);
    left->addWidget(NotificationGroup);
    left->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left);
    layout->addWidget(AppointMentList, 1);

    connect(AddAppointment, &QPushButton::clicked, this, &AppointmentsPage::AddAppointmentClick);
    connect(ModifyAppointment, &QPushButton::clicked, this, &AppointmentsPage::ModifyAppointmentClick);
    connect(DeleteAppointment, &QPushButton::clicked, this, &AppointmentsPage::DeleteAppointmentClick);
    connect(Addnewappointment1, &QAction::triggered, this, &AppointmentsPage::AddAppointmentClick);
    connect(Modifyappointment1, &QAction::triggered, this, &AppointmentsPage::ModifyAppointmentClick);
    connect(Deleteappointment1, &QAction::triggered, this, &AppointmentsPage::DeleteAppointmentClick);
    connect(Skipnextoccurrence1, &QAction::triggered, this, &AppointmentsPage::SkipNextOccurrenceClick);

    // The order is fixed by veldrin::RowPicture, whose result 0, 1 or 2 is used directly as the
    // index into this array.
    rowPictures_ = {RowPicture(QColor(150, 150, 150)), RowPicture(QColor(40, 160, 60)),
                    RowPicture(QColor(40, 90, 190))};

    AppointTimer = new QTimer(this);
    AppointTimer->setInterval(kFirstCheckMs);
    connect(AppointTimer, &QTimer::timeout, this, &AppointmentsPage::AppointTimerTimer);
    AnimateTrayiconTimer = flasher_->AnimateTrayiconTimer();

    // This default can be replaced from outside. Effects calls through the member, so a
    // replacement takes effect from the next sound on.
    PlaySoundFile = [this](const QString& file) { sound_->Play(file); };
}

// Defined here and not in the header because the unique_ptr to ReminderSound needs the complete
// type to delete it, and the header only declares that class.
AppointmentsPage::~AppointmentsPage() = default;

// The returned reference is dropped on purpose: the call only makes the editor now instead of at
// the first click.
void AppointmentsPage::CreateDialogs() { AppointmentForm(); }

TAppointmentForm& AppointmentsPage::AppointmentForm() {
    // Made after the start-up has fixed the date pattern, which the editor reads with.
    if (!form_) {
        // Dates is dereferenced here, so it must be set before the first call. The editor gets the
        // page as its parent and is never replaced, so the returned reference stays good as long
        // as the page lives.
        form_ = new TAppointmentForm(*state_.Dates, prompts_, this);
        // The picker is looked up at each call and not when the editor is made, so one given
        // through SetDatePicker afterwards is still used.
        form_->Picker = [this] {
            // Until the main window hands out the one picker of the program, the page
            // keeps its own.
            if (!datePicker_) datePicker_ = new TDateForm(state_.Regional, this);
            return datePicker_;
        };
    }
    return *form_;
}

void AppointmentsPage::StartReminders() {
    // The interval is set again because an earlier check leaves it at one minute; without this a
    // second start would wait 60 seconds for its first check instead of 5.
    AppointTimer->setInterval(kFirstCheckMs);
    AppointTimer->start();
}

// ---------------------------------------------------------------------------------------
// Settings link

bool AppointmentsPage::DisplayMessage() const { return DisplayMessageBox->isChecked(); }
// The page keeps no copy of the reminder options: the two check boxes and the path field hold
// them, and each reminder check reads them from there. A changed setting thus counts from the next
// check without further notice.
void AppointmentsPage::SetDisplayMessage(bool on) { DisplayMessageBox->setChecked(on); }
bool AppointmentsPage::PlaySound() const { return PlaySoundCheckBox->isChecked(); }
void AppointmentsPage::SetPlaySound(bool on) { PlaySoundCheckBox->setChecked(on); }
std::string AppointmentsPage::SoundToPlay() const { return FromQt(SoundToPlayEdit->text()); }
void AppointmentsPage::SetSoundToPlay(const std::string& path) { SoundToPlayEdit->setText(ToQt(path)); }

// These are the widths as shown, including any widening done by WidenColumnsToContent, so they can
// be larger than those last given to SetColumnWidths.
std::array<int, 3> AppointmentsPage::ColumnWidths() const {
    return {AppointMentList->columnWidth(0), AppointMentList->columnWidth(1), AppointMentList->columnWidth(2)};
}

void AppointmentsPage::SetColumnWidths(const std::array<int, 3>& widths) {
    for (int k = 0; k < 3; ++k) AppointMentList->setColumnWidth(k, widths[static_cast<size_t>(k)]);
    WidenColumnsToContent();
}

// ---------------------------------------------------------------------------------------
// The table and its file

void AppointmentsPage::LoadAppointments() {
    // The qualified name is needed: inside the class the plain name finds the member function,
    // which hides the free one. The same holds for SaveAppointments, and for AddAppointment and
    // DeleteAppointment, which are buttons here.
    LoadResult result = veldrin::LoadAppointments(state_.AppDir, state_.Regional,
                                                  state_.Dates->CurrentYear(), state_.Appointments);
    if (result == LoadResult::NotFound) return;
    // A read error does not end the loading. The entries read before the fault are in the table
    // and are listed after the message.
    if (result == LoadResult::ReadError) prompts_.ShowMessage(std::string(kAppointmentReadError));
    UpdateAppointments();
}

void AppointmentsPage::SaveAppointments() {
    // A failed write is only reported; the change stays in the table. As the whole table is
    // written each time, the next successful save includes it.
    if (!veldrin::SaveAppointments(state_.AppDir, state_.Appointments, state_.Regional))
        prompts_.ShowMessage(std::string(kAppointmentWriteError));
}

// Sorts the table and rebuilds the whole list from it, one row per slot in slot order. SelectedRow
// relies on this match between row and slot, so every change to the table must be followed by this
// call. Sorting may move an appointment to another slot, so an index or a reference taken before
// the call must not be used after it.
void AppointmentsPage::UpdateAppointments() {
    // Clearing also drops the selection, so after any update SelectedRow gives -1 until the user
    // picks a row again.
    AppointMentList->clear();
    AppointmentTable& table = state_.Appointments;
    SortAppointments(table);
    double now = clock_.Now();
    DateTimeFormat shortTime("t", state_.Regional);
    QList<QTreeWidgetItem*> rows;
    for (int k = 0; k < table.AppointmentCount; ++k) {
        const TAppointment& a = table.Appointments[static_cast<size_t>(k)];
        auto* row = new QTreeWidgetItem;
        row->setText(0, ToQt(CapitalizeFirst(FormatDateTime("dddddd", a.AppointmentTime, state_.Regional))));
        // A repeating one is as near as its next occurrence; one whose repeat has ended is past.
        const double pictured =
            a.Repeat.Repeats() ? NextOccurrence(a.AppointmentTime, a.Repeat, now).value_or(a.AppointmentTime)
                               : a.AppointmentTime;
        // An example: a weekly appointment first held last Monday, seen on a Wednesday, has its
        // next occurrence on the coming Monday and gets picture 2. Once its repeat has ended there
        // is no next occurrence, its first moment is used instead, and it gets picture 0.
        row->setIcon(0, rowPictures_[static_cast<size_t>(veldrin::RowPicture(pictured, now))]);
        row->setText(1, ToQt(shortTime.Format(a.AppointmentTime)));
        row->setText(2, ToQt(a.Description));
        rows.append(row);
    }
    AppointMentList->addTopLevelItems(rows);
    WidenColumnsToContent();
}

void AppointmentsPage::WidenColumnsToContent() {
    // The date and the time are read whole or not at all; the stored widths stay the
    // least they get. The description may run on past the edge, where it scrolls.
    for (int k = 0; k < 2; ++k) {
        // The width before resizing is the lower limit. With 150 stored and 110 needed the column
        // goes back to 150; with 80 stored and 110 needed it stays at 110. As a widened column
        // becomes the limit of the next call, columns do not shrink when a long entry goes away.
        const int stored = AppointMentList->columnWidth(k);
        AppointMentList->resizeColumnToContents(k);
        if (AppointMentList->columnWidth(k) < stored) AppointMentList->setColumnWidth(k, stored);
    }
}

// Gives the table slot of the selected row, or -1 when nothing is selected. The row number can
// serve as the slot because UpdateAppointments adds the rows in slot order; a row beyond the used
// slots counts as no selection.
int AppointmentsPage::SelectedRow() const {
    QList<QTreeWidgetItem*> selected = AppointMentList->selectedItems();
    if (selected.isEmpty()) return -1;
    int row = AppointMentList->indexOfTopLevelItem(selected.first());
    return row < state_.Appointments.AppointmentCount ? row : -1;
}

// Converts the fields in the order date, time, warn time, repeat end, and stops at the first that
// fails, so the user sees one message at a time. The moment and the warn time are written only
// when everything converts, but the repeat rule may already be filled when its end date fails.
// Callers must therefore use the results only after Field::None.
TAppointmentForm::Field AppointmentsPage::ReadForm(const TAppointmentForm::Result& answer, double& when,
                                                   double& warn, RepeatRule& repeat) {
    using Field = TAppointmentForm::Field;
    // A place left empty is half typed: "00:1_" is not one minute, whatever it reads as.
    auto date = answer.DateLeftEmpty ? std::nullopt : state_.Dates->Parse(FromQt(answer.Date));
    if (!date) {
        prompts_.ShowMessage(InvalidDateMessage(FromQt(answer.Date)), MessageIcon::Error);
        return Field::Date;
    }
    auto time = answer.TimeLeftEmpty ? std::nullopt : ParseTime(FromQt(answer.Time), state_.Regional);
    if (!time) {
        prompts_.ShowMessage(InvalidTimeMessage(FromQt(answer.Time)), MessageIcon::Error);
        return Field::Time;
    }
    auto warnTime = answer.WarnLeftEmpty ? std::nullopt : ParseTime(FromQt(answer.WarnBefore), state_.Regional);
    if (!warnTime) {
        prompts_.ShowMessage(InvalidTimeMessage(FromQt(answer.WarnBefore)), MessageIcon::Error);
        return Field::WarnBefore;
    }
    repeat = answer.Repeat;
    // The end date matters only for a rule that ends on a date; for other rules an empty or wrong
    // text in that field is ignored.
    if (repeat.End == RepeatEnd::Until) {
        auto until = answer.RepeatUntilLeftEmpty ? std::nullopt : state_.Dates->Parse(FromQt(answer.RepeatUntil));
        if (!until) {
            prompts_.ShowMessage(InvalidDateMessage(FromQt(answer.RepeatUntil)), MessageIcon::Error);
            return Field::RepeatUntil;
        }
        repeat.UntilDay = *until;
    }
    when = CombineDateAndTime(*date, *time);
    warn = *warnTime;
    return Field::None;
}

// Makes the check the editor is given for its OK button. It runs ReadForm for its verdict and
// messages and throws the converted values away, so the click handlers convert the accepted answer
// once more. The flag is captured by value because the check is called after this function has
// returned.
TAppointmentForm::Check AppointmentsPage::CheckOnOk(bool onlyWhenEdited) {
    return [this, onlyWhenEdited](const TAppointmentForm::Result& answer) {
        // Modify without an edit stores nothing, so there is nothing to check.
        if (onlyWhenEdited && !answer.Edited) return TAppointmentForm::Field::None;
        double when = 0, warn = 0;
        RepeatRule repeat;
        return ReadForm(answer, when, warn, repeat);
    };
}

void AppointmentsPage::AddAppointmentClick() {
    // At 14:20 this proposes 15:00 today; at 23:30 it proposes midnight of the next day, so the
    // date field must be filled from the same value and not from the current day.
    const double proposed = NextFullHour(clock_.Now());
    // The description is left as the last showing had it.
    const std::optional<TAppointmentForm::Result> answer =
        AppointmentForm().Ask(TAppointmentForm::Mode::Add,
                              {ToQt(state_.Dates->Format(proposed)), ToQt(TimeFieldText(proposed, state_.Regional)),
                               QStringLiteral("00:10"), std::nullopt, RepeatRule{},
                               ToQt(state_.Dates->Format(std::floor(proposed)))},
                              CheckOnOk(false));
    if (answer) {
        double when = 0, warn = 0;
        RepeatRule repeat;
        if (ReadForm(*answer, when, warn, repeat) != TAppointmentForm::Field::None) return;
        // A full table is found only after the editor is answered; the answer is then dropped and
        // the user told why.
        if (state_.Appointments.Full()) {
            prompts_.ShowMessage(std::string(kAppointmentTableFull));
        } else {
            TAppointment a;
            a.AppointmentTime = when;
            a.Description = FromQt(answer->Description);
            a.WarnBefore = warn;
            a.Repeat = std::move(repeat);
            veldrin::AddAppointment(state_.Appointments, std::move(a));
        }
    }
    // The save comes before the sort in UpdateAppointments, so the new entry stands last in the
    // file until a later save. This does no harm, since loading ends in the same sort.
    SaveAppointments();
    UpdateAppointments();
}

void AppointmentsPage::ModifyAppointmentClick() {
    int k = SelectedRow();
    if (k < 0) return;
    AppointmentTable& table = state_.Appointments;
    // The alert ends as soon as its appointment is opened for editing, even if the editor is then
    // cancelled.
    if (table.Alerting == k) StopReminderAlert();
    const TAppointment& a = table.Appointments[static_cast<size_t>(k)];
    const std::optional<TAppointmentForm::Result> answer =
        AppointmentForm().Ask(TAppointmentForm::Mode::Modify,
                              {ToQt(state_.Dates->Format(a.AppointmentTime)),
                               ToQt(TimeFieldText(a.AppointmentTime, state_.Regional)),
                               ToQt(WarnFieldText(a.WarnBefore, state_.Regional)), ToQt(a.Description), a.Repeat,
                               ToQt(state_.Dates->Format(a.Repeat.End == RepeatEnd::Until
                                                             ? a.Repeat.UntilDay
                                                             : std::floor(a.AppointmentTime)))},
                              CheckOnOk(true));
    // Cancelling, or pressing OK without an edit, leaves the table and the file untouched. This
    // matches CheckOnOk(true), which lets an unedited answer pass unchecked.
    if (!answer || !answer->Edited) return;
    double when = 0, warn = 0;
    RepeatRule repeat;
    // All are converted before any is stored, so a field that does not convert leaves the
    // appointment as it was.
    if (ReadForm(*answer, when, warn, repeat) != TAppointmentForm::Field::None) return;
    TAppointment& slot = table.Appointments[static_cast<size_t>(k)];
    slot.AppointmentTime = when;
    // An unchanged description keeps its bytes; a changed one of single-byte text stays
    // single-byte where it can (the file is this user's own, so UTF-8 does elsewhere).
    slot.Description = FromQtAs(answer->Description, slot.Description, EncodingOf(slot.Description))
                           .value_or(FromQt(answer->Description));
    slot.WarnBefore = warn;
    slot.Repeat = std::move(repeat);
    SaveAppointments();
    UpdateAppointments();
}

void AppointmentsPage::DeleteAppointmentClick() {
    int k = SelectedRow();
    if (k < 0) return;
    // Must come before the deletion: afterwards slot k holds the following appointment or none,
    // and the alert would point at the wrong one.
    if (state_.Appointments.Alerting == k) StopReminderAlert();
    veldrin::DeleteAppointment(state_.Appointments, k);
    SaveAppointments();
    UpdateAppointments();
}

// Adds the day of the next occurrence to the rule's skipped days, so the following search passes
// over it. The appointment's own moment is not changed. Using it again skips the occurrence after
// that, until the rule has none left and the call does nothing.
void AppointmentsPage::SkipNextOccurrenceClick() {
    const int k = SelectedRow();
    if (k < 0) return;
    TAppointment& a = state_.Appointments.Appointments[static_cast<size_t>(k)];
    if (!a.Repeat.Repeats()) return;
    const std::optional<double> next = NextOccurrence(a.AppointmentTime, a.Repeat, clock_.Now());
    if (!next) return;
    // Only the day is kept, without the time. SplitMoment rounds to whole milliseconds, so a
    // moment that lies a tiny fraction below midnight is not put on the day before.
    const double day = static_cast<double>(SplitMoment(*next).Day);
    std::vector<double>& skipped = a.Repeat.Skipped;
    // Inserting at the upper bound keeps the days ascending, which the search itself depends on:
    // 45005 put into 45000, 45010 goes between the two.
    skipped.insert(std::upper_bound(skipped.begin(), skipped.end(), day), day);
    SaveAppointments();
    UpdateAppointments();
}

void AppointmentsPage::AppointMentListKeyPress(int character) {
    // 13 is the carriage return character; eventFilter passes it for both the main Enter key and
    // the one on the keypad.
    if (character == 13) ModifyAppointmentClick();
}

bool AppointmentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AppointMentList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            AppointMentListKeyPress(13);
            // Returning true ends the event here, so the list does not also act on the key or the
            // double click in its own way.
            return true;
        }
    }
    if (watched == AppointMentList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before it has already selected the row under the pointer.
        ModifyAppointmentClick();
        return true;
    }
    if (watched == SoundToPlayEdit && event->type() == QEvent::MouseButtonDblClick) {
        SoundToPlayDblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Reminders

void AppointmentsPage::AppointTimerTimer() {
    // The timer stands still during the check. A message shown by the check can keep the event
    // loop running, and a tick in that time would start a second check inside the first. Since the
    // timer restarts at the end, the minute counts from the end of the check, not from its
    // beginning.
    AppointTimer->stop();
    AppointTimer->setInterval(kCheckEveryMs);
    // The options are read once at the beginning, so changing a box while a message is open
    // affects only the next check.
    ReminderOptions options{DisplayMessageBox->isChecked(), PlaySoundCheckBox->isChecked(),
                            FromQt(SoundToPlayEdit->text())};
    Effects effects(*this);
    CheckReminders(state_.Appointments, clock_, options, effects, prompts_, state_.Regional);
    AppointTimer->start();
}

void AppointmentsPage::StopReminderAlert() {
    flasher_->Stop();
    // Alerting holds the slot of the appointment being announced, and -1 stands for none. It is
    // reset together with the flashing so that a later edit or deletion of that slot does not stop
    // an alert that is already over.
    state_.Appointments.Alerting = -1;
}

void AppointmentsPage::SoundToPlayDblClick() {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Open;
    request.Title = QStringLiteral("Browse for sound file");
    request.Filter = QStringLiteral("Sound files (*.wav);;All files (*.*)");
    request.DefaultSuffix = QStringLiteral("wav");
    // Without a chosen file the old path stays. The path is stored in absolute form, so it does
    // not depend on the current directory when the sound is played later.
    if (auto file = RunFileDialog(this, request)) SoundToPlayEdit->setText(QFileInfo(*file).absoluteFilePath());
}

}  // namespace veldrin
