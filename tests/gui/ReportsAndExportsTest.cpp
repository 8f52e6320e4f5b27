/*
 * Drives the main form's report actions from trigger to finished file, then inspects the result:
 * external tools turn PDFs into text and pictures, and CSV and calendar files are read back.
 * Callbacks stand in for the dialogs, so a test sets them before it triggers an action; their
 * return value says whether the user accepted. Tests start a form with Started, then fill the plan
 * or write usage records and have them loaded. The scratch directory is shared by the whole run,
 * while init renews the fake desktop and the settings and empties the application's data
 * directory.
 */
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QImage>
#include <QItemSelectionModel>
#include <QObject>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "appointments/AppointmentsPage.h"
#include "plan/DayNumber.h"
#include "planview/Canvas.h"
#include "reports/CsvExportForm.h"
#include "reports/ICalendar.h"
#include "reports/PlanSpanForm.h"
#include "reports/ReportsAndExports.h"
#include "reports/TotalsPanel.h"
#include "shell/HovedForm.h"
#include "support/ExternalTool.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/TempDir.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/UsageListModel.h"

using namespace veldrin;

namespace {

// The two colours lie far apart in the red and green channels, so Near cannot take one for the
// other.
const Rgb kRed{200, 30, 40};
const Rgb kGreen{30, 160, 60};

// Drawing and scaling shift colours a little, so each channel may be off by 12: a red of 200
// matches from 188 to 212.
bool Near(QRgb pixel, Rgb c) {
    return std::abs(qRed(pixel) - c.R) <= 12 && std::abs(qGreen(pixel) - c.G) <= 12 && std::abs(qBlue(pixel) - c.B) <= 12;
}

// The box around every pixel of one colour: left, top, right, bottom; left -1 for none.
QRect Spread(const QImage& image, Rgb c) {
    // Until the first match left stays -1 and the other three mean nothing; that match sets all
    // four, and later ones widen the box.
    int left = -1, top = 0, right = 0, bottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), c)) {
                if (left < 0) {
                    left = right = x;
                    top = bottom = y;
                }
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // With no match the result is a null rectangle, for which isValid() is false. Both corners
    // belong to the box: matches at x 5 and x 9 give a width of 5.
    return left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Page 0 means the whole document; otherwise the same number goes in as first and last page. The
// closing "-" sends the text to standard output, where RunTool collects it, and -layout keeps
// words in the places they have on paper.
std::string PdfText(const std::string& pdf, int page = 0) {
    std::vector<std::string> args = {"-layout"};
    if (page > 0) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    args.insert(args.end(), {pdf, "-"});
    return test::RunTool("/usr/bin/pdftotext", args).Output;
}

}  // namespace

// The program's data taken elsewhere: the plan on paper and in pictures, the totals, CSV
// and iCalendar files through the Reports menu, and the calendar file kept at saves.
class ReportsAndExportsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    // The forms work on these two objects and the tests read the outcome from them: messages,
    // questions and stored values. They are members so that they outlive each form, which is local
    // to its test.
    test::FakeDesktop desktop;
    MemorySettingsStore settings;

    // init deletes this directory with all it holds, so initTestCase must have redirected the user
    // directories before the first call.
    std::string AppDir() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString(); }

    // The result can be null, which is why callers check it first. Printing and the PDF export
    // both ask for a span; the callback set here accepts that form untouched.
    std::unique_ptr<TForm1> Started() {
        auto form = test::StartOnEmptyPlan(desktop, settings, *dir);
        // The days in view, unless a test chooses others.
        if (form) form->Reports()->RunPlanSpanForm = [](TPlanSpanForm&) { return true; };
        return form;
    }

    // Three projects over two weeks from Monday 21 December 2026; red days for the first
    // project, green for the second, none for the third.
    void FillPlan(TForm1& form, int projects = 3) {
        // The second value of each event below is an index into this category table, so 1 is drawn
        // red and 2 green.
        AppState& s = form.State();
        s.Catagories[1] = {"Field work", ColorOfRgb(kRed.R, kRed.G, kRed.B)};
        s.Catagories[2] = {"Review", ColorOfRgb(kGreen.R, kGreen.G, kGreen.B)};
        Plan& plan = *s.ThePlan;
        plan.NrProjects = projects;
        // Every project is first given a plain name and emptied, then the first three are
        // overwritten. With 40 projects the rows run Harbour, Skøle, Archive, Extra 3 and so on to
        // Extra 39.
        for (int p = 0; p < projects; ++p) {
            plan.Projects[static_cast<size_t>(p)].Name = "Extra " + std::to_string(p);
            plan.Projects[static_cast<size_t>(p)].NrProcesses = 0;
        }
        plan.Projects[0].Name = "Harbour";
        plan.Projects[0].NrProcesses = 1;
        plan.Projects[0].Processes[0].Name = "Survey";
        plan.Projects[0].Processes[0].NrEvents = 1;
        // An event holds its text, category, first day and last day. The last day counts too, so
        // 22 to 24 December makes three days.
        plan.Projects[0].Processes[0].Events[0] = {"Drilling", 1, *EncodeDate(2026, 12, 22), *EncodeDate(2026, 12, 24)};
        // The escapes are the two UTF-8 bytes of the letter ø, which checks that names outside
        // ASCII reach the paper.
        plan.Projects[1].Name = "Sk\xc3\xb8le";
        plan.Projects[1].NrProcesses = 1;
        plan.Projects[1].Processes[0].Name = "Build";
        plan.Projects[1].Processes[0].NrEvents = 1;
        plan.Projects[1].Processes[0].Events[0] = {"", 2, *EncodeDate(2026, 12, 28), *EncodeDate(2026, 12, 30)};
        plan.Projects[2].Name = "Archive";
        // Fourteen days from 21 December end on 3 January, so the view crosses both a month and a
        // year.
        s.View.FirstDate = *EncodeDate(2026, 12, 21);
        s.View.ViewDays = 14;
        s.View.SingleProjectView = false;
    }

    // Stands in for the print dialog: it points the printer at a PDF file and accepts. The path is
    // captured by value because the callback runs after this method has returned.
    void PrintTo(TForm1& form, const std::string& pdf) {
        form.Reports()->RunPrintDialog = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
    }

private slots:
    void initTestCase() {
        // Hours with a decimal point here, whatever the machine's settings.
        qunsetenv("LC_ALL");
        // LC_ALL outranks the single categories, so this setting counts only once that variable is
        // gone.
        qputenv("LC_NUMERIC", "en_US.UTF-8");
        // One directory serves all the tests, so each output needs a file name of its own; a file
        // left by an earlier test could otherwise satisfy a later check.
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }

    void init() {
        desktop = test::FakeDesktop();
        // The clock stands at Monday 21 December 2026, 8:00. The buttons for this month and last
        // week are checked against that day, so moving it changes the expected totals.
        desktop.NowValue = *EncodeDate(2026, 12, 21) + *EncodeTime(8, 0, 0);
        settings = MemorySettingsStore();
        // A saved plan, appointments or calendar file from the test before would otherwise be
        // there when the next form starts.
        std::filesystem::remove_all(AppDir());
    }

    void thePlanPrintsWithNamesDatesAndColours() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        const std::string pdf = dir->File("plan.pdf");
        PrintTo(*form, pdf);
        QVERIFY(form->Print1()->isEnabled());
        form->Print1()->trigger();
        QCOMPARE(desktop.Messages.back().Text, std::string("Document sent to printer"));

        const std::string text = PdfText(pdf);
        QVERIFY2(text.find("Plan: Monday, December 21, 2026 - Sunday, January 3, 2027") != std::string::npos, text.c_str());
        for (const char* name : {"Harbour", "Sk\xc3\xb8le", "Archive", "December 2026"})
            QVERIFY2(text.find(name) != std::string::npos, name);
        // A plan that fits on one sheet carries no page count.
        QVERIFY(text.find("(page") == std::string::npos);

        // Text alone cannot show colours, so the page is also drawn as a picture. With -singlefile
        // the tool adds no page number to the name, which makes it plan.png.
        auto run = test::RunTool("/usr/bin/pdftoppm", {"-r", "40", "-png", "-singlefile", pdf, dir->File("plan")});
        QCOMPARE(run.ExitCode, 0);
        QImage page(QString::fromStdString(dir->File("plan.png")));
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height());  // landscape
        // The rows above, the legend of the categories at the foot of the page.
        const QImage rows = page.copy(0, 0, page.width(), page.height() * 3 / 4);
        // The foot is cut off from the rows because the legend repeats the event colours; on the
        // whole page its swatches would stretch the boxes measured below.
        const QImage foot = page.copy(0, page.height() * 3 / 4, page.width(), page.height() / 4);
        QVERIFY(Spread(foot, kRed).isValid());
        QVERIFY(Spread(foot, kGreen).isValid());
        // A4 across at 40 dots per inch is about 468 pixels wide, so the red in the foot must stay
        // under 11 pixels.
        QVERIFY(Spread(foot, kRed).width() < page.width() / 40);  // a swatch
        for (const char* legend : {"Categories:", "Field work", "Review"})
            QVERIFY2(text.find(legend) != std::string::npos, legend);
        // Every day carries its number at two weeks to the page, and both months are named.
        QVERIFY(text.find("January 2027") != std::string::npos);
        for (const char* days : {"21", "22", "27", "31", "1", "3"}) QVERIFY2(text.find(days) != std::string::npos, days);
        const QRect red = Spread(rows, kRed), green = Spread(rows, kGreen);
        QVERIFY(red.isValid());
        QVERIFY(green.isValid());
        // Harbour's three days lie in the first row, before Skøle's three in the second.
        QVERIFY(red.bottom() < green.top());
        QVERIFY(red.right() < green.left());
        // The bar must be wider than about a hundredth of the page: at 468 pixels, 5 * 10 exceeds
        // 46 but 4 * 10 does not.
        QVERIFY(red.width() * 10 > page.width() / 10);
        // Both events last three days and so have equal bars; two pixels are left for rounding.
        QVERIFY(std::abs(red.width() - green.width()) <= 2);
    }

    void aLongPlanGoesOnWithTheNamesOnEveryPage() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form, 40);
        // From 21 December, 93 days are 11 in December, 31 in January, 28 in February and 23 in
        // March, which gives the last day in the title.
        form->State().View.ViewDays = 93;
        const std::string pdf = dir->File("long.pdf");
        form->Reports()->RunPrintDialog = [pdf](QPrinter& printer) {
            // The number of sheets depends on the paper, so the size is fixed here rather than
            // left to the printer's default.
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        form->Print1()->trigger();
        const std::string all = PdfText(pdf);
        // On A4 across, 40 rows need two sheets and 93 days two more: the rows and the days
        // shared evenly, 20 rows and 47 or 46 days to a sheet, none left nearly empty.
        QCOMPARE(static_cast<int>(std::count(all.begin(), all.end(), '\f')), 4);
        for (int page = 1; page <= 4; ++page) {
            const std::string text = PdfText(pdf, page);
            QVERIFY2(text.find("Plan: Monday, December 21, 2026 - Tuesday, March 23, 2027") != std::string::npos,
                     text.c_str());
            QVERIFY(text.find("(page " + std::to_string(page) + " of 4)") != std::string::npos);
            // Sheets go down the rows before they go on to later days. Pages 1 and 3 hold the
            // first 20 projects, 2 and 4 the rest; pages 1 and 2 share the earlier days, 3 and 4
            // the later.
            const bool firstRows = page % 2 == 1;
            QCOMPARE(text.find("Harbour") != std::string::npos, firstRows);
            QCOMPARE(text.find("Extra 39") != std::string::npos, !firstRows);
            // Every month on a sheet is named, not only its first.
            for (const char* month : page <= 2 ? std::vector<const char*>{"December 2026", "January 2027", "February 2027"}
                                               : std::vector<const char*>{"February 2027", "March 2027"})
                QVERIFY2(text.find(month) != std::string::npos, month);
            // The first 47 days end on 5 February, so March is missing from pages 1 and 2 and
            // January from 3 and 4. The title has "March 23, 2027", which does not match "March
            // 2027".
            QCOMPARE(text.find(page <= 2 ? "March 2027" : "January 2027") == std::string::npos, true);
            // Counting from 0, Extra 19 is the twentieth row and Extra 20 the twenty-first, so
            // these two names pin the page break exactly.
            QCOMPARE(text.find("Extra 19") != std::string::npos, firstRows);
            QCOMPARE(text.find("Extra 20") != std::string::npos, !firstRows);
        }
    }

    void aSpanOfTheUsersChoosingPrints() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        const std::string pdf = dir->File("span.pdf");
        PrintTo(*form, pdf);
        // Cancel prints nothing.
        form->Reports()->RunPlanSpanForm = [](TPlanSpanForm& f) {
            // The days in view are chosen beforehand, so this returns false and cancels. If they
            // were not, the form would be accepted and the file checked for below would appear.
            return !f.DaysInView->isChecked();
        };
        form->Print1()->trigger();
        QVERIFY(!std::filesystem::exists(pdf));
        QVERIFY(desktop.Messages.empty());
        // From 28 December to 10 February, given the wrong way round.
        form->Reports()->RunPlanSpanForm = [](TPlanSpanForm& f) {
            // The date fields must be disabled until chosen days are picked. A false from this
            // callback cancels the print, so a wrong state in the form shows as missing text in
            // the PDF.
            if (f.FromDate->isEnabled()) return false;
            f.ChosenDays->setChecked(true);
            f.FromDate->setDate(QDate(2027, 2, 10));
            f.ToDate->setDate(QDate(2026, 12, 28));
            // Both ends count: 4 days of December, 31 of January and 10 of February make 45,
            // although the later date stands in the first field.
            return f.FromDate->isEnabled() && f.Length->text() == QStringLiteral("45 days");
        };
        form->Print1()->trigger();
        const std::string text = PdfText(pdf);
        QVERIFY2(text.find("Plan: Monday, December 28, 2026 - Wednesday, February 10, 2027") != std::string::npos,
                 text.c_str());
        // Four days of December have room for its short name only.
        for (const char* month : {"Dec 2026", "January 2027", "February 2027"})
            QVERIFY2(text.find(month) != std::string::npos, month);
        // Harbour's event lies before the span: only Skøle's category is in the legend.
        QVERIFY(text.find("Review") != std::string::npos);
        // Drilling ends on 24 December, four days before this span begins, so its category has
        // nothing to explain.
        QVERIFY(text.find("Field work") == std::string::npos);
        // The PDF export asks the same.
        form->Reports()->RunPlanSpanForm = [](TPlanSpanForm& f) {
            f.ChosenDays->setChecked(true);
            f.FromDate->setDate(QDate(2026, 12, 22));
            f.ToDate->setDate(QDate(2026, 12, 23));
            return true;
        };
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            return QString::fromStdString(dir->File("span2.pdf"));
        };
        form->Reports()->ExportPlanPdf->trigger();
        const std::string two = PdfText(dir->File("span2.pdf"));
        QVERIFY2(two.find("Tuesday, December 22, 2026 - Wednesday, December 23, 2026") != std::string::npos, two.c_str());
        // Drilling runs from 22 to 24 December. The two-day span cuts it short, but the part
        // inside is enough to bring its category into the legend.
        QVERIFY(two.find("Field work") != std::string::npos);
    }

    void singleProjectViewPrintsItsProcesses() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        // Printing follows the view state: with this set, the rows are the processes of the
        // current project, here index 0, Harbour.
        form->State().View.SingleProjectView = true;
        form->State().View.CurrentProject = 0;
        const std::string pdf = dir->File("single.pdf");
        PrintTo(*form, pdf);
        form->Print1()->trigger();
        const std::string text = PdfText(pdf);
        QVERIFY2(text.find("Plan of Harbour:") != std::string::npos, text.c_str());
        QVERIFY(text.find("Survey") != std::string::npos);
        // Archive would be a row if the whole plan had been printed.
        QVERIFY(text.find("Archive") == std::string::npos);
    }

    void pdfAndPngExports() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        // Each export takes one answer, in this order, and the last one points into a directory
        // that does not exist. There must be an answer for every dialog, since front() needs a
        // deque that is not empty.
        std::deque<QString> answers = {QString::fromStdString(dir->File("out.pdf")),
                                       QString::fromStdString(dir->File("out.png")),
                                       QString::fromStdString(dir->File("missing/out.png"))};
        form->RunFileDialog = [&](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            QString next = answers.front();
            answers.pop_front();
            return next;
        };
        form->Reports()->ExportPlanPdf->trigger();
        QVERIFY(PdfText(dir->File("out.pdf")).find("Harbour") != std::string::npos);
        form->Reports()->ExportPlanPng->trigger();
        QImage png(QString::fromStdString(dir->File("out.png")));
        QVERIFY(!png.isNull());
        QVERIFY(Spread(png, kRed).isValid());
        QVERIFY(Spread(png, kGreen).isValid());
        // Exports that succeed show no message, so the one counted below belongs to the failed
        // write.
        QVERIFY(desktop.Messages.empty());
        form->Reports()->ExportPlanPng->trigger();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        // The message names the full path that could not be written.
        QVERIFY(desktop.Messages[0].Text.find(dir->File("missing/out.png")) != std::string::npos);
    }

    void printIsOnlyForTheProjectsPage() {
        auto form = Started();
        QVERIFY(form);
        form->PageControl1()->setCurrentIndex(TForm1::TimeManagementPageIndex);
        // Changing the page is enough to switch the action; the test makes no other call to update
        // it.
        QVERIFY(!form->Print1()->isEnabled());
        form->PageControl1()->setCurrentIndex(TForm1::ProjectsPageIndex);
        QVERIFY(form->Print1()->isEnabled());
    }

    void totalsOfTheUsageListPrintAndExport() {
        auto form = Started();
        QVERIFY(form);
        // Fields are client, project, project number, date as month/day/year, user, category,
        // hours, chargeable and comment. Hours are padded text with a decimal comma. The fourth
        // record falls in November, so that a choice of December has something to leave out.
        test::WriteFile(dir->File("TimeUse.txt"),
                        "\"Acme\";\"Web\";1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"\"\r\n"
                        "\"Acme\";\"Web\";1;12/02/26;\"ola\";\"Design\";\"01,25\";\"No\";\"\"\r\n"
                        "\"Birk\";\"Archive\";2;12/22/26;\"kari\";\"Meetings\";\"00,05\";\"Yes\";\"\"\r\n"
                        "\"Birk\";\"Archive\";2;11/30/26;\"ola\";\"Meetings\";\"02,00\";\"Yes\";\"\"\r\n");
        TimeManagementPage& page = *form->TimePage();
        // The form was started before the file was written, so the list has to be read anew.
        page.RefreshUsageListClick();
        TotalsPanel* totals = form->Reports()->Totals();
        QCOMPARE(page.PageControl2->tabText(2), QStringLiteral("Totals"));
        // The list shows the hours as the totals do, not as the file keeps them.
        {
            const auto& model = page.UsageModel();
            // The model keeps the text of the file and the column's delegate changes how it looks,
            // so both are checked: "01,25" in the model, "1.25" on the screen.
            QAbstractItemDelegate* hours = page.TimeUsageList->itemDelegateForColumn(2);
            QVERIFY(hours);
            auto* styled = qobject_cast<QStyledItemDelegate*>(hours);
            QVERIFY(styled);
            QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("01,25"));
            QCOMPARE(styled->displayText(model.data(model.index(1, 2), Qt::DisplayRole), QLocale()),
                     QStringLiteral("1.25"));
            QCOMPARE(styled->displayText(QStringLiteral(" 7,50"), QLocale()), QStringLiteral("7.50"));
            // Hours without digits hold no number and pass through unchanged.
            QCOMPARE(styled->displayText(QStringLiteral("  ,  "), QLocale()), QStringLiteral("  ,  "));
        }
        QTreeWidget* list = totals->TotalsList;
        QCOMPARE(list->topLevelItemCount(), 1);  // not summed while the tab is not shown
        // The panel counts as visible only when the window, the page and the tab around it are all
        // shown, and showing it is what brings the sums.
        form->show();
        form->PageControl1()->setCurrentIndex(TForm1::TimeManagementPageIndex);
        page.PageControl2->setCurrentWidget(totals);
        QVERIFY(totals->isVisible());
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Archive"));
        // Archive has 0.05 and 2.00 hours, which make 2.05.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("2.05"));
        QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("Total"));
        // Chargeable hours are 7.50 + 0.05 + 2.00 = 9.55; the 1.25 that are not chargeable have
        // the next column.
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("9.55"));
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("1.25"));

        // Under a decimal comma the hours show with it.
        totals->DecimalMark = ',';
        // DecimalMark is a plain field, so the list shows the change after this call.
        totals->Recalculate();
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("2,05"));
        // No extra call is needed after this one, because the new grouping and the click that
        // follow build the list again.
        totals->DecimalMark = '.';
        totals->GroupBy->setCurrentIndex(static_cast<int>(TotalsGrouping::User));
        totals->ThisMonth->click();  // December 2026
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("User"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("kari"));
        // Without the November record kari has 7.50 + 0.05 = 7.55 and ola just the 1.25 that are
        // not chargeable, 8.80 together.
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("7.55"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("1.25"));
        QCOMPARE(list->topLevelItem(2)->text(3), QStringLiteral("8.80"));
        // Weeks here run from Sunday to Saturday: Monday the 21st lies in the week that began on
        // the 20th, so the one before is 13 to 19.
        totals->LastWeek->click();  // 13 to 19 December: nothing
        QCOMPARE(list->topLevelItemCount(), 1);
        // The total row stays even when no record falls in the span.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("0.00"));
        // The print and the export below use the span chosen in the panel, so December is put back
        // first.
        totals->ThisMonth->click();

        const std::string pdf = dir->File("totals.pdf");
        // The totals print through the time page's own dialog callback, not the one that PrintTo
        // sets.
        page.RunPrintDialog = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        totals->PrintTotals->click();
        const std::string text = PdfText(pdf);
        QVERIFY2(text.find("Time usage totals") != std::string::npos, text.c_str());
        QVERIFY(text.find("From Tuesday, December 1, 2026 to Thursday, December 31, 2026") != std::string::npos);
        QVERIFY(text.find("kari") != std::string::npos);
        QVERIFY(text.find("8.80") != std::string::npos);

        form->Reports()->RunCsvForm = [](TExportCsvForm& f) {
            // The second choice is the semicolon. The file then has hours with a decimal comma,
            // although the panel itself shows a point.
            f.SeparatorBox->setCurrentIndex(1);
            return true;
        };
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            return QString::fromStdString(dir->File("totals.csv"));
        };
        totals->ExportTotals->click();
        // The first three bytes are the UTF-8 byte order mark. The chosen span is repeated in the
        // last two columns of every row, the total included.
        QCOMPARE(test::ReadFile(dir->File("totals.csv")),
                 std::string("\xEF\xBB\xBFUser;Chargeable hours;Not chargeable hours;Hours;Records;From;To\r\n"
                             "kari;7,55;0,00;7,55;2;2026-12-01;2026-12-31\r\n"
                             "ola;0,00;1,25;1,25;1;2026-12-01;2026-12-31\r\n"
                             "Total;7,55;1,25;8,80;3;2026-12-01;2026-12-31\r\n"));
    }

    // Chargeable hours priced at their project's rate, else their client's, per currency,
    // in the list, on paper and in the CSV; rates read anew price the totals anew.
    void totalsShowAmountsOfTheChargeableHours() {
        auto form = Started();
        QVERIFY(form);
        test::WriteFile(dir->File("TimeUse.txt"),
                        "\"Acme\";\"Web\";1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"\"\r\n"
                        "\"Acme\";\"Web\";1;12/02/26;\"ola\";\"Design\";\"01,25\";\"No\";\"\"\r\n"
                        "\"Acme\";\"Audit\";3;12/02/26;\"ola\";\"Design\";\"02,00\";\"Yes\";\"\"\r\n"
                        "\"Birk\";\"Archive\";2;12/22/26;\"kari\";\"Meetings\";\"00,05\";\"Yes\";\"\"\r\n");
        // A rate takes three lines: name, price per hour and currency. The prefix "client:" marks
        // a rate for all of a client's projects, used where the project has none of its own.
        test::WriteFile(dir->File("TimeRates.txt"),
                        "[Rates]\r\nArchive\r\n33.33\r\nUSD\r\nWeb\r\n80.00\r\nEUR\r\n"
                        "client:Acme\r\n100.00\r\nEUR\r\n");
        TimeManagementPage& page = *form->TimePage();
        page.LoadTimeRates();
        page.RefreshUsageListClick();
        TotalsPanel* totals = form->Reports()->Totals();
        form->show();
        form->PageControl1()->setCurrentIndex(TForm1::TimeManagementPageIndex);
        page.PageControl2->setCurrentWidget(totals);
        QTreeWidget* list = totals->TotalsList;
        QCOMPARE(list->headerItem()->text(5), QStringLiteral("Amount"));
        QCOMPARE(list->topLevelItemCount(), 4);  // Archive, Audit, Web, Total
        // 0.05 * 33.33 is 1.6665, rounded to two decimals.
        QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("1.67 USD"));    // 0.05 h at 33.33
        // Audit has no rate of its own, so its 2.00 hours take Acme's 100.00.
        QCOMPARE(list->topLevelItem(1)->text(5), QStringLiteral("200.00 EUR"));  // the client's rate
        // Web's own rate goes before Acme's: 7.50 * 80.00. The 1.25 hours that are not chargeable
        // add nothing.
        QCOMPARE(list->topLevelItem(2)->text(5), QStringLiteral("600.00 EUR"));  // chargeable hours only
        // Amounts in different currencies are not added together: 200.00 and 600.00 make the euro
        // sum, and the dollars stand beside it.
        QCOMPARE(list->topLevelItem(3)->text(5), QStringLiteral("800.00 EUR; 1.67 USD"));
        // Empty because every chargeable record found a rate.
        QVERIFY(totals->NotCounted->text().isEmpty());

        const std::string pdf = dir->File("amounts.pdf");
        page.RunPrintDialog = [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        totals->PrintTotals->click();
        const std::string text = PdfText(pdf);
        QVERIFY2(text.find("Amount") != std::string::npos, text.c_str());
        QVERIFY2(text.find("600.00 EUR") != std::string::npos, text.c_str());

        // Accepting the form untouched gives commas between fields and points in the hours.
        form->Reports()->RunCsvForm = [](TExportCsvForm&) { return true; };
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            return QString::fromStdString(dir->File("amounts.csv"));
        };
        totals->ExportTotals->click();
        const std::string csv = test::ReadFile(dir->File("amounts.csv"));
        // Each currency has its own column. The header is looked for anywhere in the text, as a
        // byte order mark stands before it under the form's preset choices.
        QVERIFY2(csv.find("Project,Chargeable hours,Not chargeable hours,Hours,Records,Amount EUR,Amount USD\r\n") !=
                     std::string::npos,
                 csv.c_str());
        // 7.50 + 2.00 + 0.05 hours are chargeable; with the other 1.25 that makes 10.80 over four
        // records.
        QVERIFY2(csv.find("Total,9.55,1.25,10.80,4,800.00,1.67\r\n") != std::string::npos, csv.c_str());

        // Another user's rates, read by the change watch or Reload: the totals follow.
        test::WriteFile(dir->File("TimeRates.txt"), "[Rates]\r\nWeb\r\n10.00\r\nEUR\r\n");
        // The new file replaces all earlier rates, and the list must follow without a call to
        // Recalculate.
        page.LoadTimeRates();
        // 7.50 * 10.00 at the new rate.
        QCOMPARE(list->topLevelItem(2)->text(5), QStringLiteral("75.00 EUR"));
        QCOMPARE(list->topLevelItem(0)->text(5), QString());
        // With the rates for Archive and Acme gone, one record of Archive and one of Audit are
        // chargeable but have no price.
        QVERIFY(totals->NotCounted->text().contains(QStringLiteral("2 chargeable record(s)")));
    }

    void usageCsvOfTheSelectedRowsInListOrder() {
        auto form = Started();
        QVERIFY(form);
        test::WriteFile(dir->File("TimeUse.txt"),
                        "\"Acme\";\"Web\";1;12/01/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"a, b\"\r\n"
                        "\"Birk\";\"Archive\";2;12/22/26;\"ola\";\"Meetings\";\"00,05\";\"No\";\"\"\r\n"
                        "\"Cole\";\"Barn\";3;12/03/26;\"per\";\"Design\";\"01,00\";\"No\";\"\"\r\n");
        TimeManagementPage& page = *form->TimePage();
        page.RefreshUsageListClick();
        // Sorting changes what a row number means, so it comes before the selection: rows 0 and 2
        // are now Archive and Web, and Barn is left out.
        page.TimeUsageListColumnClick(0);  // Archive, Barn, Web
        QItemSelectionModel* selection = page.TimeUsageList->selectionModel();
        const auto& model = page.UsageModel();
        selection->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Select without Clear adds this row to the one already chosen.
        selection->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form->Reports()->RunCsvForm = [](TExportCsvForm& f) {
            // A false here cancels the export, so a wrong preset in the form ends in a failed
            // comparison of the file.
            if (!f.SelectedRows->isEnabled() || !f.ByteOrderMark->isChecked()) return false;
            f.SelectedRows->setChecked(true);
            f.ByteOrderMark->setChecked(false);
            return true;
        };
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
            if (r.Mode != FileDialogRequest::Kind::Save) return std::nullopt;
            return QString::fromStdString(dir->File("usage.csv"));
        };
        form->Reports()->ExportUsageCsv->trigger();
        // Archive comes first as in the sorted list, though Web stands first in the data. The
        // comment is quoted because it contains the separator, and dates are written year first.
        QCOMPARE(test::ReadFile(dir->File("usage.csv")),
                 std::string("Project,Client,Hours,User,Date,Project ID,Time cat.,Comment,Chargeable\r\n"
                             "Archive,Birk,0.05,ola,2026-12-22,2,Meetings,,No\r\n"
                             "Web,Acme,7.50,kari,2026-12-01,1,Design,\"a, b\",Yes\r\n"));
    }

    void exportsStartInTheDocumentsAndAskBeforeReplacing() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        const std::string docs = dir->File("My documents");
        std::filesystem::create_directories(docs);
        std::filesystem::create_directories(dir->File("config"));
        // Qt takes the documents folder from this file in the user's config directory. The
        // folder's name has a space in it.
        test::WriteFile(dir->File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
        const std::string old = docs + "/Plan.ics";
        test::WriteFile(old, "keep me");
        std::vector<FileDialogRequest> asked;
        // The first export uses two answers, since the first is refused, and the second export
        // uses the third. After that the dialog counts as cancelled.
        std::deque<std::string> answers = {old, docs + "/Other.ics", old};
        form->RunFileDialog = [&](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
            asked.push_back(r);
            if (answers.empty()) return std::nullopt;
            std::string next = answers.front();
            answers.pop_front();
            return QString::fromStdString(next);
        };
        // No to replacing: the dialog comes again, and the old file stays.
        desktop.YesNoAnswers = {false};
        form->Reports()->ExportPlanIcs->trigger();
        // One export asked twice, because refusing to replace leads back to the dialog.
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].InitialDirectory, QString::fromStdString(docs));
        QCOMPARE(asked[0].InitialName, QString::fromStdString(docs + "/Plan.ics"));
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QVERIFY2(desktop.Questions[0].Text.find(old + " already exists.") != std::string::npos,
                 desktop.Questions[0].Text.c_str());
        QCOMPARE(test::ReadFile(old), std::string("keep me"));
        // Position 0 means the calendar is the whole file, with nothing before it.
        QVERIFY(test::ReadFile(docs + "/Other.ics").find("BEGIN:VCALENDAR") == 0);
        // Yes replaces it.
        desktop.YesNoAnswers = {true};
        form->Reports()->ExportPlanIcs->trigger();
        QCOMPARE(desktop.Questions.size(), size_t(2));
        QVERIFY(test::ReadFile(old).find("BEGIN:VCALENDAR") == 0);
        // The import looks where the user last was.
        form->Reports()->ImportAppointmentsIcs->trigger();
        // The answers are used up, so the import is cancelled and just its request is looked at.
        QCOMPARE(asked.back().Mode, FileDialogRequest::Kind::Open);
        QCOMPARE(asked.back().InitialDirectory, QString::fromStdString(docs));
        // Later tests share the config directory and should get the usual documents folder again.
        std::filesystem::remove(dir->File("config/user-dirs.dirs"));
    }

    void appointmentsImportedFromACalendar() {
        auto form = Started();
        QVERIFY(form);
        // Three cases in one file: a local time with an alarm 30 minutes ahead, an event repeated
        // every hour, which is not imported, and a time in UTC.
        test::WriteFile(dir->File("in.ics"),
                        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                        "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20261222T093000\r\nSUMMARY:Dentist\r\n"
                        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:20261221T100000\r\nRRULE:FREQ=HOURLY\r\nSUMMARY:Stand-up\r\n"
                        "END:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20261221T120000Z\r\nSUMMARY:Call\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
            if (r.Mode != FileDialogRequest::Kind::Open) return std::nullopt;
            return QString::fromStdString(dir->File("in.ics"));
        };
        form->Reports()->ImportAppointmentsIcs->trigger();
        const AppointmentTable& table = form->State().Appointments;
        QCOMPARE(table.AppointmentCount, 2);
        QCOMPARE(form->AppointmentsPageWidget()->AppointMentList->topLevelItemCount(), 2);
        // Sorted by time: the UTC call (today) before the dentist (tomorrow).
        QCOMPARE(table.Appointments[0].Description, std::string("Call"));
        QCOMPARE(table.Appointments[1].Description, std::string("Dentist"));
        // The warning time is kept as a fraction of a day, 30 of 1440 minutes. Such fractions are
        // rarely exact, hence the tolerance.
        QVERIFY(std::abs(table.Appointments[1].WarnBefore - 30.0 / 1440) < 1e-9);
        const std::string file = test::ReadFile(AppointmentFilePath(AppDir()));
        // The import saves at once. The 30 minutes are written as a time of day, half an hour past
        // midnight.
        QVERIFY2(file.find("Dentist\r\n12/22/26 9:30:00 AM\r\n12:30:00 AM") != std::string::npos, file.c_str());
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find("1 recurring appointment(s) were not imported") != std::string::npos);
        QVERIFY(desktop.Messages[0].Text.find("Stand-up") != std::string::npos);
        // The same file again adds nothing, and says so.
        form->Reports()->ImportAppointmentsIcs->trigger();
        QCOMPARE(form->State().Appointments.AppointmentCount, 2);
        QCOMPARE(desktop.Messages.size(), size_t(2));
        QVERIFY2(desktop.Messages[1].Text.find("2 appointment(s) were there already") != std::string::npos,
                 desktop.Messages[1].Text.c_str());

        // And out again, for a calendar program.
        form->RunFileDialog = [this](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            return QString::fromStdString(dir->File("out.ics"));
        };
        form->Reports()->ExportAppointmentsIcs->trigger();
        // The exported file goes back through the program's own reader, which must find both
        // appointments in the same order.
        CalendarImport back = ReadCalendar(test::ReadFile(dir->File("out.ics")));
        QCOMPARE(back.Appointments.size(), size_t(2));
        QCOMPARE(back.Appointments[1].Description, std::string("Dentist"));
    }

    void theCalendarFileOfThePlanFollowsEverySave() {
        auto form = Started();
        QVERIFY(form);
        FillPlan(*form);
        const std::string feed = AppDir() + "/Plan.ics";
        QVERIFY(!std::filesystem::exists(feed));
        // A save with the option off must leave no calendar file, which shows that the later file
        // comes from the option.
        form->SaveProjects(true);
        QVERIFY(!std::filesystem::exists(feed));  // the option is off

        QAction* keep = form->Reports()->KeepPlanCalendar;
        QVERIFY(keep->isCheckable());
        QVERIFY(form->Reports()->ReportsMenu->actions().contains(keep));
        // Turning the option on stores the choice and writes the file straight away, without
        // waiting for a save.
        keep->trigger();
        QCOMPARE(settings.Values["Plan calendar file"], std::string("Yes"));
        CalendarImport first = ReadCalendar(test::ReadFile(feed));
        // One event from Harbour and one from Skøle; Archive has no processes.
        QCOMPARE(first.Appointments.size(), size_t(2));

        Process& survey = form->State().ThePlan->Projects[0].Processes[0];
        // The slot is filled before the count is raised, since NrEvents decides how many entries
        // of the array belong to the process.
        survey.Events[1] = {"", 2, *EncodeDate(2027, 1, 4), *EncodeDate(2027, 1, 5)};
        survey.NrEvents = 2;
        form->SaveProjects(true);
        CalendarImport second = ReadCalendar(test::ReadFile(feed));
        QCOMPARE(second.Appointments.size(), size_t(3));
        // Entries follow the plan and not the dates: this event of 4 January stands before Skøle's
        // of 28 December. As it has no text, project and process name it, and the last day is
        // added because it covers more than one.
        QCOMPARE(second.Appointments[1].Description, std::string("Harbour / Survey (until 2027-01-05)"));
        QVERIFY(test::ReadFile(feed).find("CATEGORIES:Review") != std::string::npos);

        // The next start remembers the choice.
        form.reset();
        // The old form is gone by now and the same settings object is used again, so the tick must
        // come from the stored value.
        auto again = Started();
        QVERIFY(again->Reports()->KeepPlanCalendar->isChecked());
    }
};

// The class is defined in a source file, so the moc output has to be included below it, where its
// definition is known.
VELDRIN_GUI_TEST_MAIN(ReportsAndExportsTest)
#include "ReportsAndExportsTest.moc"
