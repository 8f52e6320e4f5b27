#pragma once
// The Time management page: time entry, the time projects and categories, the usage list and its report.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plan/SharedFileLock.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "plan/WaitUi.h"
#include "state/AppState.h"
#include "timemgmt/RunningTimer.h"

class QCheckBox;
class QComboBox;
class QPrinter;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTabWidget;
class QTableView;

namespace veldrin {

class TAddTimeProjectForm;
class TDateForm;
class TPrintTimeUsageConfigureForm;
class TMaskEdit;
class UsageListModel;
class UsageSelectionModel;

inline constexpr const char* kSelectProjectFirst = "Select an existing project in the left view first.";
inline constexpr const char* kSelectCategoryFirst = "Select an existing time catagory in the left view first.";
inline constexpr const char* kEnterTimeUsage = "Enter time usage";
inline constexpr const char* kSpecifyProject = "Specify a project";
inline constexpr const char* kSpecifyCategory = "Specify a time catagory";

// The "Time management" page of the main window: time entry, the usage list and the
// editing of the time project and time category lists, which live in the AppState.
class TimeManagementPage : public QWidget {
    Q_OBJECT
public:
    TimeManagementPage(AppState& state, SharedFileLock& lock, UserPrompts& prompts, WaitUi& wait, Clock& clock,
                       QWidget* parent = nullptr);
    ~TimeManagementPage() override;

    // Main-window operations on the time lists: each shows its own failure messages and
    // leaves the drop-downs showing the lists.
    void LoadTimeManagement();
    // Reads TimeRates.txt anew (with the time lists, and when another user saved it).
    void LoadTimeRates();
    void SaveTimeProjects(bool force);
    void SaveCatagories(bool force);
    // Edits of either list that no save has written yet; a reload would drop them.
    bool TimeListsUnsaved() const;
    // The lists were put back from the copy of unsaved edits: they count as unsaved, and
    // the drop-downs show them.
    void ShowRestoredLists(bool projects, bool categories);

    // Steps of the main window's start-up and page changes.
    void ShowEnterTimeUsagePage();
    void SetTimeEntryDateToToday();
    void SetTimeEntryUser(const std::string& userName);

    // The date picker the main window made once; without one the page makes its own.
    void SetDatePicker(TDateForm* picker) { datePicker_ = picker; }
    TAddTimeProjectForm& AddTimeProjectForm() { return *addTimeProjectForm_; }
    TPrintTimeUsageConfigureForm& PrintConfigureForm() { return *printConfigureForm_; }
    // The system's print dialog on the printer; false when it is not confirmed. Tests put
    // a script here that sends the job to a PDF file.
    std::function<bool(QPrinter&)> RunPrintDialog;
    UsageListModel& UsageModel() { return *usageModel_; }

    // The running timer: started for the chosen time project and category, its stop puts
    // the time spent into "Time spent" and chooses them again, ready for Commit usage. Its
    // start is kept in the user's own data directory, so it runs on across a restart or a
    // crash; ResumeTimer picks it up at start.
    bool TimerRunning() const { return timer_.has_value(); }
    void ToggleTimer();
    void ResumeTimer();
    TimerRounding Rounding() const;
    void SetRounding(TimerRounding rounding);
    // The clock the timer reads, in seconds since the epoch; tests set their own.
    std::function<std::int64_t()> EpochSeconds;
    // The usage list's selection: ask it, not the table's selection model's own readers.
    UsageSelectionModel& UsageSelection() { return *usageSelection_; }
    int SortColumn() const { return sortColumn_; }

    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet6 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    TMaskEdit* DateMask = nullptr;
    TMaskEdit* TimeUsageMask = nullptr;
    QCheckBox* ChargeAble = nullptr;
    QComboBox* TimeProjects = nullptr;
    QLineEdit* Client = nullptr;
    QComboBox* TimeCatagory = nullptr;
    QLineEdit* ProjectID = nullptr;
    QLineEdit* Comment = nullptr;
    QTableView* TimeUsageList = nullptr;
    QPushButton* PrintTimeUsage = nullptr;
    QPushButton* RefreshUsageList = nullptr;
    QPushButton* DeleteUsageEntry = nullptr;
    QGroupBox* TimeManagementBox = nullptr;
    QPushButton* AddTimeProject = nullptr;
    QPushButton* ModifyTimeProject = nullptr;
    QPushButton* DeleteTimeProject = nullptr;
    QPushButton* AddTimeCatagory = nullptr;
    QPushButton* ModifyTimeCatagory = nullptr;
    QPushButton* DeleteTimeCatagory = nullptr;
    QPushButton* UpdateTimeSpentToDatabase = nullptr;

signals:
    // "Timer 0:25 on Website, Design" while it runs, empty when it stops: for the tray's tip.
    void TimerChanged(const QString& text);
    // The rates may have changed: read anew, or the time project dialog closed.
    void RatesChanged();

public slots:
    void TimeProjectsChange(int index);
    void UpdateTimeSpentToDatabaseClick();
    void RefreshUsageListClick();
    void TimeUsageListColumnClick(int column);
    void DeleteUsageEntryClick();
    void DateMaskDblClick();
    void PrintTimeUsageClick();

    void AddTimeProjectClick();
    void ModifyTimeProjectClick();
    void DeleteTimeProjectClick();
    void AddTimeCatagoryClick();
    void ModifyTimeCatagoryClick();
    void DeleteTimeCatagoryClick();

private:
    // A typed category name as TimeTypes.txt stores it; nullopt (and said so) when it cannot.
    std::optional<std::string> StoredCategoryName(const std::string& typed, const std::string& original);
    void BuildEntryPage();
    void BuildUsagePage();
    QWidget* BuildButtonColumn();
    // Puts the lists into the drop-downs; keepSelection keeps what was chosen where the
    // list was only edited, not read back or sorted.
    void ShowTimeProjects(bool keepSelection);
    void ShowTimeCategories(bool keepSelection);

    void ShowTimer();
    std::string TimerPath() const;
    // A commit and the timer both need a time project and a category: says which is missing.
    bool ProjectAndCategoryChosen();

    std::optional<RunningTimer> timer_;
    QPushButton* timerButton_ = nullptr;
    QComboBox* timerRounding_ = nullptr;
    QLabel* timerStatus_ = nullptr;
    QTimer* timerTick_ = nullptr;

    AppState& state_;
    SharedFileLock& lock_;
    UserPrompts& prompts_;
    WaitUi& wait_;
    Clock& clock_;
    int sortColumn_ = -1;
    UsageListModel* usageModel_ = nullptr;
    UsageSelectionModel* usageSelection_ = nullptr;
    std::unique_ptr<TAddTimeProjectForm> addTimeProjectForm_;
    std::unique_ptr<TPrintTimeUsageConfigureForm> printConfigureForm_;
    TDateForm* datePicker_ = nullptr;
    std::unique_ptr<TDateForm> ownDatePicker_;
};

}  // namespace veldrin
