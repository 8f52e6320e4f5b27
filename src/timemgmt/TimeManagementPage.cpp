// The Time management page: time entry, the time projects and categories, the usage list and its report.
#include "timemgmt/TimeManagementPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "timemgmt/TimeListMerge.h"
#include "dialogs/ChooseDate.h"
#include "dialogs/DatePickerRules.h"
#include "platform/HelpTopic.h"
#include "platform/MaskEdit.h"
#include "platform/QtConvert.h"
#include "platform/StatusFeedback.h"
#include "timemgmt/AddTimeProjectUnit.h"
#include "timemgmt/PrintTimeUsageFormUnit.h"
#include "timemgmt/PrinterReportCanvas.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeRates.h"
#include "timemgmt/TimeTextRules.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSelection.h"
#include "timemgmt/UsageReport.h"

namespace veldrin {
namespace {

// The field takes two digits on each side of the comma, which is the limit that ToggleTimer quotes
// as 99,99 when a run is too long. Change the mask and that message together.
constexpr const char* kTimeMaskText = "!90,00;1;_";
constexpr const char* kNewNamePrompt = "Enter the new name and click OK.";
// Milliseconds handed to the progress dialog as its minimum duration, so that a short read of the
// usage file goes by without a dialog flashing up.
constexpr int kProgressAfterMs = 400;
// The report's layout is in printer pixels at this resolution: its 200-pixel margins are
// a third of an inch.
constexpr int kReportResolution = 600;

// The caption is read as Latin-1, and an ampersand in it marks the shortcut letter, as in
// "&Print". The object name is separate from the caption, so a caption can change without touching
// whatever finds the button by name. The parent owns the button.
QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The buddy must already exist, so each field is created before the grid asks for its label. The
// label belongs to parent, which is the same group box that holds the field.
QLabel* LabelFor(const char* caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Builds the widgets and wires them, but reads no list: the drop-downs stay empty until
// LoadTimeManagement or ShowRestoredLists fills them from the state. state.Regional must be set
// beforehand, because BuildEntryPage takes the edit masks from it.
TimeManagementPage::TimeManagementPage(AppState& state, SharedFileLock& lock, UserPrompts& prompts, WaitUi& wait,
                                       Clock& clock, QWidget* parent)
    : QWidget(parent), state_(state), lock_(lock), prompts_(prompts), wait_(wait), clock_(clock) {
    setObjectName(QStringLiteral("TimeManagementPage"));
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    // Both tabs are created before the two Build calls below, which use them as parents for
    // everything they make.
    TabSheet6 = new QWidget(PageControl2);
    TabSheet7 = new QWidget(PageControl2);
    PageControl2->addTab(TabSheet6, QStringLiteral("Enter time usage"));
    PageControl2->addTab(TabSheet7, QStringLiteral("View usage"));
    BuildEntryPage();
    BuildUsagePage();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PageControl2, 1);
    layout->addWidget(BuildButtonColumn());

    addTimeProjectForm_ = std::make_unique<TAddTimeProjectForm>(state_, lock_, prompts_, this);
    printConfigureForm_ = std::make_unique<TPrintTimeUsageConfigureForm>(this);
    // Lets the form ask whether rows are selected without knowing the usage list. The question is
    // answered when it is asked, from the selection model that BuildUsagePage made, so
    // BuildUsagePage must have run first.
    printConfigureForm_->AnyRowSelected = [this] { return usageSelection_->HasSelection(); };
    // Held as a replaceable function, so that printing can run without the platform's dialog.
    // False means the user gave up, and PrintTimeUsageClick then leaves without starting a job.
    RunPrintDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, window());
        return dialog.exec() == QDialog::Accepted;
    };

    addTimeProjectForm_->ListsChanged = [this](bool reloaded) {
        // Reading the file back brings the time categories back from their file too.
        if (reloaded) ShowTimeCategories(false);
        // After a reload an index may point at another project, so the choice is dropped. Without
        // a reload it is kept, and ShowTimeProjects then refreshes the client and project ID
        // beside it.
        ShowTimeProjects(!reloaded);
    };
}

TimeManagementPage::~TimeManagementPage() = default;

// Builds the entry tab: the fields of one usage record in the first four rows of the grid, and the
// timer with its rounding and status in the fifth.
void TimeManagementPage::BuildEntryPage() {
    GroupBox8 = new QGroupBox(QStringLiteral("User : "), TabSheet6);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    SetHelpTopic(GroupBox8, 13);

    DateMask = new TMaskEdit(GroupBox8);
    DateMask->setObjectName(QStringLiteral("DateMask"));
    // "!99/99/00;1;_" under a month-day-year form; a form with a four-digit or leading year
    // gets a field it fits in whole, or today's date would be committed cut short.
    DateMask->SetEditMask(ToQt(DateEditMask(state_.Regional)), state_.Regional);
    DateMask->setToolTip(QStringLiteral("Double click to bring up a calendar"));
    // At least 100 pixels, and more where the mask needs it: a size hint of 80 gives 100, a hint
    // of 130 gives 130. A fixed 100 would cut off the longer date forms.
    DateMask->setMaximumWidth(std::max(100, DateMask->minimumSizeHint().width()));
    connect(DateMask, &TMaskEdit::DoubleClicked, this, &TimeManagementPage::DateMaskDblClick);

    TimeUsageMask = new TMaskEdit(GroupBox8);
    TimeUsageMask->setObjectName(QStringLiteral("TimeUsageMask"));
    TimeUsageMask->SetEditMask(QString::fromLatin1(kTimeMaskText), state_.Regional);
    TimeUsageMask->setMaximumWidth(std::max(70, TimeUsageMask->minimumSizeHint().width()));

    ChargeAble = new QCheckBox(QStringLiteral("Chargeable"), GroupBox8);
    ChargeAble->setObjectName(QStringLiteral("ChargeAble"));
    ChargeAble->setLayoutDirection(Qt::RightToLeft);  // the text stands left of the box

    TimeProjects = new QComboBox(GroupBox8);
    TimeProjects->setObjectName(QStringLiteral("TimeProjects"));
    TimeProjects->setEditable(false);
    // Qt sends activated when the user picks an item, not when code calls setCurrentIndex. Code
    // that chooses a project must therefore call TimeProjectsChange itself, as ShowTimeProjects
    // and ToggleTimer do, or Client and ProjectID keep the previous project's texts.
    connect(TimeProjects, &QComboBox::activated, this, &TimeManagementPage::TimeProjectsChange);

    Client = new QLineEdit(GroupBox8);
    Client->setObjectName(QStringLiteral("Client"));
    // Read-only because TimeProjectsChange fills it from the chosen project. It is more than a
    // display, though: the commit takes the record's client from this field, and its project ID
    // from the field below.
    Client->setReadOnly(true);

    TimeCatagory = new QComboBox(GroupBox8);
    TimeCatagory->setObjectName(QStringLiteral("TimeCatagory"));
    TimeCatagory->setEditable(false);

    ProjectID = new QLineEdit(GroupBox8);
    ProjectID->setObjectName(QStringLiteral("ProjectID"));
    ProjectID->setReadOnly(true);

    Comment = new QLineEdit(GroupBox8);
    Comment->setObjectName(QStringLiteral("Comment"));

    auto* grid = new QGridLayout(GroupBox8);
    grid->addWidget(LabelFor("Date:", DateMask, GroupBox8), 0, 0);
    grid->addWidget(DateMask, 0, 1, Qt::AlignLeft);
    grid->addWidget(LabelFor("Time spent:", TimeUsageMask, GroupBox8), 0, 2);
    grid->addWidget(TimeUsageMask, 0, 3, Qt::AlignLeft);
    grid->addWidget(ChargeAble, 0, 4);
    grid->addWidget(LabelFor("Project:", TimeProjects, GroupBox8), 1, 0);
    grid->addWidget(TimeProjects, 1, 1, 1, 2);
    grid->addWidget(LabelFor("Client:", Client, GroupBox8), 1, 3);
    grid->addWidget(Client, 1, 4);
    grid->addWidget(LabelFor("Time catagory:", TimeCatagory, GroupBox8), 2, 0);
    grid->addWidget(TimeCatagory, 2, 1, 1, 2);
    grid->addWidget(LabelFor("Project ID:", ProjectID, GroupBox8), 2, 3);
    grid->addWidget(ProjectID, 2, 4);
    grid->addWidget(LabelFor("Comment:", Comment, GroupBox8), 3, 0);
    grid->addWidget(Comment, 3, 1, 1, 4);

    timerButton_ = Button("TimerButton", "S&tart timer", GroupBox8);
    timerButton_->setToolTip(QStringLiteral("Times the chosen project and time catagory; Stop fills in the time spent"));
    connect(timerButton_, &QPushButton::clicked, this, &TimeManagementPage::ToggleTimer);
    timerRounding_ = new QComboBox(GroupBox8);
    timerRounding_->setObjectName(QStringLiteral("TimerRounding"));
    // Each item carries its enum value as data. Rounding and SetRounding go by that value, so
    // items can be reordered or reworded without changing what a choice means.
    timerRounding_->addItem(QStringLiteral("Round up to a minute"), static_cast<int>(TimerRounding::Minute));
    timerRounding_->addItem(QStringLiteral("Round up to a quarter of an hour"), static_cast<int>(TimerRounding::QuarterHour));
    timerStatus_ = new QLabel(GroupBox8);
    timerStatus_->setObjectName(QStringLiteral("TimerStatus"));
    // Names come from the shared time lists: shown as typed, never as markup.
    timerStatus_->setTextFormat(Qt::PlainText);
    grid->addWidget(timerButton_, 4, 0, 1, 1);
    grid->addWidget(timerRounding_, 4, 1, 1, 2);
    grid->addWidget(timerStatus_, 4, 3, 1, 2);
    timerTick_ = new QTimer(this);
    // The page shows minutes: twice a minute keeps it at most half a minute behind.
    timerTick_->setInterval(30 * 1000);
    connect(timerTick_, &QTimer::timeout, this, &TimeManagementPage::ShowTimer);
    // Seconds since the epoch rather than a counter that begins with the program: the start time
    // is kept in a file, and ResumeTimer may read it back in a later run, where it must still mean
    // the same moment. It does not depend on the time zone, so a change to summer time adds no
    // hour.
    EpochSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    // The named fields stretch with the page.
    grid->setColumnStretch(1, 2);
    // Spare width is shared about two to one: of 300 extra pixels, column 1 gets some 200 and
    // column 4 some 100. The other columns have no stretch and stay near their natural width.
    grid->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(TabSheet6);
    layout->addWidget(GroupBox8);
    layout->addStretch();
}

// Builds the usage tab: model, table, selection and buttons. No records are read here; the list
// stays empty until RefreshUsageListClick runs.
void TimeManagementPage::BuildUsagePage() {
    usageModel_ = new UsageListModel(this);
    auto* table = new UsageTableView(TabSheet7);
    TimeUsageList = table;
    TimeUsageList->setObjectName(QStringLiteral("TimeUsageList"));
    TimeUsageList->setModel(usageModel_);
    // Setting a model gives a Qt view a fresh selection model of its own, so ours is made and
    // handed over after setModel. In the other order the default one would take its place, and
    // printing and deleting would look at a selection the user does not see.
    usageSelection_ = new UsageSelectionModel(*usageModel_);
    // A view does not take ownership of a selection model it is given, so the page becomes its
    // parent and frees it.
    usageSelection_->setParent(this);
    table->UseSelection(usageSelection_);
    TimeUsageList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TimeUsageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TimeUsageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A read-only list has no cell to tab to: Tab and Shift+Tab go on to the next control.
    TimeUsageList->setTabKeyNavigation(false);
    TimeUsageList->setSortingEnabled(false);  // sorted by our own rule, on each click
    TimeUsageList->setShowGrid(false);
    TimeUsageList->setWordWrap(false);
    TimeUsageList->verticalHeader()->hide();
    // Rows of one height let the view place a million rows without measuring any.
    TimeUsageList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the font, with 4 pixels of air: a font 16 pixels high gives rows of 20.
    TimeUsageList->verticalHeader()->setDefaultSectionSize(TimeUsageList->fontMetrics().height() + 4);
    // sectionClicked is sent for clickable sections only, and sorting by column hangs on that
    // signal now that the view's own sorting is off.
    TimeUsageList->horizontalHeader()->setSectionsClickable(true);
    TimeUsageList->horizontalHeader()->setHighlightSections(false);
    TimeUsageList->setToolTip(QStringLiteral("Select an item and click CTRL-[+] to expand entries to fit"));
    connect(TimeUsageList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TimeManagementPage::TimeUsageListColumnClick);
    auto* fit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), TimeUsageList);
    // The shortcut answers only while the table itself has the focus, so the same keys pressed in
    // another control do not resize the columns.
    fit->setContext(Qt::WidgetShortcut);
    connect(fit, &QShortcut::activated, TimeUsageList, &QTableView::resizeColumnsToContents);

    PrintTimeUsage = Button("PrintTimeUsage", "&Print", TabSheet7);
    RefreshUsageList = Button("RefreshUsageList", "&Refresh", TabSheet7);
    DeleteUsageEntry = Button("DeleteUsageEntry", "&Delete", TabSheet7);
    DeleteUsageEntry->setToolTip(QStringLiteral("Deletes an item"));
    connect(PrintTimeUsage, &QPushButton::clicked, this, &TimeManagementPage::PrintTimeUsageClick);
    connect(RefreshUsageList, &QPushButton::clicked, this, &TimeManagementPage::RefreshUsageListClick);
    connect(DeleteUsageEntry, &QPushButton::clicked, this, &TimeManagementPage::DeleteUsageEntryClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrintTimeUsage);
    buttons->addWidget(RefreshUsageList);
    buttons->addStretch();
    buttons->addWidget(DeleteUsageEntry);
    auto* layout = new QVBoxLayout(TabSheet7);
    layout->addWidget(TimeUsageList, 1);
    layout->addLayout(buttons);
}

// Returns the column for the caller to place in its layout; the page is already its parent. The
// group box has the buttons that edit the two lists, while the commit button stands outside it
// because it writes a usage record.
QWidget* TimeManagementPage::BuildButtonColumn() {
    auto* column = new QWidget(this);
    TimeManagementBox = new QGroupBox(QStringLiteral("Time management"), column);
    TimeManagementBox->setObjectName(QStringLiteral("TimeManagementBox"));
    AddTimeProject = Button("AddTimeProject", "Add project", TimeManagementBox);
    ModifyTimeProject = Button("ModifyTimeProject", "Modify project", TimeManagementBox);
    DeleteTimeProject = Button("DeleteTimeProject", "Delete project", TimeManagementBox);
    AddTimeCatagory = Button("AddTimeCatagory", "Add time catagory", TimeManagementBox);
    ModifyTimeCatagory = Button("ModifyTimeCatagory", "Modify time catagory", TimeManagementBox);
    DeleteTimeCatagory = Button("DeleteTimeCatagory", "Delete time catagory", TimeManagementBox);
    auto* separator = new QFrame(TimeManagementBox);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* box = new QVBoxLayout(TimeManagementBox);
    box->addWidget(AddTimeProject);
    box->addWidget(ModifyTimeProject);
    box->addWidget(DeleteTimeProject);
    box->addWidget(separator);
    box->addWidget(AddTimeCatagory);
    box->addWidget(ModifyTimeCatagory);
    box->addWidget(DeleteTimeCatagory);

    UpdateTimeSpentToDatabase = Button("UpdateTimeSpentToDatabase", "Commit usage", column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TimeManagementBox);
    // "Commit usage" stays under the group box, beside the fields it commits, however
    // tall the window is made.
    layout->addWidget(UpdateTimeSpentToDatabase);
    layout->addStretch();

    connect(AddTimeProject, &QPushButton::clicked, this, &TimeManagementPage::AddTimeProjectClick);
    connect(ModifyTimeProject, &QPushButton::clicked, this, &TimeManagementPage::ModifyTimeProjectClick);
    connect(DeleteTimeProject, &QPushButton::clicked, this, &TimeManagementPage::DeleteTimeProjectClick);
    connect(AddTimeCatagory, &QPushButton::clicked, this, &TimeManagementPage::AddTimeCatagoryClick);
    connect(ModifyTimeCatagory, &QPushButton::clicked, this, &TimeManagementPage::ModifyTimeCatagoryClick);
    connect(DeleteTimeCatagory, &QPushButton::clicked, this, &TimeManagementPage::DeleteTimeCatagoryClick);
    connect(UpdateTimeSpentToDatabase, &QPushButton::clicked, this,
            &TimeManagementPage::UpdateTimeSpentToDatabaseClick);
    return column;
}

// ---------------------------------------------------------------------------------------
// The lists

void TimeManagementPage::ShowTimeProjects(bool keepSelection) {
    // The choice is kept as an index, not as a name, so keepSelection is right only while the
    // names still stand in the same places. It must be read before clear(), which resets it. If
    // the list has shrunk to 3 names, a kept index of 3 fails the test below and nothing is
    // chosen; -1 passes through unchanged.
    const int chosen = keepSelection ? TimeProjects->currentIndex() : -1;
    const TimeProjectList& list = state_.TimeManagement.Projects;
    TimeProjects->clear();
    for (const std::string& name : list.Names) TimeProjects->addItem(ToQt(name));
    // A drop-down takes its first item as chosen when it is filled; the list is shown
    // with nothing chosen unless the choice was kept.
    TimeProjects->setCurrentIndex(chosen < TimeProjects->count() ? chosen : -1);
    // A kept choice may have been modified: the fields beside it must show its client and
    // ID, or the next commit would write the old ones.
    if (TimeProjects->currentIndex() >= 0) TimeProjectsChange(TimeProjects->currentIndex());
}

// Works as ShowTimeProjects does, again by index and with the index read before clear(). A
// category has no fields beside it, so nothing else needs refreshing.
void TimeManagementPage::ShowTimeCategories(bool keepSelection) {
    const int chosen = keepSelection ? TimeCatagory->currentIndex() : -1;
    TimeCatagory->clear();
    for (const std::string& name : state_.TimeManagement.Catagories) TimeCatagory->addItem(ToQt(name));
    TimeCatagory->setCurrentIndex(chosen < TimeCatagory->count() ? chosen : -1);
}

void TimeManagementPage::LoadTimeManagement() {
    // The qualification is needed: without it the name would find this member function instead of
    // the free function that does the loading.
    LoadTimeResult loaded = veldrin::LoadTimeManagement(state_.TimeManagement, state_.DataDir, lock_,
                                                        state_.Shared.TimeProjects, state_.Shared.TimeCategories);
    for (const std::string& message : loaded.Messages) prompts_.ShowMessage(message);
    if (!loaded.GaveUp) {
        // The base is the common ancestor for a later three-way merge, so it may advance only when
        // the list really came from the file. A base copied from a list that was not read would
        // make the merge take entries for added or removed that nobody touched. Each list is
        // judged by itself, so one may advance while the other stays.
        if (!state_.Shared.TimeProjects.Unread()) state_.TimeProjectBase = state_.TimeManagement.Projects;
        if (!state_.Shared.TimeCategories.Unread()) state_.TimeCategoryBase = state_.TimeManagement.Catagories;
    }
    ShowTimeProjects(false);
    ShowTimeCategories(false);
    LoadTimeRates();
}

// Follows the same rule for the base as the two lists. RatesChanged is sent even when the load
// failed, so listeners redraw from whatever state_.TimeRates holds now.
void TimeManagementPage::LoadTimeRates() {
    const LoadRatesResult loaded =
        veldrin::LoadTimeRates(state_.TimeRates, state_.DataDir, lock_, state_.Shared.TimeRates);
    if (!loaded.GaveUp && !state_.Shared.TimeRates.Unread()) state_.TimeRateBase = state_.TimeRates;
    if (!loaded.Message.empty()) prompts_.ShowMessage(loaded.Message, MessageIcon::Warning);
    emit RatesChanged();
}

// The timer file lies in AppDir, apart from the lists and usage records under DataDir. With an
// empty AppDir the path would start at the root, which is why ResumeTimer checks for that before
// using it.
std::string TimeManagementPage::TimerPath() const { return state_.AppDir + "/" + std::string(kTimerFileName); }

TimerRounding TimeManagementPage::Rounding() const {
    return static_cast<TimerRounding>(timerRounding_->currentData().toInt());
}

// A value that no item carries gives -1 from findData, and the present choice then stands.
void TimeManagementPage::SetRounding(TimerRounding rounding) {
    const int at = timerRounding_->findData(static_cast<int>(rounding));
    if (at >= 0) timerRounding_->setCurrentIndex(at);
}

// Asks for the project before the category and stops at the first one missing, so the user sees
// one message at a time. It has already told the user when it returns false; callers just leave.
bool TimeManagementPage::ProjectAndCategoryChosen() {
    if (TimeProjects->currentIndex() < 0) {
        prompts_.ShowMessage(kSpecifyProject);
        return false;
    }
    if (TimeCatagory->currentIndex() < 0) {
        prompts_.ShowMessage(kSpecifyCategory);
        return false;
    }
    return true;
}

// Picks up a timer that an earlier run left in its file. A timer already running is left alone, so
// a second call cannot replace it. When the file yields none, timer_ stays empty and ShowTimer
// shows the idle state.
void TimeManagementPage::ResumeTimer() {
    if (timer_ || state_.AppDir.empty()) return;
    timer_ = ReadRunningTimer(TimerPath());
    ShowTimer();
}

// Starts the timer when timer_ is empty and stops it otherwise. The file and timer_ are kept in
// step by order: the file is written before timer_ is set, and removed before timer_ is reset. If
// either file step fails, the method leaves with timer_ as it was, and the user can try again.
void TimeManagementPage::ToggleTimer() {
    if (!timer_) {
        if (!ProjectAndCategoryChosen()) return;
        const int project = TimeProjects->currentIndex();
        const int category = TimeCatagory->currentIndex();
        const auto& names = state_.TimeManagement.Projects.Names;
        const auto& categories = state_.TimeManagement.Catagories;
        // The drop-downs are filled copies of these lists. Should an index lie past the end of its
        // list, the start is dropped rather than reading outside it.
        if (static_cast<size_t>(project) >= names.size() || static_cast<size_t>(category) >= categories.size()) return;
        RunningTimer timer{EpochSeconds(), names[static_cast<size_t>(project)], categories[static_cast<size_t>(category)]};
        // A timer that could not be kept would be lost at the next crash without a word.
        if (const std::string error = KeepRunningTimer(TimerPath(), timer); !error.empty()) {
            prompts_.ShowMessage("The timer could not be started: " + TimerPath() + " could not be written (" + error +
                                     "). Make room on the disk or mend the folder's rights, then start it again.",
                                 MessageIcon::Warning);
            return;
        }
        timer_ = timer;
        ShowTimer();
        return;
    }
    // A copy, because timer_.reset() below destroys the original while its start, project and
    // category are still needed.
    const RunningTimer timer = *timer_;
    const std::int64_t seconds = EpochSeconds() - timer.StartedAt;
    // The time is worked out before the file is removed. If the removal fails, the timer simply
    // runs on from the same start, and the next stop measures the whole span afresh.
    const std::optional<std::string> spent = TimeSpentText(seconds, Rounding());
    if (const std::string error = ForgetRunningTimer(TimerPath()); !error.empty()) {
        prompts_.ShowMessage("The timer could not be stopped: " + TimerPath() + " could not be removed (" + error +
                                 "). Mend the folder's rights, then stop it again.",
                             MessageIcon::Warning);
        return;
    }
    timer_.reset();
    ShowTimer();
    // The project and category are chosen again by name: the lists may have been sorted
    // or reloaded while it ran.
    const auto& names = state_.TimeManagement.Projects.Names;
    // The match is exact, byte for byte, and takes the first of several equal names. A project
    // renamed or deleted while the timer ran is not found, and the drop-down then keeps its
    // present choice; the category is treated alike.
    const auto project = std::find(names.begin(), names.end(), timer.Project);
    const auto& categories = state_.TimeManagement.Catagories;
    const auto category = std::find(categories.begin(), categories.end(), timer.Category);
    if (project != names.end()) {
        TimeProjects->setCurrentIndex(static_cast<int>(project - names.begin()));
        TimeProjectsChange(TimeProjects->currentIndex());
    }
    if (category != categories.end()) TimeCatagory->setCurrentIndex(static_cast<int>(category - categories.begin()));
    // An empty spent means the time does not fit the field. By now the timer is stopped and its
    // file gone, so this message is what still tells the user the elapsed time. The project and
    // category are already chosen, which leaves the time to be typed.
    if (!spent) {
        prompts_.ShowMessage("The timer ran for " + ElapsedText(seconds) +
                                 " hours, more than \"Time spent\" can hold (99,99). Enter the time by hand.",
                             MessageIcon::Warning);
        TimeUsageMask->setFocus(Qt::OtherFocusReason);
        return;
    }
    TimeUsageMask->SetText(ToQt(*spent));
    // The user's own doing, as if typed: Commit usage takes it.
    TimeUsageMask->SetModified(true);
    UpdateTimeSpentToDatabase->setFocus(Qt::OtherFocusReason);
}

// Brings button, status text and tick into line with timer_, and doubles as the tick's own slot,
// so it can be called at any time. TimerChanged carries the status text, or an empty string when
// no timer runs.
void TimeManagementPage::ShowTimer() {
    if (!timer_) {
        timerTick_->stop();
        timerButton_->setText(QStringLiteral("S&tart timer"));
        timerStatus_->clear();
        emit TimerChanged(QString());
        return;
    }
    // Starting an active QTimer begins its interval again, so it is started only when idle.
    if (!timerTick_->isActive()) timerTick_->start();
    timerButton_->setText(QStringLiteral("S&top timer"));
    const QString text = QStringLiteral("Timer ") + ToQt(ElapsedText(EpochSeconds() - timer_->StartedAt)) +
                         QStringLiteral(" on ") + ToQt(timer_->Project) + QStringLiteral(", ") + ToQt(timer_->Category);
    timerStatus_->setText(text);
    emit TimerChanged(text);
}

// Project saves go through the form, so edits made on this page and in the form share one way of
// saving.
void TimeManagementPage::SaveTimeProjects(bool force) { addTimeProjectForm_->SaveTimeProjects(force); }

bool TimeManagementPage::TimeListsUnsaved() const {
    return state_.Shared.TimeProjects.Unsaved || state_.Shared.TimeCategories.Unsaved;
}

// Expects the restored lists to be in the state already. It marks the named ones unsaved, since
// their files do not hold these edits yet, and does not clear a mark that was set before. Both
// drop-downs are refilled without a choice, because old indexes say nothing about restored lists.
void TimeManagementPage::ShowRestoredLists(bool projects, bool categories) {
    if (projects) state_.Shared.TimeProjects.Unsaved = true;
    if (categories) state_.Shared.TimeCategories.Unsaved = true;
    ShowTimeProjects(false);
    ShowTimeCategories(false);
}

void TimeManagementPage::SaveCatagories(bool force) {
    // Every edit of the list ends in a save: the kept copy of unsaved edits looks again.
    ++state_.EditGeneration;
    SharedFileSave save =
        TimeCategoriesSave(state_.TimeManagement, state_.DataDir, lock_, state_.Shared.TimeCategories);
    // -1 means that no merge reported. A merge that took 0 changes from the other side is still a
    // merge and must be told, hence the test for >= 0 below.
    int theirChanges = -1;
    // The merge step keeps references to the list, its base and theirChanges. All of them must
    // stay alive until SaveShared returns, as it is during that call that the step can run.
    save.OnConflict = MergingStep(
        MergeableTimeCategories(save.Path, state_.TimeManagement.Catagories, state_.TimeCategoryBase),
        state_.Shared.TimeCategories, lock_, {}, prompts_, [&theirChanges](int changes) { theirChanges = changes; });
    const SaveResult saved = ShowSaveFeedback(
        this, SaveShared(state_.Shared.TimeCategories, save, force, state_.AutoSave, lock_, prompts_), save.Path);
    // The base advances only once the file holds this list. Moving it after a failed or postponed
    // save would make the next merge treat our unsaved edits as already shared.
    if (saved.Written) state_.TimeCategoryBase = state_.TimeManagement.Catagories;
    // The project form's callback serves for categories too, so merges of either list are reported
    // in one place. It may be unset, and is tested first.
    if (theirChanges >= 0 && addTimeProjectForm_->Merged) addTimeProjectForm_->Merged(theirChanges, saved.Written);
    // A save sorts the list, and the old index would then point at another name.
    ShowTimeCategories(!force && !state_.AutoSave);
}

void TimeManagementPage::AddTimeProjectClick() {
    addTimeProjectForm_->Open(TAddTimeProjectForm::Mode::Add);
    // Sent whatever came of the form, so listeners must bear a signal with no change behind it.
    emit RatesChanged();
}

// One index serves both the drop-down and the project list in the state, because ShowTimeProjects
// fills the first from the second in order. The form also receives the three texts as the page
// shows them.
void TimeManagementPage::ModifyTimeProjectClick() {
    const int index = TimeProjects->currentIndex();
    if (index < 0) {
        prompts_.ShowMessage(kSelectProjectFirst);
        return;
    }
    addTimeProjectForm_->Open(TAddTimeProjectForm::Mode::Modify, index,
                              {TimeProjects->itemText(index), Client->text(), ProjectID->text()});
    emit RatesChanged();
}

void TimeManagementPage::DeleteTimeProjectClick() {
    const int index = TimeProjects->currentIndex();
    if (index < 0) {
        prompts_.ShowMessage(kSelectProjectFirst);
        return;
    }
    const std::string name = state_.TimeManagement.Projects.Names[static_cast<size_t>(index)];
    if (!prompts_.AskYesNo("Confirm deletion of:\r" + name, MessageIcon::Warning)) return;
    state_.TimeManagement.Projects.Remove(static_cast<size_t>(index));
    // The choice is dropped before the save, which may redraw the list with its choice kept. After
    // deleting the project at index 2, a kept 2 would select the one that moved up into its place.
    TimeProjects->setCurrentIndex(-1);
    SaveTimeProjects(false);
    // Dropping the choice does not empty these fields: setCurrentIndex sends no activated signal,
    // and TimeProjectsChange ignores -1.
    Client->clear();
    ProjectID->clear();
    TimeCatagory->setCurrentIndex(-1);
}

// A name passes three gates before it is stored: the prompt was neither cancelled nor left empty,
// the text rules have no objection, and the categories file's encoding can hold it. The list is
// touched only after all three, so a refusal leaves nothing to undo.
void TimeManagementPage::AddTimeCatagoryClick() {
    std::optional<std::string> name = prompts_.AskText("Add catagory", kNewNamePrompt, "");
    if (!name || name->empty()) return;
    if (std::string problem = TimeCategoryTextProblem(*name); !problem.empty()) {
        prompts_.ShowMessage(problem, MessageIcon::Warning);
        return;
    }
    const std::optional<std::string> stored = StoredCategoryName(*name, "");
    if (!stored) return;
    state_.TimeManagement.Catagories.push_back(*stored);
    SaveCatagories(false);
}

void TimeManagementPage::ModifyTimeCatagoryClick() {
    const int index = TimeCatagory->currentIndex();
    if (index < 0) {
        prompts_.ShowMessage(kSelectCategoryFirst);
        return;
    }
    std::optional<std::string> name =
        prompts_.AskText("Modify catagory", kNewNamePrompt, state_.TimeManagement.Catagories[static_cast<size_t>(index)]);
    if (!name || name->empty()) return;
    if (std::string problem = TimeCategoryTextProblem(*name); !problem.empty()) {
        prompts_.ShowMessage(problem, MessageIcon::Warning);
        return;
    }
    // The reference is taken after the prompts and used up before SaveCatagories. It must not be
    // used beyond that call, since a save can sort the list or merge it and leave the reference on
    // another name or on none.
    std::string& entry = state_.TimeManagement.Catagories[static_cast<size_t>(index)];
    const std::optional<std::string> stored = StoredCategoryName(*name, entry);
    if (!stored) return;
    entry = *stored;
    SaveCatagories(false);
}

// Returns the name as the categories file can store it, or nothing after telling the user why.
// Callers leave without a message of their own. original is the entry being changed, or empty for
// a new one.
std::optional<std::string> TimeManagementPage::StoredCategoryName(const std::string& typed, const std::string& original) {
    std::optional<std::string> stored = StoredText(typed, original, state_.Shared.TimeCategories.Encoding);
    if (!stored) prompts_.ShowMessage(CannotStoreMessage(typed, kTimeCategoriesFileName), MessageIcon::Warning);
    return stored;
}

void TimeManagementPage::DeleteTimeCatagoryClick() {
    const int index = TimeCatagory->currentIndex();
    if (index < 0) {
        prompts_.ShowMessage(kSelectCategoryFirst);
        return;
    }
    auto& list = state_.TimeManagement.Catagories;
    if (!prompts_.AskYesNo("Confirm deletion of:\r" + list[static_cast<size_t>(index)], MessageIcon::Warning)) return;
    list.erase(list.begin() + index);
    // As with projects, the choice goes before the save, so that a redraw which keeps the index
    // does not land on the next category.
    TimeCatagory->setCurrentIndex(-1);
    SaveCatagories(false);
}

// ---------------------------------------------------------------------------------------
// Time entry

void TimeManagementPage::ShowEnterTimeUsagePage() { PageControl2->setCurrentWidget(TabSheet6); }

// std::floor drops the part of the day that has passed: 45000.75 becomes 45000, so a whole day
// reaches Format.
void TimeManagementPage::SetTimeEntryDateToToday() {
    DateMask->SetText(ToQt(state_.Dates->Format(std::floor(clock_.Now()))));
}

// Changes the title alone. The user written into a record comes from state_.UserName, so the two
// must be set together by whoever changes the user.
void TimeManagementPage::SetTimeEntryUser(const std::string& userName) {
    GroupBox8->setTitle(QStringLiteral("User : ") + ToQt(userName));
}

// Uses the picker that datePicker_ already points to, if there is one. Otherwise the page makes
// its own on the first double click and keeps it for later ones; ownDatePicker_ owns that one,
// while datePicker_ is a plain pointer.
void TimeManagementPage::DateMaskDblClick() {
    if (!datePicker_) {
        ownDatePicker_ = std::make_unique<TDateForm>(state_.Regional, window());
        datePicker_ = ownDatePicker_.get();
    }
    QWidget* top = window();
    // The field's place is taken within the window, as the picker's offsets expect.
    QPoint fieldInWindow = DateMask->mapTo(top, QPoint(0, 0));
    // The field's place in the window plus the window's place on the screen: a field at (40, 90)
    // in a window at (200, 100) gives (240, 190), to which the fixed offset is added.
    QPoint place(fieldInWindow.x() + top->x() + kMainWindowPickerOffset.x(),
                 fieldInWindow.y() + top->y() + kMainWindowPickerOffset.y());
    PickDateIntoField(*datePicker_, *DateMask, *state_.Dates, prompts_, place);
}

// Copies the client and ID of the project at index into the fields. An index outside the list, -1
// included, leaves both as they are, so deleting a project and committing usage clear them on
// their own.
void TimeManagementPage::TimeProjectsChange(int index) {
    const TimeProjectList& list = state_.TimeManagement.Projects;
    if (index < 0 || static_cast<size_t>(index) >= list.Size()) return;
    Client->setText(ToQt(list.Clients[static_cast<size_t>(index)]));
    ProjectID->setText(ToQt(list.PrjIds[static_cast<size_t>(index)]));
}

// Commits one usage record. The checks run in order and each refusal returns with the fields as
// typed; the file is first touched by AppendUsageRecord, and the fields are cleared only after it
// reports success.
void TimeManagementPage::UpdateTimeSpentToDatabaseClick() {
    // The time must have been typed or put in by ToggleTimer since the last commit. As a commit
    // resets this mark, a second click on the button does not append the same entry twice.
    if (!TimeUsageMask->Modified()) {
        prompts_.ShowMessage(kEnterTimeUsage);
        return;
    }
    if (!ProjectAndCategoryChosen()) return;
    const int project = TimeProjects->currentIndex();
    const int category = TimeCatagory->currentIndex();
    // A place left empty would go into the shared file as a blank and read back as
    // another date or time; refused here, before anything is written.
    // A date is refused as every typed date is: half typed ("12/2 /26") or not a date at
    // all, it would be another day in the file, or none.
    if (!FieldDate(*DateMask, *state_.Dates)) {
        prompts_.ShowMessage(InvalidDateMessage(FromQt(DateMask->Text())), MessageIcon::Error);
        DateMask->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!TimeUsageMask->Complete()) {
        prompts_.ShowMessage(IncompleteFieldMessage("Time spent", FromQt(TimeUsageMask->Text())),
                             MessageIcon::Warning);
        TimeUsageMask->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The project and category go down as their lists hold them, byte for byte, so that
    // the record still matches its time project in a file of single-byte text.
    const TimeProjectList& list = state_.TimeManagement.Projects;
    const auto at = static_cast<size_t>(project);
    const TextEncoding encoding = state_.Shared.TimeProjects.Encoding;
    const std::optional<std::string> client =
        FromQtAs(Client->text(), at < list.Size() ? list.Clients[at] : std::string(), encoding);
    const std::optional<std::string> prjId =
        FromQtAs(ProjectID->text(), at < list.Size() ? list.PrjIds[at] : std::string(), encoding);
    if (!client || !prjId) {
        // Names the text that cannot be stored in the projects file's encoding. If neither can,
        // the client is the one shown, and the project ID comes up at the next try.
        prompts_.ShowMessage(CannotStoreMessage(FromQt(client ? ProjectID->text() : Client->text()),
                                                kTimeProjectsFileName),
                             MessageIcon::Warning);
        return;
    }
    UsageRecord record;
    record[kUsageClient] = *client;
    // The name comes from the list itself; the drop-down's text is the fallback for an index past
    // the list's end. The category below is taken in the same way.
    record[kUsageProject] = at < list.Size() ? list.Names[at] : FromQt(TimeProjects->itemText(project));
    record[kUsageProjectId] = *prjId;
    // Starts out as typed, in this member's own date form. Where the team has a form, the text is
    // parsed with the member's rules and written with the team's, so 3/4/26 typed month first
    // would become 4/3/26 under a day-first form. If it cannot be parsed here, the typed text
    // stands.
    record[kUsageDate] = FromQt(DateMask->Text());
    // The team's date form, where it has one, in place of this member's own.
    if (!state_.SharedDateForm.empty() && state_.FileDates)
        if (std::optional<double> day = state_.Dates->Parse(record[kUsageDate]))
            record[kUsageDate] = state_.FileDates->Format(*day);
    record[kUsageUser] = state_.UserName;
    const auto kind = static_cast<size_t>(category);
    record[kUsageTimeCategory] = kind < state_.TimeManagement.Catagories.size()
                                     ? state_.TimeManagement.Catagories[kind]
                                     : FromQt(TimeCatagory->itemText(category));
    record[kUsageTimeSpent] = FromQt(TimeUsageMask->Text());
    record[kUsageChargeable] = ChargeableText(ChargeAble->isChecked());
    record[kUsageComment] = FromQt(Comment->text());
    // A last look at the assembled record, after the checks on single fields and before anything
    // reaches the shared file.
    if (std::string problem = UsageRecordProblem(record); !problem.empty()) {
        prompts_.ShowMessage(problem, MessageIcon::Warning);
        return;
    }
    AppendUsageResult appended = AppendUsageRecord(record, state_.DataDir, lock_);
    if (!appended.Written) {
        // Everything stays as typed, so the user can commit again once the file is back.
        prompts_.ShowMessage(appended.Message, MessageIcon::Error);
        return;
    }
    ShowFeedback(this, FeedbackKind::Committed, kTimeUsageFileName);
    // Date and Chargeable keep their values, so several entries for one day can follow each other.
    // Modified is cleared after the text is set, which makes the reset time count as not entered.
    TimeUsageMask->SetText(QString::fromLatin1(kTimeSpentReset));
    TimeUsageMask->SetModified(false);
    TimeProjects->setCurrentIndex(-1);
    TimeCatagory->setCurrentIndex(-1);
    Client->clear();
    ProjectID->clear();
    Comment->clear();
}

// ---------------------------------------------------------------------------------------
// The usage list

void TimeManagementPage::RefreshUsageListClick() {
    wait_.SetPointer(PointerShape::Busy);
    // The empty label text leaves the dialog without a cancel button: a read once begun runs to
    // its end.
    QProgressDialog progress(QStringLiteral("Reading the time usage..."), QString(), 0, 100, window());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setAutoClose(false);
    progress.setValue(0);
    UsageRows rows;
    // The records go into a local rows, and the model receives them only if the status is Read.
    // The progress share is a fraction, shown as a whole percentage: 0.375 gives 37.
    ReadUsageResult read = ReadUsageRecords(
        rows, state_.DataDir, lock_, [&](double share) { progress.setValue(static_cast<int>(share * 100)); },
        [&] { usageModel_->Release(); });
    progress.reset();
    if (read.Status == ReadUsageResult::Status::Read) {
        usageModel_->SetRows(std::move(rows));
        // -1 says that no column's order is in force, as the new rows have not been sorted.
        sortColumn_ = -1;
        // Measured over the first thousand rows, as the header's precision has it.
        TimeUsageList->resizeColumnsToContents();
    }
    // The pointer is set back before a failure is shown, so the message does not wait for an
    // answer under a busy pointer.
    wait_.SetPointer(PointerShape::Normal);
    if (read.Status == ReadUsageResult::Status::Failed) prompts_.ShowMessage(read.Message, MessageIcon::Error);
}

// The model does the sorting, and receives the page's date rules along with the column.
// sortColumn_ holds the column until the next refresh or deletion puts it back to -1.
void TimeManagementPage::TimeUsageListColumnClick(int column) {
    sortColumn_ = column;
    usageModel_->SortByColumn(column, *state_.Dates);
}

void TimeManagementPage::DeleteUsageEntryClick() {
    std::vector<UsageLineRef> chosen;
    const UsageRows& rows = usageModel_->Rows();
    // These numbers index the model's records, and they come in file order whatever order the list
    // is sorted in. Each chosen entry pairs its line number with the text of that line as it was
    // last read.
    const std::vector<std::uint32_t> records = usageSelection_->SelectedRecordsInFileOrder();
    chosen.reserve(records.size());
    for (std::uint32_t record : records) chosen.push_back({rows.LineNumber(record), rows.Line(record)});
    FileBytes left;
    DeleteUsageResult deleted = DeleteUsageEntries(chosen, state_.DataDir, lock_, {}, &left);
    if (deleted.Status == DeleteUsageResult::Status::Deleted && left.Data) {
        // Under the lock the file became exactly what was written, so the list shows those
        // bytes as a refresh would, without reading them back.
        wait_.SetPointer(PointerShape::Busy);
        // records must be the same numbers that chosen was built from, so that the model drops
        // exactly the entries deleted from the file. left is moved from here and must not be used
        // again.
        usageModel_->ApplyDeletion(records, std::move(left));
        sortColumn_ = -1;
        TimeUsageList->resizeColumnsToContents();
        wait_.SetPointer(PointerShape::Normal);
        return;
    }
    // Two cases arrive here: the deletion did not take place, or it did but no bytes came back.
    // The first is explained to the user. Both end in a fresh read, since the list on screen can
    // no longer be taken to match the file.
    if (deleted.Status != DeleteUsageResult::Status::Deleted) prompts_.ShowMessage(deleted.Message);
    RefreshUsageListClick();
}

// ---------------------------------------------------------------------------------------
// The report

void TimeManagementPage::PrintTimeUsageClick() {
    TPrintTimeUsageConfigureForm& form = *printConfigureForm_;
    if (form.ShowModal() != QDialog::Accepted) return;
    // Read before anything is started, so that a size that is no number leaves no job open.
    const std::optional<int> fontSize = form.FontSizeValue();
    if (!fontSize) {
        prompts_.ShowMessage(kFontSizeNotANumber, MessageIcon::Warning);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Set before the painter begins, because the layout counts in printer pixels: at 600 to the
    // inch, 200 pixels are a third of an inch, while at 300 they would be two thirds.
    printer.setResolution(kReportResolution);
    if (!RunPrintDialog(printer)) return;

    wait_.SetPointer(PointerShape::AppStarting);
    // Set after the print dialog, so the form's choice overrides an orientation picked there, and
    // before painter.begin, so that it already holds for the first page.
    printer.setPageOrientation(form.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QString::fromLatin1(kReportJobTitle));
    QPainter painter;
    if (!painter.begin(&printer)) {
        wait_.SetPointer(PointerShape::Normal);
        prompts_.ShowMessage("The printer could not be started. Nothing was printed.", MessageIcon::Error);
        return;
    }
    PrinterReportCanvas canvas(printer, painter);
    const UsageListModel& model = *usageModel_;
    ReportRows rows;
    rows.Count = static_cast<size_t>(model.rowCount());
    // Cells are fetched as the report asks for them instead of being copied beforehand. The lambda
    // refers to the model, which must not change until PrintUsageReport returns.
    rows.Cell = [&](size_t row, int column) { return FromQt(model.Text(static_cast<int>(row), column)); };
    // Passed whether or not SelectedOnly is set; the option tells the report if it is to keep to
    // these spans.
    rows.Selected = usageSelection_->SelectedSpans();
    ReportOptions options;
    options.FontSize = *fontSize;
    options.SelectedOnly = form.SelectedOnly();
    PrintUsageReport(canvas, rows, options);
    // Ending the painter finishes the document and hands it to the printer, so it comes before the
    // message that says it was sent.
    painter.end();
    wait_.SetPointer(PointerShape::Normal);
    prompts_.ShowMessage(kDocumentSentToPrinter);
}

}  // namespace veldrin
