#pragma once
// The Reports menu, the totals tab and the exports: the program's data taken elsewhere.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileDialogs.h"
#include "planview/ViewState.h"
#include "reports/ICalendar.h"
#include "reports/ReportsHost.h"

class QAction;
class QMenu;
class QPrinter;

namespace veldrin {

class DesktopReminders;
class TExportCsvForm;
class TPlanSpanForm;
class TotalsPanel;

inline constexpr const char* kPlanCalendarSetting = "Plan calendar file";
inline constexpr const char* kPlanCalendarFileName = "Plan.ics";
// The guide's section on the totals tab.
inline constexpr int kTotalsHelpTopic = 65;

// Everything that takes the program's data elsewhere: the totals tab, the Reports menu
// (CSV and iCalendar files, the plan as PDF and PNG, appointments from a calendar), File >
// Print for the plan, the calendar file of the plan kept at every save, and the desktop
// notifications of due reminders. It hangs off the main window and reaches it and its pages
// through the host the window fills in, and the pages' public controls only.
class ReportsAndExports : public QObject {
    Q_OBJECT
public:
    explicit ReportsAndExports(std::unique_ptr<ReportsHost> host);
    ~ReportsAndExports() override;

    // Seams the tests replace: the system's print dialog and the CSV choices.
    std::function<bool(QPrinter&)> RunPrintDialog;
    std::function<bool(TExportCsvForm&)> RunCsvForm;
    std::function<bool(TPlanSpanForm&)> RunPlanSpanForm;

    QMenu* ReportsMenu = nullptr;
    QAction* ExportUsageCsv = nullptr;
    QAction* ExportTotalsCsv = nullptr;
    QAction* ExportAppointmentsIcs = nullptr;
    QAction* ExportPlanIcs = nullptr;
    QAction* ImportAppointmentsIcs = nullptr;
    QAction* ExportPlanPdf = nullptr;
    QAction* ExportPlanPng = nullptr;
    QAction* KeepPlanCalendar = nullptr;
    TotalsPanel* Totals() const { return totals_; }
    DesktopReminders* Reminders() const { return reminders_; }

    // The calendar file of the plan beside the user's own data.
    std::string PlanCalendarPath() const;
    // Rewrites it when the option is on; a failure is told once until a write succeeds.
    void PlanSaved();

public slots:
    void PrintPlanClick();
    void ExportUsageCsvClick();
    void ExportTotalsCsvClick();
    void ExportAppointmentsIcsClick();
    void ExportPlanIcsClick();
    void ImportAppointmentsIcsClick();
    void ExportPlanPdfClick();
    void ExportPlanPngClick();
    void PrintTotalsClick();

private:
    // The days to print, asked of the user; nullopt on cancel.
    std::optional<ViewState> AskPrintedSpan();
    // The plan's events, each with the UID it had at the last write.
    std::vector<CalendarEvent> PlanEvents();
    // The documents directory at first, then the directory of the last file chosen.
    QString ExportDirectory() const;
    // The save dialog; a file that exists is replaced only when the user says so.
    std::optional<QString> AskSaveFile(const QString& title, const QString& filter, const QString& suffix,
                                       const QString& name);
    // Writes the bytes whole; false after telling the user why, with the file's name.
    bool WriteOut(const QString& path, const std::string& bytes);
    void Tell(const std::string& text);

    std::unique_ptr<ReportsHost> host_;
    ReportsHost& window_;
    TotalsPanel* totals_ = nullptr;
    DesktopReminders* reminders_ = nullptr;
    bool calendarFailureTold_ = false;
    QString lastDirectory_;
    PlanEventMemory planUids_;
};

}  // namespace veldrin
