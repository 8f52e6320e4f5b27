// The main window: it owns the program's state, assembles the five pages and wires them
// to the menus, the status bar, the shared-file lock and the start-up order.
#include "shell/HovedForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <cstdlib>

#include "appointments/AppointmentsPage.h"
#include "categories/CategoriesPage.h"
#include "categories/ColorProperties.h"
#include "dialogs/ChooseDate.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/EventProperty.h"
#include "dialogs/MergeConflictDialog.h"
#include "dialogs/MoveProjectOrProcessunit.h"
#include "plan/AtomicFile.h"
#include "plan/DayNumber.h"
#include "plan/LastSave.h"
#include "plan/PlanFileSave.h"
#include "planview/ViewState.h"
#include "plan/ProjectFile.h"
#include "plan/MountKind.h"
#include "plan/PlanMerge.h"
#include "plan/SharedDateForm.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "planview/PlanKeyboard.h"
#include "planview/ProjectsPage.h"
#include "platform/HelpTopic.h"
#include "platform/QtConvert.h"
#include "platform/QtDesktop.h"
#include "platform/QtRegional.h"
#include "platform/WindowPlacement.h"
#include "reports/ReportsAndExports.h"
#include "shell/CommandLine.h"
#include "shell/ConfigureUnit.h"
#include "shell/HistoryForm.h"
#include "shell/OptionsPage.h"
#include "shell/QtSettingsStore.h"
#include "shell/Startup.h"
#include "platform/StatusFeedback.h"
#include "shell/StatusPanels.h"
#include "platform/ProgramIcon.h"
#include "platform/TrayIcon.h"
#include "shell/HelpWindow.h"
#include "shell/UserGuide.h"
#include "timemgmt/AddTimeProjectUnit.h"
#include "shell/UnsavedEdits.h"
#include "timemgmt/TimeManagementPage.h"

namespace veldrin {
namespace {

// How long the status bar tells of a merge with another user's save.
constexpr int kMergedStatusMs = 15000;

// How long a notice stays in its panel.
constexpr int kNoticeMs = 15000;

// How soon an end of the session waiting for a file operation looks again.
constexpr int kEndRetryMs = 50;

const QString kNewProjectFilter = QStringLiteral("Project files (*.txt);;All files (*)");

// The main window as the reports see it, asked anew at each call.
class WindowForReports : public ReportsHost {
public:
    explicit WindowForReports(TForm1& window) : window_(window) {}
    QMainWindow& Window() override { return window_; }
    AppState& State() override { return window_.State(); }
    UserPrompts& Prompts() override { return window_.Prompts(); }
    Clock& Time() override { return window_.Time(); }
    TimeManagementPage* TimePage() const override { return window_.TimePage(); }
    AppointmentsPage* AppointmentsPageWidget() const override { return window_.AppointmentsPageWidget(); }
    QTabWidget* PageControl1() const override { return window_.PageControl1(); }
    int ProjectsPageIndex() const override { return TForm1::ProjectsPageIndex; }
    QAction* Print1() const override { return window_.Print1(); }
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        return window_.Settings().ReadString(name);
    }
    void WriteSetting(const std::string& name, const std::string& value) override {
        window_.Settings().WriteString(name, value);
        window_.Settings().Flush();
    }
    std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) override {
        return window_.RunFileDialog(parent, request);
    }

private:
    TForm1& window_;
};

}  // namespace

// Holds the Appointments page's settings until that page takes them over.
class TForm1::HeldAppointmentSettings : public AppointmentSettingsLink {
public:
    bool DisplayMessage() const override { return display_; }
    void SetDisplayMessage(bool on) override { display_ = on; }
    bool PlaySound() const override { return play_; }
    void SetPlaySound(bool on) override { play_ = on; }
    std::string SoundToPlay() const override { return sound_; }
    void SetSoundToPlay(const std::string& path) override { sound_ = path; }
    std::array<int, 3> ColumnWidths() const override { return widths_; }
    void SetColumnWidths(const std::array<int, 3>& widths) override { widths_ = widths; }

private:
    bool display_ = false;
    bool play_ = false;
    std::string sound_;
    std::array<int, 3> widths_ = kDefaultColumnWidths;
};

TForm1::TForm1(const TForm1Services& services, QWidget* parent) : QMainWindow(parent) {
    if (!services.Prompts || !services.Wait || !services.Time) desktop_ = std::make_unique<QtDesktop>();
    prompts_ = services.Prompts ? services.Prompts : desktop_.get();
    wait_ = services.Wait ? services.Wait : desktop_.get();
    clock_ = services.Time ? services.Time : desktop_.get();
    if (!services.Settings) ownSettings_ = std::make_unique<QtSettingsStore>();
    settings_ = services.Settings ? services.Settings : ownSettings_.get();

    lock_ = std::make_unique<SharedFileLock>(*prompts_, *wait_);
    lock_->SetGiveUpHandler([this] { EndAtOnce(); });
    lockRecord_.UserName = [this] { return state_.UserName; };
    lock_->SetHolderRecord(&lockRecord_);

    heldAppointmentSettings_ = std::make_unique<HeldAppointmentSettings>();
    appointmentSettings_ = heldAppointmentSettings_.get();

    // The guide in our own window: the desktop's opener drops the anchor, and without a
    // browser installed it shows nothing at all.
    OpenHelpUrl = [this](const QUrl& url) {
        if (!helpWindow_) helpWindow_ = new THelpWindow(this);
        helpWindow_->ShowTopic(url);
    };
    ShowAbout = [this](const QString& title, const QString& text) { QMessageBox::about(this, title, text); };
    helpFile_ = InstalledUserGuide();
    EndProgram = [](int code) { std::_Exit(code); };
    RunWizard = [this] { return RunFirstRunWizard(); };
    RunHistory = [](THistoryForm& form) { form.exec(); };

    state_.Regional = RegionalFromLocale(TimeLocale());
    RebuildDates();

    setWindowTitle(QStringLiteral("Veldrin - Overview"));
    BuildMenus();
    BuildPages();
    BuildStatusBar();

    projectsView_ = new ProjectsPage(state_, *clock_, *prompts_, pages_[ProjectsPageIndex]);
    projectsView_->SaveProjects = [this](bool force) { SaveProjects(force); };
    PageLayout(ProjectsPageIndex)->addWidget(projectsView_);
    connect(projectsView_, &ProjectsPage::StatusTextChanged, this,
            [this](int panel, const QString& text) { statusPanels_.at(static_cast<size_t>(panel))->setText(text); });
    connect(projectsView_, &ProjectsPage::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(goToDate_, &QAction::triggered, this, [this] {
        // The plan's dates are on the Projects page: the view goes there first.
        pageControl_->setCurrentIndex(ProjectsPageIndex);
        projectsView_->GoToDateClick();
    });
    const double factors[4] = {0.1, 0.5, 0.75, 1.0};
    for (size_t i = 0; i < 4; ++i)
        connect(scales_[i], &QAction::triggered, this, [this, f = factors[i]] { ScaleWindowFixed(this, f); });
    catagoriesView_ = new CategoriesPage(state_, *lock_, *prompts_, pages_[CategoriesPageIndex]);
    PageLayout(CategoriesPageIndex)->addWidget(catagoriesView_);
    catagoriesView_->Editor()->ResolveConflicts = [this](const std::string& path,
                                                         const std::vector<MergeConflict>& conflicts) {
        return AskAboutConflicts(path, conflicts);
    };
    catagoriesView_->Editor()->Merged = [this](int theirChanges, bool written) {
        DrawCatagories();
        state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
        std::string text = MergedStatusText(theirChanges, "the catagories");
        if (const int dropped = state_.Undo.TakeDropped()) text += "; " + DroppedStepsText(dropped);
        if (written) statusBar()->showMessage(ToQt(text), kMergedStatusMs);
    };
    setWindowIcon(ProgramIcon());
    trayIcon1_ = new TTrayIcon(this);
    trayIcon1_->SetIcon(ProgramIcon());
    trayIcon1_->SetHint(QStringLiteral("Veldrin"));
    // One click is enough to come back: the single click is the restore.
    trayIcon1_->OnLeftClick = [this](TTrayIcon*, int, int) { TrayIcon1LeftDblClick(); };
    // A running timer shows in the icon's tip, and a right click on the icon starts or
    // stops it without bringing the window back.
    connect(timePage_, &TimeManagementPage::TimerChanged, this, [this](const QString& text) {
        trayIcon1_->SetHint(text.isEmpty() ? QStringLiteral("Veldrin") : QStringLiteral("Veldrin - ") + text);
        trayTimer_->setText(text.isEmpty() ? QStringLiteral("&Start timer") : QStringLiteral("S&top timer"));
    });
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    trayTimer_ = trayMenu_->addAction(QStringLiteral("&Start timer"));
    trayTimer_->setObjectName(QStringLiteral("TrayTimer"));
    connect(trayTimer_, &QAction::triggered, timePage_, &TimeManagementPage::ToggleTimer);
    trayIcon1_->OnRightClick = [this](TTrayIcon*, int x, int y) { trayMenu_->popup(QPoint(x, y)); };
    appointmentsPage_ = new AppointmentsPage(state_, *prompts_, *clock_, *trayIcon1_, this,
                                             pages_[AppointmentsPageIndex]);
    PageLayout(AppointmentsPageIndex)->addWidget(appointmentsPage_);
    SetAppointmentSettingsLink(appointmentsPage_);
    resize(kStartWidth, kStartHeight);
    setMinimumSize(538, 366);

    if (desktop_) {
        desktop_->SetParentWidget(this);
        desktop_->SetStatusPanel(statusPanels_[0]);
    }
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
    BuildSharedFilesSync();
    reports_ = new ReportsAndExports(std::make_unique<WindowForReports>(*this));
    BuildUnsavedEdits();
}

void TForm1::BuildUnsavedEdits() {
    unsavedMark_ = new QLabel(statusBar());
    unsavedMark_->setObjectName(QStringLiteral("UnsavedMark"));
    statusBar()->addPermanentWidget(unsavedMark_);
    UnsavedEdits::Hooks hooks;
    hooks.ShowRestoredLists = [this](bool projects, bool categories) {
        timePage_->ShowRestoredLists(projects, categories);
    };
    hooks.Redraw = [this] {
        // The restored plan is where undo starts from, as after a reload.
        state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
        SetScrollBarValues();
        DrawCatagories();
        DrawEverything();
    };
    hooks.SaveAll = [this] {
        FeedbackBatch batch(this);
        sync_->SaveClick();
    };
    hooks.Lock = lock_.get();
    hooks.ResolveConflicts = [this](const std::string& path, const std::vector<MergeConflict>& conflicts) {
        return AskAboutConflicts(path, conflicts);
    };
    hooks.NamePending = [this] { return projectsView_->NameEditPending(); };
    hooks.PutPendingName = [this](Plan& plan) { projectsView_->PutPendingName(plan); };
    hooks.DialogShown = [this] { return eventProperty_ && eventProperty_->isVisible(); };
    hooks.OpenDialog = [this]() -> std::optional<EventDialogFields> {
        return eventProperty_ ? eventProperty_->OpenFields() : std::nullopt;
    };
    hooks.ReopenDialog = [this](const EventDialogFields& fields) { ReopenEventDialog(fields); };
    hooks.DroppedAtClose = [this] { closedWithoutSaving_ = true; };
    unsaved_ = new UnsavedEdits(state_, *prompts_, std::move(hooks), unsavedMark_, this);
    connect(projectsView_, &ProjectsPage::NameTyped, unsaved_, &UnsavedEdits::Typed);
}

void TForm1::ReloadWithQuestion() {
    projectsView_->EndNameEdit();
    if (unsaved_->AskBeforeReload()) sync_->ReloadClick();
    unsaved_->Refresh();
}

void TForm1::EndSession(bool quit) {
    if (!created_ || destroyed_) {
        if (!quit) return;
        // During the start nothing of the user's is in memory yet, and at the end it has been
        // saved; the step running may be waiting for an answer (a message of the start, the
        // wizard), and an exit of the event loop would only close that box and let the start
        // go on. So the program ends here.
        if (unsaved_ && destroyed_) unsaved_->Refresh();
        HideTrayIcon();
        EndProgram(EXIT_SUCCESS);
        return;
    }
    if (lock_->Waiting() || lock_->Held()) {
        // Inside a file operation: it gives way first (a wait for the lock stops once the
        // program is to end), then this runs again. A question that operation asks (the
        // lock's "offline?") would hold it, so it is closed, which answers No.
        if (QWidget* asking = QApplication::activeModalWidget();
            quit && asking && qobject_cast<QMessageBox*>(asking))
            asking->close();
        QTimer::singleShot(kEndRetryMs, this, [this, quit] { EndSession(quit); });
        return;
    }
    endingSession_ = true;
    projectsView_->EndNameEdit();
    unsaved_->SaveForSessionEnd(*lock_);
    if (quit) {
        destroyed_ = true;
        SaveConfig();
        HideTrayIcon();
        QApplication::exit(0);
        return;
    }
    endingSession_ = false;
}

void TForm1::BuildSharedFilesSync() {
    SharedFilesSync::Hooks hooks;
    hooks.SetSingleProjectViewOff = [this] { SetSingleProjectViewOff(); };
    hooks.ReadProjects = [this] { ReadProjects(); };
    hooks.DrawEverything = [this] { DrawEverything(); };
    hooks.InitCatagories = [this] { InitCatagories(); };
    hooks.DrawCatagories = [this] { DrawCatagories(); };
    hooks.LoadTimeManagement = [this] { LoadTimeManagement(); };
    hooks.LoadTimeRates = [this] { timePage_->LoadTimeRates(); };
    hooks.SaveTimeCategories = [this](bool force) { timePage_->SaveCatagories(force); };
    hooks.SaveProjects = [this](bool force) { SaveProjects(force); };
    hooks.SaveCatagories = [this](bool force) { catagoriesView_->Editor()->SaveCatagories(force); };
    hooks.SaveTimeProjects = [this](bool force) { timePage_->SaveTimeProjects(force); };
    hooks.MergePlan = [this] { MergePlanNow(); };
    hooks.MergeCategories = [this] { catagoriesView_->Editor()->SaveCatagories(true); };
    hooks.MergeTimeLists = [this] {
        // TimeTypes.txt first: the save of TimePrjs.txt reads both files back, which would
        // drop unsaved time categories.
        const bool categories = state_.Shared.TimeCategories.Unsaved;
        if (categories) timePage_->SaveCatagories(true);
        if (state_.Shared.TimeProjects.Unsaved)
            timePage_->SaveTimeProjects(true);
        else if (categories && !state_.Shared.TimeCategories.Unsaved)
            timePage_->LoadTimeManagement();
    };
    hooks.ResolveConflicts = [this](const std::string& path, const std::vector<MergeConflict>& conflicts) {
        return AskAboutConflicts(path, conflicts);
    };
    hooks.PlanMerged = [this](int theirChanges) {
        SetSingleProjectViewOff();
        SetScrollBarValues();
        DrawEverything();
        state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
        std::string text = MergedStatusText(theirChanges, "your plan");
        if (const int dropped = state_.Undo.TakeDropped()) text += "; " + DroppedStepsText(dropped);
        statusBar()->showMessage(ToQt(text), kMergedStatusMs);
    };
    hooks.CategoriesMerged = [this](int theirChanges) {
        DrawCatagories();
        DrawEverything();
        state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
        std::string text = MergedStatusText(theirChanges, "the catagories");
        if (const int dropped = state_.Undo.TakeDropped()) text += "; " + DroppedStepsText(dropped);
        statusBar()->showMessage(ToQt(text), kMergedStatusMs);
    };
    hooks.TimeListsMerged = [this](int theirChanges) {
        timePage_->ShowRestoredLists(false, false);
        statusBar()->showMessage(ToQt(MergedStatusText(theirChanges, "the time lists")), kMergedStatusMs);
    };
    // A reload under a name being typed would put the name on whatever the row shows then.
    hooks.Busy = [this] { return projectsView_->NameEditPending(); };
    sync_ = new SharedFilesSync(state_, *lock_, *prompts_, std::move(hooks), this);
    connect(reload_, &QAction::triggered, this, &TForm1::ReloadWithQuestion);
    // One word on the status bar for the four files File > Save writes.
    connect(save_, &QAction::triggered, sync_, [this] {
        // A name typed a moment ago is part of what the user asks to save, and a merge
        // with another user's save would otherwise move the rows under it.
        projectsView_->EndNameEdit();
        FeedbackBatch batch(this);
        sync_->SaveClick();
    });
}

TForm1::~TForm1() {
    SetInPlaceRecovery({}, {});
    if (qApp) qApp->removeEventFilter(this);
    // The pages and the dialogs hold references to the state and the lock, which are
    // members and so die before QWidget gets round to deleting its children.
    delete takeCentralWidget();
    qDeleteAll(findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly));
}

void TForm1::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    reload_ = file->addAction(QStringLiteral("&Reload"));
    reload_->setObjectName(QStringLiteral("Reload1"));
    reload_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    save_ = file->addAction(QStringLiteral("&Save"));
    save_->setObjectName(QStringLiteral("Save1"));
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    history_ = file->addAction(QStringLiteral("&History..."));
    history_->setObjectName(QStringLiteral("History1"));
    connect(history_, &QAction::triggered, this, &TForm1::HistoryClick);
    file->addSeparator();
    print_ = file->addAction(QStringLiteral("&Print"));
    print_->setObjectName(QStringLiteral("Print1"));
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    print_->setEnabled(false);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    undo_ = edit->addAction(QStringLiteral("&Undo"));
    undo_->setObjectName(QStringLiteral("Undo1"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = edit->addAction(QStringLiteral("&Redo"));
    redo_->setObjectName(QStringLiteral("Redo1"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undo_, &QAction::triggered, this, &TForm1::UndoClick);
    connect(redo_, &QAction::triggered, this, &TForm1::RedoClick);
    state_.Undo.Changed = [this] { UpdateUndoActions(); };
    UpdateUndoActions();

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    const char* scales[4] = {"Scale &smallest", "Scale &50%", "Scale &75%", "Scale &100%"};
    const char* scaleNames[4] = {"ScaleSmallest1", "Scale501", "Scale751", "Scale1001"};
    for (size_t i = 0; i < 4; ++i) {
        scales_[i] = view->addAction(QString::fromLatin1(scales[i]));
        scales_[i]->setObjectName(QString::fromLatin1(scaleNames[i]));
    }
    view->addSeparator();
    goToDate_ = view->addAction(QStringLiteral("&Go to date..."));
    goToDate_->setObjectName(QStringLiteral("GoToDate1"));
    goToDate_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    contents_ = help->addAction(QStringLiteral("&Contents"));
    contents_->setObjectName(QStringLiteral("Verysoon1"));
    connect(contents_, &QAction::triggered, this, &TForm1::Verysoon1Click);
    about_ = help->addAction(QStringLiteral("&About Veldrin"));
    about_->setObjectName(QStringLiteral("About1"));
    connect(about_, &QAction::triggered, this, [this] {
        // Plain text: the licence line holds nothing to lay out.
        ShowAbout(QStringLiteral("About Veldrin"), ToQt(VersionText()));
    });
}

void TForm1::UpdateUndoActions() {
    // A name with "&" in it would otherwise lose it to a mnemonic.
    // Its first letter, U or R, is the item's mnemonic.
    auto menuText = [](const std::string& text) {
        return QStringLiteral("&") + ToQt(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    };
    undo_->setText(menuText(state_.Undo.UndoText()));
    undo_->setEnabled(state_.Undo.CanUndo());
    redo_->setText(menuText(state_.Undo.RedoText()));
    redo_->setEnabled(state_.Undo.CanRedo());
}

void TForm1::UndoClick() {
    // A wait for the lock lets keys through; a step taken then would save inside a save.
    if (lock_->Waiting() || lock_->Held()) return;
    // The name being typed is an edit like any other: stored on its item first, it is
    // the step the undo takes back.
    projectsView_->EndNameEdit();
    const bool there = state_.Undo.CanUndo();
    AfterUndoStep(state_.Undo.Undo(*state_.ThePlan, state_.Catagories), there);
}

void TForm1::RedoClick() {
    if (lock_->Waiting() || lock_->Held()) return;
    projectsView_->EndNameEdit();
    const bool there = state_.Undo.CanRedo();
    AfterUndoStep(state_.Undo.Redo(*state_.ThePlan, state_.Catagories), there);
}

void TForm1::AfterUndoStep(const UndoOutcome& step, bool wasThere) {
    if (!step.Done) {
        if (wasThere) ShowNotice(QStringLiteral("That step no longer applies to the plan and was dropped"));
        return;
    }
    // A view of one project may be showing a project that has just gone or moved.
    if (step.ProjectList && state_.View.SingleProjectView) projectsView_->BitBtn1Click(0);
    // Saved as any edit is: at once with Auto save, else kept as unsaved.
    if (step.Catagories) {
        catagoriesView_->Editor()->SaveCatagories(false);
        DrawCatagories();
    } else {
        SaveProjects(false);
    }
    SetScrollBarValues();
    DrawEverything();
}

void TForm1::HistoryClick() {
    if (lock_->Waiting() || lock_->Held()) return;
    // Stored before the versions are listed: a restore replaces the plan the name was
    // typed into, and the name goes into the version it replaces.
    projectsView_->EndNameEdit();
    THistoryForm form(state_, this);
    form.OnRestore = [this](const HistoryVersion& version) { RestoreVersion(version); };
    RunHistory(form);
}

void TForm1::RestoreVersion(const HistoryVersion& version) {
    std::string bytes, why;
    auto restored = std::make_unique<Plan>();
    if (!ReadVersion(version, bytes, why) || !ParseProjectFile(bytes, *restored, *state_.FileDates)) {
        prompts_->ShowMessage("The kept version " + version.Path +
                                  " could not be read as a plan. The plan stays as it is; choose another version.",
                              MessageIcon::Error);
        return;
    }
    if (state_.View.SingleProjectView) projectsView_->BitBtn1Click(0);
    *state_.ThePlan = *restored;
    const QString when = QLocale::system().toString(QDateTime::fromSecsSinceEpoch(version.At), QLocale::ShortFormat);
    state_.Undo.NameNextStep("restore the version of " + FromQt(when));
    // A restore is a save like any other: guarded, and it keeps what it replaces in turn.
    SaveProjects(true);
    SetScrollBarValues();
    DrawEverything();
}

void TForm1::ShowNotice(const QString& text) {
    // Shown once the work in hand is done: after the feedback of the reload it belongs to,
    // which it joins rather than hides, and after the first show (the bar hides its panels
    // for a message only when they are on the screen).
    QTimer::singleShot(0, this, [this, text] {
        if (!isVisible()) return;
        const QString current = statusBar()->currentMessage();
        statusBar()->showMessage(current.isEmpty() ? text : current + QStringLiteral("; ") + text, kNoticeMs);
    });
}

void TForm1::BuildPages() {
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    const char* titles[5] = {"Projects", "Catagories", "Time management", "Appointments", "Options"};
    for (size_t i = 0; i < 5; ++i) {
        auto* page = new QWidget(pageControl_);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pages_[i] = page;
        pageControl_->addTab(page, QString::fromLatin1(titles[i]));
    }
    BuildOptionsPage(pages_[OptionsPageIndex]);
    timePage_ = new TimeManagementPage(state_, *lock_, *prompts_, *wait_, *clock_, pages_[TimeManagementPageIndex]);
    timePage_->AddTimeProjectForm().ResolveConflicts = [this](const std::string& path,
                                                              const std::vector<MergeConflict>& conflicts) {
        return AskAboutConflicts(path, conflicts);
    };
    timePage_->AddTimeProjectForm().Merged = [this](int theirChanges, bool written) {
        if (written)
            statusBar()->showMessage(ToQt(MergedStatusText(theirChanges, "the time lists")), kMergedStatusMs);
    };
    PageLayout(TimeManagementPageIndex)->addWidget(timePage_);
    setCentralWidget(pageControl_);
    connect(pageControl_, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
}

QVBoxLayout* TForm1::PageLayout(Page page) const {
    return static_cast<QVBoxLayout*>(pages_[static_cast<size_t>(page)]->layout());
}

void TForm1::BuildStatusBar() {
    auto* bar = new TStatusBar(this);
    setStatusBar(bar);
    const int widths[3] = {180, 180, 120};
    // Permanent, all three: a message must not hide them (it has its panel at the right).
    for (size_t i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        // The first panel shows who holds the lock, from a file any member may write.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusPanels_[i] = panel;
        if (i == 0) {
            panel->setFixedWidth(widths[i]);
        } else {
            // Widened to the longest date once the regional settings are known.
            panel->setMinimumWidth(widths[i]);
        }
        bar->addPermanentWidget(panel);
    }
    bar->addPermanentWidget(bar->Feedback(), 1);
}

void TForm1::SizeStatusPanelsToDates() {
    // The longest date of the year: every month with every weekday, in the long form.
    const QFontMetrics metrics(statusPanels_[1]->font());
    int widest = 0;
    const int year = DecodeDate(clock_->Now()).Year;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            if (std::optional<double> date = EncodeDate(year, month, day))
                widest = std::max(widest, metrics.horizontalAdvance(ToQt(LongDateText(*date, state_.Regional))));
    // Frame and text margins of a sunken panel, and a little air.
    const int frame = 2 * statusPanels_[1]->frameWidth() + metrics.averageCharWidth() * 2;
    statusPanels_[1]->setMinimumWidth(std::max(180, metrics.horizontalAdvance(QStringLiteral("Date: ")) + widest + frame));
    statusPanels_[2]->setMinimumWidth(
        std::max(120, metrics.horizontalAdvance(QStringLiteral("Todays date: ")) + widest + frame));
}

QSize TForm1::FirstSize() const {
    // The designed first size where everything fits in it; otherwise only as much larger
    // as the pages and the status bar need, at this font and these date forms.
    // The main window's own hint leaves out the width of the status bar's panels: their
    // sum, with the bar's gaps between them and its size grip.
    int panels = 0;
    for (const QLabel* panel : statusPanels_) panels += panel->minimumWidth() + 6;
    // And room at their right for what a save or a load came to, which has its own panel.
    const QFontMetrics metrics(statusPanels_[0]->font());
    panels += metrics.horizontalAdvance(QStringLiteral("Saved Projects.txt at 14:02")) + 2 * metrics.averageCharWidth() + 6;
    const QSize hint = minimumSizeHint();
    const ScreenSize need{std::max(hint.width(), panels + 24), hint.height()};
    std::optional<ScreenSize> free;
    if (const QScreen* screen = this->screen())
        free = ScreenSize{screen->availableGeometry().width(), screen->availableGeometry().height()};
    const ScreenSize first = FirstWindowSize({kStartWidth, kStartHeight}, need, free);
    return {first.Width, first.Height};
}

void TForm1::BuildOptionsPage(QWidget* page) {
    optionsPage_ = new OptionsPage(state_, *prompts_, page);
    PageLayout(OptionsPageIndex)->addWidget(optionsPage_);
    optionsPage_->RunFileDialog = [this](const FileDialogRequest& request) { return RunFileDialog(this, request); };
    connect(optionsPage_, &OptionsPage::ProjectFileChosen, this, [this](const std::string& path) {
        SetProjectFile(path);
        AfterProjectFileChanged();
    });
    connect(optionsPage_, &OptionsPage::UserNameChanged, this, [this] { SetTimeEntryUser(state_.UserName); });
    connect(optionsPage_, &OptionsPage::SharedDateFormChanged, this, [this] {
        // Only the files' dates: the dialogs keep a reference to Dates for the whole run.
        RebuildFileDates();
        // The usual reason to set the form: the plan could not be read under the old one.
        if (state_.Shared.Plan.Unread()) {
            ReadProjects();
            DrawEverything();
        }
    });
    connect(optionsPage_, &OptionsPage::StartMinimizedClicked, this, &TForm1::CheckBox2Click);
}

void TForm1::SetAppointmentSettingsLink(AppointmentSettingsLink* link) {
    if (!link) {
        appointmentSettings_ = heldAppointmentSettings_.get();
        return;
    }
    // What was read before the page existed goes over to it.
    link->SetDisplayMessage(appointmentSettings_->DisplayMessage());
    link->SetPlaySound(appointmentSettings_->PlaySound());
    link->SetSoundToPlay(appointmentSettings_->SoundToPlay());
    link->SetColumnWidths(appointmentSettings_->ColumnWidths());
    appointmentSettings_ = link;
}


// ---------------------------------------------------------------------------------------
// Start-up

bool TForm1::FormCreate() {
    state_.Regional.ShortDateFormat = AdjustDatePattern(state_.Regional.ShortDateFormat);
    RebuildDates();

    MarkNoAppointmentReminded();
    ShowTrayIcon();

    state_.AppDir = FromQt(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The appointments, the recovery file and the wizard's default plan file live here,
    // so it has to exist before any of them is written; it is this user's alone.
    MakePersonalDirectory(state_.AppDir);
    // Told after the lock is let go, not while another copy may be waiting for it.
    SetInPlaceRecovery(state_.AppDir, [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { prompts_->ShowMessage(text, MessageIcon::Information); }, Qt::QueuedConnection);
    });

    LoadAppointments();

    // Stays until the first shared-file lock sets it back, so the wizard shows it too.
    wait_->SetPointer(PointerShape::Busy);

    SizeStatusPanelsToDates();
    resize(FirstSize());
    state_.ThePlan->NrProjects = 0;
    SetViewDays(31);

    PreparePlanView();
    statusPanels_[0]->setText(QString::fromLatin1(kAllProjectsView));
    statusPanels_[2]->setText(ToQt(TodaysDateText(clock_->Now(), state_.Regional)));
    SetSingleProjectViewOff();

    if (!LoadConfig()) return false;
    // Once a start: the team should know before anyone saves.
    if (std::optional<std::string> warning = LocalLocksWarning(state_.DataDir))
        prompts_->ShowMessage(*warning, MessageIcon::Warning);

    InitCatagories();
    LoadTimeManagement();
    // After the lists: a timer kept from before a restart names its project in them.
    timePage_->ResumeTimer();
    ReadProjects();

    DrawCatagories();
    DrawEverything();

    pageControl_->setCurrentIndex(ProjectsPageIndex);

    SetRowButtonPictures();
    appointmentsPage_->StartReminders();
    unsaved_->OfferRestore();
    sync_->Start();
    created_ = true;
    return true;
}

void TForm1::CreateDialogs() {
    // The event dialog, the date picker, the name list dialog, the category editor, the
    // time project dialog, the appointment editor, the move dialog and the report set-up
    // are made here, in that order, by their subsystems.
    appointmentsPage_->CreateDialogs();
    dateForm_ = new TDateForm(state_.Regional, this);
    eventProperty_ = new TEventProperty(state_, *prompts_, *clock_, *dateForm_, this);
    deleteForm_ = new TDeleteForm(*prompts_, this);
    moveForm_ = new TMoveProjectOrProcess(state_.Regional, *state_.Dates, *dateForm_, *prompts_, this);
    projectsView_->SetDialogs(deleteForm_, eventProperty_, moveForm_);
    // An event dialog kept open at the last session's end comes back once the window runs.
    QTimer::singleShot(0, unsaved_, &UnsavedEdits::ReopenRestoredDialog);
}

void TForm1::ReopenEventDialog(const EventDialogFields& f) {
    if (!eventProperty_) return;
    const Plan& plan = *state_.ThePlan;
    int project = -1, process = -1, event = -1;
    for (int p = 0; p < std::min(plan.NrProjects, kProjectSlots) && project < 0; ++p) {
        if (plan.Projects[static_cast<size_t>(p)].Name != f.Project) continue;
        const Project& pr = plan.Projects[static_cast<size_t>(p)];
        for (int q = 0; q < std::min(pr.NrProcesses, kProcessSlots); ++q)
            if (pr.Processes[static_cast<size_t>(q)].Name == f.Process) {
                project = p;
                process = q;
                break;
            }
    }
    if (project >= 0 && f.Modify) {
        // The event by its description, nearest its old place: a merge may have moved it.
        const Process& row = plan.Projects[static_cast<size_t>(project)].Processes[static_cast<size_t>(process)];
        for (int k = 0, best = -1; k < std::min(row.NrEvents, kEventSlots); ++k) {
            if (row.Events[static_cast<size_t>(k)].Description != f.EventWas) continue;
            if (best < 0 || std::abs(k - f.Event) < std::abs(best - f.Event)) best = event = k;
        }
    }
    const bool prepared = project >= 0 && (f.Modify ? event >= 0 && eventProperty_->PrepareModify(project, process, event)
                                                    : eventProperty_->PrepareCreate(project, process, 0, 0));
    if (!prepared) {
        prompts_->ShowMessage("The event being edited when Veldrin ended (" + f.Start + " - " + f.End + " \"" +
                                  f.Description + "\", process \"" + f.Process + "\" of project \"" + f.Project +
                                  "\") is no longer in the plan, so its dialog was not opened again. Add it anew "
                                  "if it is still wanted.",
                              MessageIcon::Warning);
        return;
    }
    eventProperty_->PutFields(f);
    eventProperty_->Open();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Coming back from the tray shows the window again; only the first show is the
    // start-up's, or start-minimised would hide it at once every time.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const ScreenPoint at = CentredIn({width(), height()}, {area.x(), area.y(), area.width(), area.height()});
        move(at.X, at.Y);
    }
    FormShow();
}

void TForm1::FormShow() {
    ShowEnterTimeUsagePage();
    pageControl_->setCurrentIndex(AppointmentsPageIndex);
    appointmentSettings_->SetColumnWidths(ReadColumnWidths(*settings_));
    pageControl_->setCurrentIndex(ProjectsPageIndex);
    // The keyboard starts on the plan, not nowhere.
    projectsView_->FocusFirstRow();
    if (optionsPage_->StartMinimized()) {
        // This runs inside the first show, which maps the window only after it: a hide from
        // here would not hold. Put the window away once the show is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                hide();
                Minimize();
            },
            Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------
// Settings

SettingsValues TForm1::CollectSettings() const {
    SettingsValues v;
    v.AutoSave = state_.AutoSave;
    v.UserName = state_.UserName;
    v.ProjectFile = optionsPage_->ProjectFile();
    v.ViewModeIndex = optionsPage_->RadioGroup1ItemIndex();
    v.ViewDays = state_.View.ViewDays;
    v.DisplayMessage = appointmentSettings_->DisplayMessage();
    v.PlaySound = appointmentSettings_->PlaySound();
    v.SoundToPlay = appointmentSettings_->SoundToPlay();
    v.StartMinimized = optionsPage_->StartMinimized();
    v.WindowWidth = width();
    v.WindowHeight = height();
    v.ColumnWidths = appointmentSettings_->ColumnWidths();
    v.SharedDateForm = state_.SharedDateForm;
    v.TimerRoundingMinutes = static_cast<int>(timePage_->Rounding());
    v.HistoryMegabytes = historyMegabytes_;
    return v;
}

bool TForm1::LoadConfig() {
    if (!settings_->Exists() && !RunWizard()) return false;

    SettingsValues v = CollectSettings();
    v.ProjectFile = state_.ProjectFile;
    v.WindowWidth = width();
    v.WindowHeight = height();
    LoadSettings(*settings_, v);
    settings_->Flush();

    state_.AutoSave = v.AutoSave;
    optionsPage_->SetAutoSave(v.AutoSave);
    SetViewDays(v.ViewDays);
    optionsPage_->SetRadioGroup1ItemIndex(v.ViewModeIndex);
    appointmentSettings_->SetDisplayMessage(v.DisplayMessage);
    appointmentSettings_->SetPlaySound(v.PlaySound);
    appointmentSettings_->SetSoundToPlay(v.SoundToPlay);
    optionsPage_->SetStartMinimized(v.StartMinimized);
    timePage_->SetRounding(static_cast<TimerRounding>(v.TimerRoundingMinutes));
    resize(v.WindowWidth, v.WindowHeight);

    state_.SharedDateForm = v.SharedDateForm;
    RebuildFileDates();
    historyMegabytes_ = v.HistoryMegabytes;
    HistoryLimits limits;
    limits.MostBytes = static_cast<std::uint64_t>(historyMegabytes_) << 20;
    SetHistoryLimits(limits);
    optionsPage_->ShowSharedDateForm(state_.SharedDateForm);

    state_.UserName = v.UserName;
    SetTimeEntryUser(state_.UserName);
    SetProjectFile(v.ProjectFile);
    optionsPage_->ShowUserName(state_.UserName);
    return true;
}

void TForm1::SaveConfig() {
    if (!SaveSettings(*settings_, CollectSettings())) {
        EndAtOnce();
        return;
    }
    if (!settings_->Flush())
        prompts_->ShowMessage(SettingsNotSavedMessage(settings_->Location()), MessageIcon::Warning);
}

bool TForm1::RunFirstRunWizard() {
    TInitiateForm wizard(*settings_, state_.AppDir, *prompts_, this);
    return wizard.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------------------
// The plan file

void TForm1::SetProjectFile(const std::string& path) {
    // Taken as it stands: the wizard and the Options page resolve links when the user
    // chooses a file, and a link found later at the saved path is a teammate's, not the
    // user's choice. Resolving it here would move the data directory (and every file
    // Veldrin creates there) to wherever that link points; the reader refuses it instead.
    state_.ProjectFile = path;
    state_.DataDir = DataDirOf(path);
    lock_->SetDataDir(state_.DataDir);
    optionsPage_->ShowProjectFile(path);
}

void TForm1::ReadProjects() {
    ReadProjectsResult result =
        veldrin::ReadProjects(*state_.ThePlan, state_.ProjectFile, *lock_, *state_.FileDates);
    switch (result.Status) {
        case ReadProjectsResult::Status::Read:
            state_.Shared.Plan.ReadSucceeded(result.Stamp);
            // The version last read is kept as its own bytes: they read back as this plan.
            state_.PlanBase = std::move(result.Bytes);
            state_.Shared.Plan.Encoding = result.Encoding;
            break;
        case ReadProjectsResult::Status::Failed:
            state_.Shared.Plan.ReadFailed(result.Stamp, result.Message);
            prompts_->ShowMessage(std::string(kErrorReadingDataFile) + " " + state_.ProjectFile + ".\r" +
                                      result.Message +
                                      "\rUntil the file is read, this copy will not save over it.",
                                  MessageIcon::Warning);
            break;
        // Nothing there to write over: a save may create it.
        case ReadProjectsResult::Status::Missing:
            state_.Shared.Plan.ReadError.clear();
            state_.PlanBase.clear();
            break;
        case ReadProjectsResult::Status::GaveUp: break;
    }
    if (result.Status == ReadProjectsResult::Status::Read || result.Status == ReadProjectsResult::Status::Failed)
        SetScrollBarValues();
    std::string notice;
    if (result.Status == ReadProjectsResult::Status::Read) {
        if (std::optional<LastSaveInfo> last =
                result.Stamp ? LastSaveOf(state_.ProjectFile, *result.Stamp) : LastSaveOf(state_.ProjectFile)) {
            notice = LastSavedText(*last);
            // Told once a run for each form met, before this copy's first save writes the
            // plan's dates in its own form.
            const std::string ownForm = DateFormForUsers(state_.FileDates->Regional());
            const std::string text = DateFormDifferenceText(state_.ProjectFile, last->User, last->DateForm, ownForm,
                                                            state_.SharedDateForm);
            if (!text.empty() && dateFormsTold_.insert(last->DateForm + "\n" + ownForm).second)
                prompts_->ShowMessage(text, MessageIcon::Warning);
        }
    }
    state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
    if (const int dropped = state_.Undo.TakeDropped())
        notice += (notice.empty() ? "" : "; ") + DroppedStepsText(dropped);
    if (!notice.empty()) ShowNotice(ToQt(notice));
}

void TForm1::SaveProjects(bool force) {
    // Every edit of the plan ends in a save, so this is where it becomes an undo step.
    state_.Undo.Record(*state_.ThePlan);
    // At the session's end no question may wait for an answer: the edit stays marked, and
    // the session's own save writes it or keeps it in the copy.
    if (endingSession_) {
        state_.Shared.Plan.Unsaved = true;
        return;
    }
    SharedFileSave save = PlanFileSave(*state_.ThePlan, state_.ProjectFile, *state_.FileDates, state_.UserName);
    save.LoadTheirs = [this] {
        SetSingleProjectViewOff();
        ReadProjects();
        DrawEverything();
    };
    save.SaveElsewhere = [this] { SavePlanElsewhere(); };
    // Another user's save is merged in rather than written over or taken instead of mine.
    MergeTexts texts{[this](double day) { return state_.Dates->Format(day); },
                     [this](int catagory) { return state_.Catagories.NameFor(catagory); }};
    int theirChanges = -1;
    save.OnConflict = MergingStep(
        MergeablePlan(state_.ProjectFile, *state_.ThePlan, state_.PlanBase, *state_.FileDates, texts),
        state_.Shared.Plan, *lock_,
        [this](const std::string& path, const std::vector<MergeConflict>& conflicts) {
            return AskAboutConflicts(path, conflicts);
        },
        *prompts_, [&theirChanges](int changes) { theirChanges = changes; });
    SaveResult saved = SaveShared(state_.Shared.Plan, save, force, state_.AutoSave, *lock_, *prompts_);
    ShowSaveFeedback(this, saved, save.Path);
    if (saved.Written) {
        // The bytes just written are the base: the text is not built a second time.
        state_.PlanBase = std::move(saved.Bytes);
        reports_->PlanSaved();
    }
    if (theirChanges >= 0) {
        // The plan now holds the other user's work as well; rows may have come or gone, and
        // undo steps that no longer apply to it go, as after a reload.
        SetSingleProjectViewOff();
        SetScrollBarValues();
        DrawEverything();
        state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
        std::string text = MergedStatusText(theirChanges, "your plan");
        if (const int dropped = state_.Undo.TakeDropped()) text += "; " + DroppedStepsText(dropped);
        if (saved.Written) statusBar()->showMessage(ToQt(text), kMergedStatusMs);
    }
}

void TForm1::MergePlanNow() { SaveProjects(true); }

std::optional<std::vector<MergeChoice>> TForm1::AskAboutConflicts(const std::string& path,
                                                                  const std::vector<MergeConflict>& conflicts) {
    if (ResolveConflicts) return ResolveConflicts(path, conflicts);
    if (!mergeDialog_) mergeDialog_ = new MergeConflictDialog(this);
    mergeDialog_->SetConflicts(path, conflicts);
    if (mergeDialog_->exec() != QDialog::Accepted) return std::nullopt;
    return mergeDialog_->Choices();
}

void TForm1::SavePlanElsewhere() {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Save;
    request.Title = QStringLiteral("Write your version of the plan to a new file");
    request.Filter = kNewProjectFilter;
    request.DefaultSuffix = QStringLiteral("txt");
    for (;;) {
        std::optional<QString> chosen = RunFileDialog(this, request);
        if (!chosen) return;
        const std::string path = FromQt(*chosen);
        // The file this copy could not read is the one thing this must never replace.
        if (QFileInfo(*chosen).canonicalFilePath() == QFileInfo(ToQt(state_.ProjectFile)).canonicalFilePath() &&
            QFileInfo::exists(*chosen)) {
            prompts_->ShowMessage("Choose another name: " + state_.ProjectFile + " is the file that could not be read.",
                                  MessageIcon::Warning);
            continue;
        }
        WriteOutcome written = WriteExportFile(path, FormatProjectFile(*state_.ThePlan, *state_.FileDates));
        if (written.Ok) {
            prompts_->ShowMessage("Your version of the plan was written to " + path + ".", MessageIcon::Information);
            return;
        }
        prompts_->ShowMessage(path + " could not be written (" + written.Error + "). Choose another place.",
                              MessageIcon::Error);
    }
}

void TForm1::RebuildDates() {
    state_.Dates = std::make_unique<DateText>(state_.Regional, [this] { return DecodeDate(clock_->Now()).Year; });
    RebuildFileDates();
}

void TForm1::RebuildFileDates() {
    std::optional<RegionalSettings> shared = SharedDateRegional(state_.Regional, state_.SharedDateForm);
    // A stored form that no longer reads back (edited by hand) falls back to the regional one.
    state_.FileRegional = shared ? *shared : state_.Regional;
    state_.FileDates =
        std::make_unique<DateText>(state_.FileRegional, [this] { return DecodeDate(clock_->Now()).Year; });
}

void TForm1::AfterProjectFileChanged() {
    // Steps made in another file have nothing to do with this one.
    state_.Undo.Clear(*state_.ThePlan, state_.Catagories);
    ReadProjects();
    InitCatagories();
    DrawCatagories();
    DrawEverything();
}

// ---------------------------------------------------------------------------------------
// The pages

void TForm1::LoadTimeManagement() { timePage_->LoadTimeManagement(); }
void TForm1::ShowEnterTimeUsagePage() { timePage_->ShowEnterTimeUsagePage(); }
void TForm1::SetTimeEntryDateToToday() { timePage_->SetTimeEntryDateToToday(); }
void TForm1::SetTimeEntryUser(const std::string& userName) { timePage_->SetTimeEntryUser(userName); }

void TForm1::PageControl1Change(int index) {
    projectsView_->EndNameEdit();
    if (index == TimeManagementPageIndex) SetTimeEntryDateToToday();
    if (index != ProjectsPageIndex && !statusPutAside_) {
        statusAside_ = statusPanels_[0]->text();
        statusPutAside_ = true;
        statusPanels_[0]->clear();
        statusPanels_[1]->clear();
    }
    if (index == ProjectsPageIndex && statusPutAside_) {
        statusPanels_[0]->setText(statusAside_);
        statusPutAside_ = false;
    }
}

void TForm1::CheckBox2Click() { SaveConfig(); }

// ---------------------------------------------------------------------------------------
// Help, keys, minimising, closing

void TForm1::Verysoon1Click() { ShowHelpTopic(0); }

void TForm1::ShowHelpTopic(int topic) {
    // Only the guide installed with the program: a help file in the shared directory is
    // any member's file, and opening it would run whatever it holds in the browser.
    QFileInfo file(ToQt(helpFile_));
    if (helpFile_.empty() || !file.isFile()) {
        prompts_->ShowMessage("The user guide is not installed (" +
                                  (helpFile_.empty() ? std::string("veldrin.html") : helpFile_) +
                                  " is missing). Install Veldrin again to get it back.",
                              MessageIcon::Warning);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (topic > 0) url.setFragment(QString::number(topic));
    OpenHelpUrl(url);
}

bool TForm1::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        // Also in a name box with typing in it: the text stays there, and the edit goes on
        // when the window comes back from the tray.
        Minimize();
        return true;
    }
    if (key == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicAt(QApplication::focusWidget(), this).value_or(0));
        return true;
    }
    return false;
}

void TForm1::LeaveMenuBar() {
    QMenuBar* bar = menuBar();
    // Another of its menus open (Left or Right moved on to it): still in the menus.
    if (QApplication::activePopupWidget() || !bar->hasFocus()) return;
    // The bar's own Esc: it leaves its keyboard mode and focuses what had the focus before.
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &leave);
    if (bar->hasFocus()) {
        // Nothing had the focus before the menu: the page's first control takes it.
        if (pageControl_->currentIndex() == ProjectsPageIndex)
            projectsView_->FocusFirstRow();
        else
            pageControl_->tabBar()->setFocus(Qt::OtherFocusReason);
    }
    escapeAfterMenu_ = true;
}

bool TForm1::PageKey(const QKeyEvent& key) {
    // Ctrl+Tab and Ctrl+Shift+Tab run through the five pages wherever the focus is; the
    // page control inside Time management would otherwise take them for its own tabs.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool forward = key.key() == Qt::Key_Tab && mods == Qt::ControlModifier;
    const bool back = (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab) &&
                      mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!forward && !back) return false;
    const int count = pageControl_->count();
    pageControl_->setCurrentIndex((pageControl_->currentIndex() + (forward ? 1 : count - 1)) % count);
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) && !qobject_cast<QMessageBox*>(watched))
        WidenToTitle(*static_cast<QWidget*>(watched));
    if (event->type() == QEvent::MouseButtonPress) escapeAfterMenu_ = false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Esc closing one of the menu bar's menus leaves the bar in its keyboard mode, holding
        // the focus: Tab would do nothing and the next Esc would put the window away. The
        // focus goes back where it was once the menu has closed.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && key->key() == Qt::Key_Escape) {
            if (menuBar()->actions().contains(menu->menuAction()))
                QMetaObject::invokeMethod(this, &TForm1::LeaveMenuBar, Qt::QueuedConnection);
            return QMainWindow::eventFilter(watched, event);
        }
        // Only keys meant for this window: a dialog in front of it keeps its own Esc.
        if (widget && widget->window() == this && widget->isVisible()) {
            // The menu bar's own Esc leaves its keyboard mode and gives the focus back.
            if (qobject_cast<QMenuBar*>(widget) && key->key() == Qt::Key_Escape) {
                escapeAfterMenu_ = false;
                return QMainWindow::eventFilter(watched, event);
            }
            // The Esc that follows the one that closed a menu is the habit of leaving the menu
            // bar, which has already been left: it does not put the window away as well.
            if (escapeAfterMenu_) {
                escapeAfterMenu_ = false;
                if (key->key() == Qt::Key_Escape) return true;
            }
            if (PageKey(*key)) return true;
            if (FormKeyDown(key->key())) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Minimize() {
    // A dialog waiting for an answer would go away with the window, and while it is modal
    // the icon's clicks are blocked too: nothing could bring either back. Minimising waits
    // until the dialog is closed.
    if (QApplication::activeModalWidget()) {
        if (!minimizeWaiting_) {
            minimizeWaiting_ = true;
            QTimer::singleShot(kMinimizeRetryMs, this, [this] {
                minimizeWaiting_ = false;
                Minimize();
            });
        }
        return;
    }
    MinimizeToTray(*this, *trayIcon1_);
}

void TForm1::TrayIcon1LeftDblClick() { RestoreFromTray(*this, *trayIcon1_); }

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The desktop's own minimise hides the program to the icon as well; after the state
    // change has run its course, not inside it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayIcon1_->ShellAvailable())
        QMetaObject::invokeMethod(this, &TForm1::Minimize, Qt::QueuedConnection);
}

void TForm1::BringForward() {
    if (isMinimized() || !isVisible()) showNormal();
    raise();
    activateWindow();
}

void TForm1::MarkNoAppointmentReminded() { state_.Appointments.Alerting = -1; }
void TForm1::ShowTrayIcon() { trayIcon1_->SetVisible(true); }
void TForm1::HideTrayIcon() { trayIcon1_->SetVisible(false); }
void TForm1::LoadAppointments() { appointmentsPage_->LoadAppointments(); }

bool TForm1::FormCloseQuery() { return prompts_->AskYesNo(kCloseQuestion, MessageIcon::Question); }

void TForm1::closeEvent(QCloseEvent* event) {
    // A window that never started up has nothing to lose by closing.
    if (!created_ || destroyed_) {
        event->accept();
        return;
    }
    projectsView_->EndNameEdit();
    if (FormCloseQuery() && unsaved_->AskBeforeClosing())
        event->accept();
    else
        event->ignore();
}

void TForm1::FormDestroy() {
    if (!created_ || destroyed_) return;
    destroyed_ = true;
    SaveConfig();
    // "No closes without saving them": with Auto save on, the save at the end would
    // write the very edits the user chose to leave.
    if (!closedWithoutSaving_) SaveProjects(false);
}

void TForm1::EndAtOnce() {
    // Whatever is in memory goes to the recovery file first, so that ending at once
    // loses no edits.
    WriteRecoveryFile(*state_.ThePlan, state_.AppDir, *state_.FileDates);
    // The categories and time lists that are only in memory go to the copy of unsaved
    // edits, which the next start offers back.
    if (unsaved_) unsaved_->Refresh(true);
    HideTrayIcon();
    EndProgram(EXIT_FAILURE);
}

// ---------------------------------------------------------------------------------------
// The plan view and the categories

void TForm1::PreparePlanView() { veldrin::PreparePlanView(state_.View, clock_->Now()); }
void TForm1::SetSingleProjectViewOff() {
    // Every reload starts here: the name being typed is stored first, and the project
    // shown is remembered so that the redraw after the reload can stay in it.
    projectsView_->BeforeReload();
    state_.View.SingleProjectView = false;
}
void TForm1::SetViewDays(int days) { state_.View.ViewDays = days; }
void TForm1::DrawEverything() {
    projectsView_->DrawEverything();
    projectsView_->AfterReload();
}
void TForm1::SetScrollBarValues() { projectsView_->SetScrollBarValues(); }
void TForm1::InitCatagories() {
    catagoriesView_->InitCatagories();
    state_.Undo.Rebase(*state_.ThePlan, state_.Catagories);
    // A reload reads the plan next and gives one notice for both; alone, this is the one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const int dropped = state_.Undo.TakeDropped()) ShowNotice(ToQt(DroppedStepsText(dropped)));
        },
        Qt::QueuedConnection);
}
void TForm1::DrawCatagories() { catagoriesView_->DrawCatagories(); }
void TForm1::SetRowButtonPictures() { projectsView_->SetRowButtonPictures(); }

}  // namespace veldrin
