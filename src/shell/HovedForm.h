#pragma once
// The main window: it owns the program's state, assembles the five pages and wires them
// to the menus, the status bar, the shared-file lock and the start-up order.
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "appointments/AppointmentSettingsLink.h"
#include "dialogs/EventDialogFields.h"
#include "plan/LockHolder.h"
#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"
#include "state/AppState.h"
#include "platform/FileDialogs.h"
#include "shell/Settings.h"
#include "shell/SharedFilesSync.h"

class QAction;
class QMenu;
namespace veldrin {
class MergeConflictDialog;
}
class QEvent;
class QKeyEvent;
class QLabel;
class QTabWidget;
class QUrl;
class QVBoxLayout;
class QWidget;

namespace veldrin {

class QtDesktop;
class ReportsAndExports;
class TimeManagementPage;
class SettingsStore;
class CategoriesPage;
class OptionsPage;
class ProjectsPage;
class AppointmentsPage;
class TTrayIcon;
class THelpWindow;
class TDateForm;
class TDeleteForm;
class TEventProperty;
class TMoveProjectOrProcess;
class THistoryForm;
struct HistoryVersion;
class UnsavedEdits;

// What the main window may be given in place of the real desktop; tests pass their
// fakes, the program leaves everything empty.
struct TForm1Services {
    UserPrompts* Prompts = nullptr;
    WaitUi* Wait = nullptr;
    Clock* Time = nullptr;
    SettingsStore* Settings = nullptr;
};

// The main window. It owns the program's long-lived state and hands it to its pages.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    enum Page { ProjectsPageIndex = 0, CategoriesPageIndex, TimeManagementPageIndex,
                AppointmentsPageIndex, OptionsPageIndex };

    explicit TForm1(const TForm1Services& services = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    AppState& State() { return state_; }
    UserPrompts& Prompts() { return *prompts_; }
    Clock& Time() { return *clock_; }
    SharedFileLock& Lock() { return *lock_; }
    TimeManagementPage* TimePage() const { return timePage_; }
    SettingsStore& Settings() { return *settings_; }

    // The page control: five tabs in the order of Page, each an empty container whose
    // vertical layout holds the page widget of its subsystem.
    QTabWidget* PageControl1() const { return pageControl_; }
    ProjectsPage* ProjectsView() const { return projectsView_; }
    CategoriesPage* CategoriesView() const { return catagoriesView_; }
    OptionsPage* OptionsView() const { return optionsPage_; }

    // Status bar panels 0 to 2 (180, 180 and 120 pixels wide).
    QLabel* StatusPanel(int index) const { return statusPanels_.at(static_cast<size_t>(index)); }

    // File > Reload and File > Save, and the mark of edits only in memory.
    SharedFilesSync* Sync() const { return sync_; }
    UnsavedEdits* Unsaved() const { return unsaved_; }
    TEventProperty* EventDialog() const { return eventProperty_; }
    // File > Print, which the reports enable on the Projects page only. The other menu
    // items are found by their object names ("Reload1", "Save1", "History1", "Undo1",
    // "Redo1", "ScaleSmallest1", "Scale501", "Scale751", "Scale1001", "GoToDate1", "Verysoon1",
    // "About1").
    QAction* Print1() const { return print_; }

    void SetAppointmentSettingsLink(AppointmentSettingsLink* link);
    AppointmentsPage* AppointmentsPageWidget() const { return appointmentsPage_; }
    // The notification-area icon.
    TTrayIcon* TrayIcon1() const { return trayIcon1_; }
    ReportsAndExports* Reports() const { return reports_; }

    // The user guide F1 opens: the one installed with the program.
    std::string HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& path) { helpFile_ = path; }

    // Start-up, part one. False when the program is to end at once (the first-run
    // wizard was left without finishing).
    bool FormCreate();
    // The dialogs, made once after FormCreate, hidden and reused.
    void CreateDialogs();
    // Shows the event dialog again with the fields a kept copy held, on its row and event
    // found by their names; says so when they are gone.
    void ReopenEventDialog(const EventDialogFields& fields);
    // Start-up, part two; runs on the first show.
    void FormShow();
    // Saving at the end; main() calls it once the window has closed.
    void FormDestroy();

    // The settings, read at start-up and written at the end and by "Start minimized".
    // False when the first-run wizard was left without finishing.
    bool LoadConfig();
    void SaveConfig();

    // Reads the project file into the plan under the lock, remembering what was read.
    void ReadProjects();
    // Saves the plan as Auto save says (force: whatever it says), merging another user's
    // save in; every edit of the plan ends here and becomes an undo step.
    void SaveProjects(bool force);

    // Points the program at another project file: the path, its data directory and
    // the lock that lives there.
    void SetProjectFile(const std::string& path);

    // Seams the tests replace: the file dialogs, the desktop's opening of the help file,
    // the first-run wizard, and ending the program at once.
    std::function<std::optional<QString>(QWidget*, const FileDialogRequest&)> RunFileDialog =
        veldrin::RunFileDialog;
    std::function<void(const QUrl&)> OpenHelpUrl;
    std::function<void(const QString& title, const QString& text)> ShowAbout;
    std::function<bool()> RunWizard;
    std::function<void(int)> EndProgram;
    // Shows File > History... modally.
    std::function<void(THistoryForm&)> RunHistory;
    // Asks about what another user's save and this copy's edits changed both; empty: the
    // merge dialog.
    ConflictResolver ResolveConflicts;

public slots:
    // Another tab of the page control was chosen.
    void PageControl1Change(int index);
    // "Start minimized" on the Options page was clicked: saves all settings at once.
    void CheckBox2Click();
    // Help > Contents.
    void Verysoon1Click();
    // Esc and the desktop's minimise: into the notification area, once no dialog waits.
    void Minimize();
    // Shows the window in front, from wherever it was (another start of the program).
    void BringForward();
    // A click on the notification-area icon: back from the tray.
    void TrayIcon1LeftDblClick();
    void UndoClick();
    void RedoClick();
    void HistoryClick();
    // The session ends (a logout, SIGTERM, SIGHUP): saves what Auto save would save,
    // keeps the rest in the copy of unsaved edits, asks nothing, and ends the program
    // when quit is set.
    void EndSession(bool quit);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void UpdateUndoActions();
    void AfterUndoStep(const UndoOutcome& step, bool wasThere);
    void ShowNotice(const QString& text);
    void RestoreVersion(const HistoryVersion& version);
    void BuildSharedFilesSync();
    void BuildUnsavedEdits();
    void ReloadWithQuestion();
    void BuildStatusBar();
    // Widens the date panels to the longest date of the regional settings, and gives the
    // first size that shows them and every page's controls whole.
    void SizeStatusPanelsToDates();
    QSize FirstSize() const;
    void BuildPages();
    QVBoxLayout* PageLayout(Page page) const;
    void BuildOptionsPage(QWidget* page);

    // Asks whether to close.
    bool FormCloseQuery();
    // Esc and F1 wherever the focus is in this window; true when the key was used.
    bool FormKeyDown(int key);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous page; true when the key was used.
    bool PageKey(const QKeyEvent& key);
    // After Esc closed one of the menu bar's menus: the focus back where it was.
    void LeaveMenuBar();
    void ShowHelpTopic(int topic);
    void EndAtOnce();
    void AfterProjectFileChanged();
    // Dates and FileDates anew, after the regional settings or the shared date form changed.
    void RebuildDates();
    void RebuildFileDates();
    // The way out of a refused save of the plan: this copy's version into a new file.
    void SavePlanElsewhere();
    // The change watch found another user's save while the plan holds unsaved edits.
    void MergePlanNow();
    std::optional<std::vector<MergeChoice>> AskAboutConflicts(const std::string& path,
                                                              const std::vector<MergeConflict>& conflicts);
    SettingsValues CollectSettings() const;
    bool RunFirstRunWizard();

    // Steps of the start-up order that belong to other parts of the program. Each keeps
    // its place in FormCreate and FormShow; its subsystem fills it in.
    void MarkNoAppointmentReminded();
    void ShowTrayIcon();
    void LoadAppointments();
    void PreparePlanView();
    void SetSingleProjectViewOff();
    void SetViewDays(int days);
    void InitCatagories();
    void LoadTimeManagement();
    void DrawCatagories();
    void DrawEverything();
    void SetScrollBarValues();
    void SetRowButtonPictures();
    void ShowEnterTimeUsagePage();
    void SetTimeEntryDateToToday();
    void SetTimeEntryUser(const std::string& userName);
    void HideTrayIcon();

    std::unique_ptr<QtDesktop> desktop_;
    std::unique_ptr<SettingsStore> ownSettings_;
    UserPrompts* prompts_ = nullptr;
    WaitUi* wait_ = nullptr;
    Clock* clock_ = nullptr;
    SettingsStore* settings_ = nullptr;
    AppState state_;
    std::unique_ptr<SharedFileLock> lock_;
    LockHolderRecord lockRecord_;
    MergeConflictDialog* mergeDialog_ = nullptr;  // made when first needed

    class HeldAppointmentSettings;
    std::unique_ptr<HeldAppointmentSettings> heldAppointmentSettings_;
    AppointmentSettingsLink* appointmentSettings_ = nullptr;
    TTrayIcon* trayIcon1_ = nullptr;  // the notification-area icon
    AppointmentsPage* appointmentsPage_ = nullptr;

    QTabWidget* pageControl_ = nullptr;  // PageControl1, the five tabs
    std::array<QWidget*, 5> pages_{};    // the tabs' containers, by Page
    std::array<QLabel*, 3> statusPanels_{};  // the status bar's panels 0 to 2
    SharedFilesSync* sync_ = nullptr;
    UnsavedEdits* unsaved_ = nullptr;
    QLabel* unsavedMark_ = nullptr;
    bool endingSession_ = false;
    bool closedWithoutSaving_ = false;  // the close question's No: the plan is not written
    int historyMegabytes_ = 256;  // the "History size" setting, kept to be saved again
    bool minimizeWaiting_ = false;
    bool escapeAfterMenu_ = false;  // a menu was just left with Esc
    static constexpr int kMinimizeRetryMs = 300;
    QAction* reload_ = nullptr;   // Reload1: File > Reload
    QAction* save_ = nullptr;     // Save1: File > Save
    QAction* print_ = nullptr;    // Print1: File > Print
    QAction* history_ = nullptr;  // History1: File > History...
    QAction* undo_ = nullptr;     // Undo1: Edit > Undo
    QAction* redo_ = nullptr;     // Redo1: Edit > Redo
    std::array<QAction*, 4> scales_{};  // View > Scale smallest, 50%, 75%, 100%
    QAction* goToDate_ = nullptr;        // GoToDate1: View > Go to date...
    QAction* contents_ = nullptr;  // Verysoon1: Help > Contents
    QAction* about_ = nullptr;     // About1: Help > About Veldrin

    OptionsPage* optionsPage_ = nullptr;
    TimeManagementPage* timePage_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* trayTimer_ = nullptr;
    ReportsAndExports* reports_ = nullptr;

    ProjectsPage* projectsView_ = nullptr;
    CategoriesPage* catagoriesView_ = nullptr;
    TDateForm* dateForm_ = nullptr;
    TEventProperty* eventProperty_ = nullptr;
    TDeleteForm* deleteForm_ = nullptr;
    TMoveProjectOrProcess* moveForm_ = nullptr;

    std::string helpFile_;
    THelpWindow* helpWindow_ = nullptr;
    bool created_ = false;
    bool shown_ = false;
    // The pairs of date forms (the last saver's, this copy's) already told about this run.
    std::set<std::string> dateFormsTold_;
    bool destroyed_ = false;
    bool statusPutAside_ = false;
    QString statusAside_;
};

}  // namespace veldrin
