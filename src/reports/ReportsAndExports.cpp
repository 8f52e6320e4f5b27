// The Reports menu, the totals tab and the exports: the program's data taken elsewhere.
#include "reports/ReportsAndExports.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimeZone>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "appointments/AppointmentsPage.h"
#include "plan/AtomicFile.h"
#include "plan/Clock.h"
#include "plan/UserPrompts.h"
#include "platform/HelpTopic.h"
#include "platform/QtConvert.h"
#include "platform/QtRegional.h"
#include "reports/CsvExportForm.h"
#include "reports/DesktopReminders.h"
#include "reports/ICalendar.h"
#include "reports/PlanPrinter.h"
#include "reports/PlanSpanForm.h"
#include "reports/TotalsPanel.h"
#include "timemgmt/UsageSelection.h"
#include "reports/TotalsReport.h"
#include "timemgmt/PrinterReportCanvas.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSort.h"
#include "reports/UsageTotals.h"
#include "state/AppState.h"

namespace veldrin {
namespace {

const QString kCsvFilter = QStringLiteral("CSV files (*.csv);;All files (*)");
const QString kIcsFilter = QStringLiteral("iCalendar files (*.ics);;All files (*)");
constexpr int kPrintResolution = 600;

// Read from the system clock and not from the host's Clock, so a Clock replaced there does not
// change the moment given to WriteCalendar.
double UtcNow() { return DayNumberOf(QDateTime::currentDateTimeUtc()); }

// UTC and zoned times of another calendar, in this machine's local time.
std::optional<double> ToLocal(const IcsDateTime& t) {
    // A time with neither the UTC mark nor a zone means the same wall clock everywhere: 09:00
    // stays 09:00.
    if (!t.Utc && t.TzId.empty()) return t.Value;
    // The date and the time of day are put together in the zone they were written in and converted
    // below. On a machine one hour ahead of UTC, 23:30 UTC becomes 00:30 of the next day, so the
    // date can move as well.
    QDateTime written(DateOf(t.Value), QTime(0, 0).addMSecs(static_cast<int>(SplitMoment(t.Value).MsOfDay)),
                      t.Utc ? QTimeZone::utc() : QTimeZone(t.TzId.c_str()));
    // A zone name that Qt does not know gives an invalid zone. No value is returned then, rather
    // than a time that is off by some hours.
    if (!t.Utc && !written.timeZone().isValid()) return std::nullopt;
    return DayNumberOf(written.toLocalTime());
}

// The usage file keeps hours as "01,50" whatever the user's settings; the list shows them
// as the totals do, "1.50" or "1,50" by the user's decimal mark. A time that is no number
// shows as it stands.
class HoursDelegate : public QStyledItemDelegate {
public:
    HoursDelegate(char decimalMark, QObject* parent) : QStyledItemDelegate(parent), mark_(decimalMark) {}
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        const std::string text = FromQt(value.toString());
        // The text passes through whole hundredths, "01,50" as 150, so no rounding comes in. Only
        // what is painted changes; the model's own value stays in the file's form.
        if (std::optional<long long> hours = ParseHundredths(text)) return ToQt(FormatHundredths(*hours, mark_));
        return QStyledItemDelegate::displayText(value, locale);
    }

private:
    char mark_;
};

}  // namespace

// The base class is built first, while host still owns the object; only then is it moved into
// host_. window_ refers to what host_ holds, so host_ must stay declared before it. The main
// window is the QObject parent and deletes this object with itself.
ReportsAndExports::ReportsAndExports(std::unique_ptr<ReportsHost> host)
    : QObject(&host->Window()), host_(std::move(host)), window_(*host_) {
    setObjectName(QStringLiteral("ReportsAndExports"));
    AppState& state = window_.State();
    TimeManagementPage& timePage = *window_.TimePage();

    RunPrintDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, &window_.Window());
        return dialog.exec() == QDialog::Accepted;
    };
    // The caller builds the form and reads it afterwards; this function only runs it. A
    // replacement can therefore set the controls itself and return true without showing anything.
    RunCsvForm = [](TExportCsvForm& form) { return form.exec() == QDialog::Accepted; };
    RunPlanSpanForm = [](TPlanSpanForm& form) { return form.exec() == QDialog::Accepted; };

    // The totals tab, after the two of the time management page.
    totals_ = new TotalsPanel(timePage.UsageModel(), state.Dates, [this] { return window_.Time().Now(); },
                              timePage.PageControl2);
    timePage.PageControl2->addTab(totals_, QStringLiteral("Totals"));
    totals_->SetRates(&state.TimeRates);
    connect(&timePage, &TimeManagementPage::RatesChanged, totals_, &TotalsPanel::UpdateTotals);
    SetHelpTopic(totals_, kTotalsHelpTopic);
    totals_->DecimalMark = DecimalMarkOf(NumberLocale());
    // The column is found by its field, so a change in the order of columns needs no change here.
    // DecimalMark must be set before this loop, because each delegate copies it when built. The
    // view does not take ownership of a column's delegate, so the list is made its parent.
    for (size_t column = 0; column < kUsageColumnFields.size(); ++column)
        if (kUsageColumnFields[column] == kUsageTimeSpent)
            timePage.TimeUsageList->setItemDelegateForColumn(
                static_cast<int>(column), new HoursDelegate(totals_->DecimalMark, timePage.TimeUsageList));
    connect(totals_, &TotalsPanel::PrintRequested, this, &ReportsAndExports::PrintTotalsClick);
    connect(totals_, &TotalsPanel::ExportRequested, this, &ReportsAndExports::ExportTotalsCsvClick);

    // A menu of its own, before Help.
    QMenuBar* bar = window_.Window().menuBar();
    // The last menu in the bar is taken to be Help, so the window's own menus must be in place
    // before this object is built. With an empty bar the null position makes insertMenu append.
    QList<QAction*> menus = bar->actions();
    ReportsMenu = new QMenu(QStringLiteral("Rep&orts"), bar);
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.last(), ReportsMenu);
    ExportUsageCsv = ReportsMenu->addAction(QStringLiteral("Export &usage list as CSV..."));
    ExportTotalsCsv = ReportsMenu->addAction(QStringLiteral("Export &totals as CSV..."));
    ReportsMenu->addSeparator();
    ExportPlanIcs = ReportsMenu->addAction(QStringLiteral("Export plan events as &iCalendar..."));
    ExportAppointmentsIcs = ReportsMenu->addAction(QStringLiteral("Export &appointments as iCalendar..."));
    ImportAppointmentsIcs = ReportsMenu->addAction(QStringLiteral("I&mport appointments from iCalendar..."));
    ReportsMenu->addSeparator();
    ExportPlanPdf = ReportsMenu->addAction(QStringLiteral("Export plan as P&DF..."));
    ExportPlanPng = ReportsMenu->addAction(QStringLiteral("Export plan as P&NG..."));
    connect(ExportUsageCsv, &QAction::triggered, this, &ReportsAndExports::ExportUsageCsvClick);
    connect(ExportTotalsCsv, &QAction::triggered, this, &ReportsAndExports::ExportTotalsCsvClick);
    connect(ExportPlanIcs, &QAction::triggered, this, &ReportsAndExports::ExportPlanIcsClick);
    connect(ExportAppointmentsIcs, &QAction::triggered, this, &ReportsAndExports::ExportAppointmentsIcsClick);
    connect(ImportAppointmentsIcs, &QAction::triggered, this, &ReportsAndExports::ImportAppointmentsIcsClick);
    connect(ExportPlanPdf, &QAction::triggered, this, &ReportsAndExports::ExportPlanPdfClick);
    connect(ExportPlanPng, &QAction::triggered, this, &ReportsAndExports::ExportPlanPngClick);

    // File > Print prints the plan, and so only where the plan is shown.
    QAction* print = window_.Print1();
    // Captured by value, since the function is called long after the constructor has returned. The
    // index of the Projects page is therefore the one of this moment, and a tab put in front of it
    // later would make the comparison wrong.
    auto follow = [print, projectsPage = window_.ProjectsPageIndex()](int page) {
        print->setEnabled(page == projectsPage);
    };
    // currentChanged comes only when the page changes, so the page open at the start is handled by
    // a call of its own.
    follow(window_.PageControl1()->currentIndex());
    connect(window_.PageControl1(), &QTabWidget::currentChanged, print, follow);
    connect(print, &QAction::triggered, this, &ReportsAndExports::PrintPlanClick);

    // The option lives with the other exports rather than on the Options page, whose layout
    // the window's first size is measured by.
    ReportsMenu->addSeparator();
    KeepPlanCalendar = ReportsMenu->addAction(QStringLiteral("&Keep Plan.ics of the plan's events at every save"));
    KeepPlanCalendar->setCheckable(true);
    // Restored before the connection below is made, so that reading the option neither writes it
    // back nor writes the calendar file. A setting that was never written leaves the option off.
    KeepPlanCalendar->setChecked(window_.ReadSetting(kPlanCalendarSetting).value_or("") == "Yes");
    connect(KeepPlanCalendar, &QAction::toggled, this, [this](bool on) {
        window_.WriteSetting(kPlanCalendarSetting, on ? "Yes" : "No");
        // Switching the option either way forgets an earlier failure, so the next one is told
        // again.
        calendarFailureTold_ = false;
        // Writes the file at once, so the user need not wait for the next save to have it or to
        // learn that it cannot be written.
        if (on) PlanSaved();
    });

    reminders_ = new DesktopReminders(state.Appointments, state.Regional, this);
    // The window may have no appointments page; the reminders object exists all the same, but
    // nothing is passed to it from here.
    if (AppointmentsPage* page = window_.AppointmentsPageWidget())
        page->NotifyDesktop = [this](const TAppointment& a) { reminders_->Notify(a); };
}

ReportsAndExports::~ReportsAndExports() = default;

void ReportsAndExports::Tell(const std::string& text) { window_.Prompts().ShowMessage(text); }

QString ReportsAndExports::ExportDirectory() const {
    // The remembered directory may have been deleted or unmounted since it was used, so it is
    // checked at each call and the documents directory takes its place.
    if (!lastDirectory_.isEmpty() && QFileInfo(lastDirectory_).isDir()) return lastDirectory_;
    return UserDocumentsDirectory();
}

// Runs the dialog until the user cancels, names a file that does not exist, or agrees to replace
// one that does. Only the path is settled here; nothing is written, so a caller can still stop
// without having touched the old file.
std::optional<QString> ReportsAndExports::AskSaveFile(const QString& title, const QString& filter,
                                                      const QString& suffix, const QString& name) {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Save;
    request.Title = title;
    request.Filter = filter;
    request.DefaultSuffix = suffix;
    request.InitialDirectory = ExportDirectory();
    // The proposed name is a full path in the starting directory, which is also the form it has
    // when the dialog is opened again after a No.
    request.InitialName = QDir(request.InitialDirectory).filePath(name);
    for (;;) {
        std::optional<QString> path = window_.RunFileDialog(&window_.Window(), request);
        if (!path) return std::nullopt;
        QFileInfo chosen(*path);
        // Remembered as soon as a file is chosen, even if the user then declines to replace it or
        // the write fails later. The import dialog starts from the same directory.
        lastDirectory_ = chosen.absolutePath();
        if (!chosen.exists()) return path;
        if (window_.Prompts().AskYesNo(FromQt(*path) + " already exists.\rDo you want to replace it?",
                                       MessageIcon::Warning))
            return path;
        // No: choose another name, starting where the user just was.
        request.InitialDirectory = lastDirectory_;
        request.InitialName = *path;
    }
}

bool ReportsAndExports::WriteOut(const QString& path, const std::string& bytes) {
    // Where the user chose, with the user's own umask: not a shared file of the team.
    WriteOutcome out = WriteExportFile(FromQt(path), bytes);
    if (out.Ok) return true;
    window_.Prompts().ShowMessage("Could not write " + FromQt(path) + ": " + out.Error +
                                      ".\rChoose another folder or free some space, then export again.",
                                  MessageIcon::Error);
    return false;
}

// Collects the events afresh from the plan and lets planUids_ give them their UIDs. PlanSaved and
// the export from the menu share this memory, so an event keeps one identity in both files and a
// calendar program can recognise it instead of adding it twice.
std::vector<CalendarEvent> ReportsAndExports::PlanEvents() {
    const AppState& state = window_.State();
    // After a start, the last calendar file tells which UIDs the events had.
    if (planUids_.Empty() && !state.AppDir.empty()) {
        std::string previous;
        // Must come before Assign, which can only give back UIDs that are already remembered. If
        // there is no earlier file or it cannot be read, the memory stays empty and the events are
        // treated as new. Once the memory holds something, the file is not read again.
        if (ReadWholeFile(PlanCalendarPath(), previous)) planUids_.Remember(ReadPlanEventIdentities(previous));
    }
    std::vector<CalendarEvent> events = PlanCalendarEvents(*state.ThePlan, state.Catagories);
    planUids_.Assign(events);
    return events;
}

std::string ReportsAndExports::PlanCalendarPath() const {
    return window_.State().AppDir + "/" + kPlanCalendarFileName;
}

void ReportsAndExports::PlanSaved() {
    // Without a data directory there is no place for the file, so the option has no effect.
    if (!KeepPlanCalendar || !KeepPlanCalendar->isChecked() || window_.State().AppDir.empty()) return;
    // PlanEvents may still need to read the previous file, so it has to run before that file is
    // replaced.
    std::string ics = WriteCalendar(PlanEvents(), UtcNow());
    // This file is also the record of the UIDs for the next start. Replacing it in one step keeps
    // a broken write from costing the events their identities.
    WriteOutcome out = WriteFileAtomically(PlanCalendarPath(), ics);
    if (out.Ok) {
        calendarFailureTold_ = false;
        return;
    }
    // Once, not at every save: the plan itself was saved.
    if (calendarFailureTold_) return;
    // Set before the message is shown, so that a save arriving while it is open does not open a
    // second one. For saves that fail, fail, succeed and fail, the user is told at the first and
    // the fourth.
    calendarFailureTold_ = true;
    window_.Prompts().ShowMessage("The plan was saved, but its calendar file " + PlanCalendarPath() +
                                      " could not be written: " + out.Error +
                                      ".\rFree some space there, or untick Reports > \"Keep Plan.ics of the plan's events at every save\".",
                                  MessageIcon::Warning);
}

void ReportsAndExports::ExportUsageCsvClick() {
    TimeManagementPage& page = *window_.TimePage();
    const UsageListModel& model = page.UsageModel();
    TExportCsvForm form(true, &window_.Window());
    const UsageSelectionModel& selection = page.UsageSelection();
    form.SetSelectionAvailable(selection.HasSelection());
    // The form proposes the period the totals tab is set to, and the current month when the tab
    // has none.
    if (std::optional<UsagePeriod> p = totals_->Period()) form.SetPeriod(*p);
    else form.SetPeriod(PresetPeriod(PeriodPreset::ThisMonth, window_.Time().Now()));
    if (!RunCsvForm(form)) return;
    // Checked after the form but before the file dialog, so the user is not asked for a file name
    // when there is nothing to write.
    if (model.Rows().Empty()) {
        Tell("The usage list is empty. Press \"Refresh\" on \"View usage\" to read the records first.");
        return;
    }
    UsageCsvSelection chosen;
    // The list's order, as on screen and on paper.
    for (int r = 0; r < model.rowCount(); ++r) {
        // The selection is asked by row of the list, while the export takes the record behind that
        // row. If the list is sorted so that record 5 stands first, row 0 adds 5.
        if (form.Choice() == TExportCsvForm::Rows::Selected && !selection.IsRowSelected(r)) continue;
        chosen.Records.push_back(model.RecordAt(r));
    }
    // For a period the loop above has added every row, and the limits go along for FormatUsageCsv
    // to apply. For the other choices Period stays unset.
    if (form.Choice() == TExportCsvForm::Rows::Period) chosen.Period = form.Period();
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export usage list"), kCsvFilter, QStringLiteral("csv"),
                                              QStringLiteral("TimeUsage.csv"));
    if (!path) return;
    WriteOut(*path, FormatUsageCsv(model.Rows(), chosen, *window_.State().Dates, form.Form()));
}

void ReportsAndExports::ExportTotalsCsvClick() {
    // The same form as for the usage list, built with false here; its row choice and period are
    // not read, only the form of the CSV.
    TExportCsvForm form(false, &window_.Window());
    if (!RunCsvForm(form)) return;
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export totals"), kCsvFilter, QStringLiteral("csv"),
                                              QStringLiteral("TimeTotals.csv"));
    if (!path) return;
    // Computed again after the dialogs have closed, so the file holds the totals as they are now
    // and not as the tab last showed them.
    totals_->UpdateTotals();
    WriteOut(*path, FormatTotalsCsv(totals_->Totals(), totals_->Grouping(), totals_->Period(), form.Form()));
}

void ReportsAndExports::ExportPlanIcsClick() {
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export plan events"), kIcsFilter, QStringLiteral("ics"),
                                              QStringLiteral("Plan.ics"));
    if (!path) return;
    // The events are built only once a path is settled, so a cancelled export leaves the
    // remembered UIDs as they were.
    WriteOut(*path, WriteCalendar(PlanEvents(), UtcNow()));
}

void ReportsAndExports::ExportAppointmentsIcsClick() {
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export appointments"), kIcsFilter,
                                              QStringLiteral("ics"), QStringLiteral("Appointments.ics"));
    if (!path) return;
    // These events are made from the appointments directly and do not pass through planUids_,
    // which serves the plan's events alone.
    WriteOut(*path, WriteCalendar(AppointmentCalendarEvents(window_.State().Appointments), UtcNow()));
}

void ReportsAndExports::ImportAppointmentsIcsClick() {
    FileDialogRequest request;
    request.Mode = FileDialogRequest::Kind::Open;
    request.Title = QStringLiteral("Import appointments");
    request.Filter = kIcsFilter;
    request.InitialDirectory = ExportDirectory();
    std::optional<QString> path = window_.RunFileDialog(&window_.Window(), request);
    if (!path) return;
    lastDirectory_ = QFileInfo(*path).absolutePath();
    std::string bytes;
    if (!ReadWholeFile(FromQt(*path), bytes)) {
        window_.Prompts().ShowMessage("Could not read " + FromQt(*path) + ": " + std::strerror(errno) +
                                          ".\rCheck that the file exists and that you may read it.",
                                      MessageIcon::Error);
        return;
    }
    const DateText& dates = *window_.State().Dates;
    // The reader gets two functions from here: one turns foreign times into local ones or reports
    // that it cannot, the other writes a day in the user's date form. The calendar code thus needs
    // neither Qt's time zones nor the program's settings.
    CalendarImport read = ReadCalendar(bytes, ToLocal, [&dates](double day) { return dates.Format(day); });
    // Returns before anything is added, so a file of another kind leaves the appointments as they
    // were.
    if (!read.IsCalendar) {
        window_.Prompts().ShowMessage(FromQt(*path) + ": " + kNotACalendar, MessageIcon::Warning);
        return;
    }
    AppState& state = window_.State();
    ImportOutcome outcome = AddImportedAppointments(state.Appointments, read);
    if (AppointmentsPage* page = window_.AppointmentsPageWidget()) {
        // Saved only when something was added; an import that brings nothing new does not rewrite
        // the appointments. The page is refreshed in either case.
        if (outcome.Added > 0) page->SaveAppointments();
        page->UpdateAppointments();
    }
    std::string message = ImportMessage(read, outcome);
    if (!message.empty()) Tell(message);
}

// The form works on its own copy of the view, and the result is returned and not stored. Printing
// another span therefore leaves the Projects page on the days it shows.
std::optional<ViewState> ReportsAndExports::AskPrintedSpan() {
    TPlanSpanForm form(window_.State().View, &window_.Window());
    if (!RunPlanSpanForm(form)) return std::nullopt;
    return form.Chosen();
}

void ReportsAndExports::PrintPlanClick() {
    const AppState& state = window_.State();
    const std::optional<ViewState> span = AskPrintedSpan();
    if (!span) return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the print dialog runs, so that it opens with landscape chosen and the user can
    // still change it.
    printer.setResolution(kPrintResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QString::fromLatin1(kPlanPrintJobTitle));
    if (!RunPrintDialog(printer)) return;
    QPainter painter;
    // begin fails when the printer or its output file cannot be opened. Nothing has been drawn at
    // that point, so the message can say that nothing was printed.
    if (!painter.begin(&printer)) {
        window_.Prompts().ShowMessage("The printer could not be started. Nothing was printed.", MessageIcon::Error);
        return;
    }
    // The clock's value carries the time of day as a fraction; floor leaves the whole day, 45000.6
    // becoming 45000.
    PlanPrintSource source{*state.ThePlan, state.Catagories, *span, state.Regional, std::floor(window_.Time().Now())};
    // Page breaks are left to the painting code, which calls back here for each new page. The
    // callback refers to the local printer and must not be kept after the call.
    PaintPlan(painter, printer, source, [&] { return printer.newPage(); });
    // Ending the painter closes the job, so it comes before the message that the document was
    // sent.
    painter.end();
    Tell(kDocumentSentToPrinter);
}

void ReportsAndExports::ExportPlanPdfClick() {
    // The days are asked before the file name, and a cancel at either question ends the export
    // with nothing written.
    const std::optional<ViewState> span = AskPrintedSpan();
    if (!span) return;
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export plan as PDF"),
                                              QStringLiteral("PDF files (*.pdf);;All files (*)"), QStringLiteral("pdf"),
                                              QStringLiteral("Plan.pdf"));
    if (!path) return;
    const AppState& state = window_.State();
    PlanPrintSource source{*state.ThePlan, state.Catagories, *span, state.Regional, std::floor(window_.Time().Now())};
    // An empty text means success, and the user is then told nothing; only a failure brings a
    // message.
    QString error = WritePlanPdf(*path, source);
    if (!error.isEmpty())
        window_.Prompts().ShowMessage("Could not write " + FromQt(*path) + ": " + FromQt(error) +
                                          ".\rChoose another folder, then export again.",
                                      MessageIcon::Error);
}

void ReportsAndExports::ExportPlanPngClick() {
    std::optional<QString> path = AskSaveFile(QStringLiteral("Export plan as PNG"),
                                              QStringLiteral("PNG pictures (*.png);;All files (*)"),
                                              QStringLiteral("png"), QStringLiteral("Plan.png"));
    if (!path) return;
    const AppState& state = window_.State();
    // The picture takes the page's view as it stands. Unlike the PDF and the print, no span is
    // asked for.
    PlanPrintSource source{*state.ThePlan, state.Catagories, state.View, state.Regional,
                           std::floor(window_.Time().Now())};
    QString error = WritePlanPng(*path, source);
    if (!error.isEmpty())
        window_.Prompts().ShowMessage("Could not write " + FromQt(*path) + ": " + FromQt(error) +
                                          ".\rChoose another folder, then export again.",
                                      MessageIcon::Error);
}

void ReportsAndExports::PrintTotalsClick() {
    TimeManagementPage& page = *window_.TimePage();
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kPrintResolution);
    // Runs the time management page's print dialog and not this object's RunPrintDialog, so a test
    // that replaces the dialog must do so on the page.
    if (!page.RunPrintDialog(printer)) return;
    printer.setDocName(QString::fromLatin1(kTotalsReportJobTitle));
    QPainter painter;
    if (!painter.begin(&printer)) {
        window_.Prompts().ShowMessage("The printer could not be started. Nothing was printed.", MessageIcon::Error);
        return;
    }
    // The canvas draws through the painter, which must therefore have begun and must not end until
    // the report is done.
    PrinterReportCanvas canvas(printer, painter);
    // Refreshed after the dialog, as in the CSV export, so that the paper shows current totals.
    totals_->UpdateTotals();
    PrintTotalsReport(canvas, totals_->Totals(), totals_->Grouping(), totals_->PeriodText(), 10,
                      totals_->DecimalMark);
    painter.end();
    Tell(kDocumentSentToPrinter);
}

}  // namespace veldrin
