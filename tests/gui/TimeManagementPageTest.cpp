/*
 * Drives the time management page through its widgets and checks what it shows, what it tells the
 * fake desktop and what it writes to TimeUse.txt, TimePrjs.txt and TimeTypes.txt. Rig supplies a
 * fresh data directory, a fixed clock and a page already loaded. Dialogs do not wait for a user:
 * their RunModal functions fill in the fields and return a result at once. Messages and questions
 * are collected, so a test reads the last one to learn which check refused. A second test class
 * prints the usage list to a PDF and reads it back with command line tools, and main() runs both
 * classes.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QObject>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "plan/DayNumber.h"
#include "dialogs/ChooseDate.h"
#include "plan/SharedFileLock.h"
#include "platform/MaskEdit.h"
#include "plan/AtomicFile.h"
#include "plan/SharedSave.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"
#include "timemgmt/AddTimeProjectUnit.h"
#include "timemgmt/PrintTimeUsageFormUnit.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/TimeTextRules.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSelection.h"
#include "timemgmt/UsageReport.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// Web stands before audit although it sorts after it, so a list that starts with audit has been
// sorted. The last line holds only "@", which the dialog refuses as a project name.
const char* kProjects =
    "[Active projects]\r\nWeb\r\n[Client]\r\nAcme\r\n[Project ID]\r\nP-1\r\n\r\n"
    "audit\r\n[Client]\r\nBank\r\n[Project ID]\r\nA-7\r\n\r\n@\r\n";
// Not in alphabetical order, so the file's own order can be told from the sorted order that a save
// writes.
const char* kTypes = "[Time catagories]\r\nTravel\r\nDesign\r\n";

// One page over a fresh data directory with two time projects and two categories.
struct Rig {
    TempDir dir;
    FakeDesktop desktop;
    AppState state;
    std::unique_ptr<SharedFileLock> lock;
    // Built on the state, the lock and the desktop, so it is declared after them and destroyed
    // before them.
    std::unique_ptr<TimeManagementPage> page;

    // Follows the order a start needs: settings and data directory first, then the two list files,
    // and only then the page, which reads those files in LoadTimeManagement().
    explicit Rig(bool autoSave = true, const RegionalSettings& regional = RegionalSettings::EnUs()) {
        state.Regional = regional;
        // Adjusted before DateText is built, so that the date texts and the page work from the
        // same pattern. The tests then meet 12/21/26 in the US form and 21.12.2026 in the German
        // one.
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.Dates = std::make_unique<DateText>(state.Regional, 2026);
        state.DataDir = dir.Path();
        state.UserName = "kari";
        state.AutoSave = autoSave;
        // A day number with the time of day as its fraction: 0.4 of a day is 09:36 on 21 December
        // 2026.
        desktop.NowValue = *EncodeDate(2026, 12, 21) + 0.4;
        lock = std::make_unique<SharedFileLock>(desktop, desktop);
        lock->SetDataDir(dir.Path());
        WriteFile(dir.File("TimePrjs.txt"), kProjects);
        WriteFile(dir.File("TimeTypes.txt"), kTypes);
        page = std::make_unique<TimeManagementPage>(state, *lock, desktop, desktop, desktop);
        page->LoadTimeManagement();
        page->SetTimeEntryDateToToday();
    }
    std::string Usage() const { return ReadFile(dir.File("TimeUse.txt")); }
    std::string LastMessage() const { return desktop.Messages.empty() ? "" : desktop.Messages.back().Text; }
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the helper emits it to stand for one.
    void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Uses key events rather than SetText(), so the mask and the modified flag behave as they do
    // for a user. Typing starts at the first place: "0750" becomes "07,50".
    void TypeTime(const QString& digits) {
        page->TimeUsageMask->setFocus();
        page->TimeUsageMask->setCursorPosition(0);
        QTest::keyClicks(page->TimeUsageMask, digits);
    }
    std::vector<std::string> ComboItems(QComboBox* box) const {
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
        return items;
    }
    // Scripts the time project dialog: fills its fields when asked, then presses OK or Cancel.
    void ScriptDialog(const QString& name, const QString& client, const QString& id, bool ok,
                      QStringList* seen = nullptr) {
        TAddTimeProjectForm& form = page->AddTimeProjectForm();
        // The function runs later, when the page opens the dialog, so the texts are captured by
        // value. seen is a pointer, and what it points to must still exist then.
        form.RunModal = [&form, name, client, id, ok, seen] {
            // Taken before the fields are overwritten, so it shows what the page had put there:
            // caption, text of the OK button, name, client and ID.
            if (seen)
                *seen = {form.windowTitle(), test::Child<QPushButton>(form, "OK")->text(),
                         test::Child<QLineEdit>(form, "Edit1")->text(), test::Child<QLineEdit>(form, "Edit2")->text(),
                         test::Child<QLineEdit>(form, "Edit4")->text()};
            test::Child<QLineEdit>(form, "Edit1")->setText(name);
            test::Child<QLineEdit>(form, "Edit2")->setText(client);
            test::Child<QLineEdit>(form, "Edit4")->setText(id);
            if (ok) test::Child<QPushButton>(form, "OK")->click();
            // An OK that the dialog refused has to end as well, and here it ends like Cancel.
            // Cancel is recognised by ok itself, because the form is reused and its result may
            // date from an earlier run.
            if (form.result() != QDialog::Accepted || !ok) form.reject();
            return form.result();
        };
    }
    // Columns count from 0 in the order of the headers: 0 is the project, 1 the client, 2 the time
    // and 4 the date.
    QString Cell(int row, int column) const { return page->UsageModel().Text(row, column); }
    // Rows are places in the list as it is sorted now, not lines of the file. The old selection is
    // dropped first, so an empty list leaves nothing selected.
    void SelectRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = page->TimeUsageList->selectionModel();
        selection->clear();
        for (int r : rows)
            selection->select(page->UsageModel().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// One record in the form the page writes: nine fields parted by semicolons and ended by CR LF,
// with the ID and the date unquoted. Tests tell the records apart by the project.
std::string UsageLine(const std::string& project, const std::string& date, const std::string& time = "01,00") {
    return "\"Client\";\"" + project + "\";ID;" + date + ";\"kari\";\"Design\";\"" + time + "\";\"No\";\"\"\r\n";
}

}  // namespace

// Each test builds at least one Rig of its own, so none sees the files, messages or selection of
// another. A slot whose name ends in _data fills the table for the test of the same name.
class TimeManagementPageTest : public QObject {
    Q_OBJECT
private slots:
    void listsComeUpSortedWithNothingChosen() {
        Rig rig;
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"audit", "Web"}));
        // Loading sorts the projects only. The categories keep the order of the file until a save.
        QCOMPARE(rig.ComboItems(rig.page->TimeCatagory), (std::vector<std::string>{"Travel", "Design"}));
        QCOMPARE(rig.page->TimeProjects->currentIndex(), -1);
        QCOMPARE(rig.page->TimeCatagory->currentIndex(), -1);
        QCOMPARE(rig.page->DateMask->Text(), QStringLiteral("12/21/26"));
        QCOMPARE(rig.page->TimeUsageMask->Text(), QStringLiteral("  ,  "));
        // Index 1 is Web, the first project in the file but the second after sorting. Client and
        // ID have to follow the project to its new place.
        rig.Choose(rig.page->TimeProjects, 1);
        QCOMPARE(rig.page->Client->text(), QStringLiteral("Acme"));
        QCOMPARE(rig.page->ProjectID->text(), QStringLiteral("P-1"));
        rig.page->SetTimeEntryUser("Ola");
        QCOMPARE(rig.page->GroupBox8->title(), QStringLiteral("User : Ola"));
    }

    void dateFieldHoldsTodayWholeInEveryDateForm() {
        RegionalSettings german;
        german.ShortDateFormat = "dd.mm.yyyy";
        german.DateSeparator = ".";
        Rig rig(true, german);
        // Ten characters against eight in the US form, so a field made for the short form would
        // cut off the year.
        QCOMPARE(rig.page->DateMask->Text(), QStringLiteral("21.12.2026"));
        rig.TypeTime(QStringLiteral("0100"));
        rig.Choose(rig.page->TimeProjects, 0);
        rig.Choose(rig.page->TimeCatagory, 0);
        rig.page->UpdateTimeSpentToDatabase->click();
        // Index 0 is audit, hence its ID A-7 before the date in the record.
        QVERIFY2(rig.Usage().find(";A-7;21.12.2026;") != std::string::npos, rig.Usage().c_str());
    }

    void doubleClickOnTheDatePicksADate() {
        Rig rig;
        TDateForm picker(rig.state.Regional);
        rig.page->SetDatePicker(&picker);
        QDate shown;
        // Notes the date the picker was opened with before setting another, so one run checks both
        // the way in and the way out.
        picker.RunModal = [&] {
            shown = picker.SelectedDate();
            picker.SetDate(QDate(2026, 1, 5));
            return int(QDialog::Accepted);
        };
        emit rig.page->DateMask->DoubleClicked();
        QCOMPARE(shown, QDate(2026, 12, 21));
        QCOMPARE(rig.page->DateMask->Text(), QStringLiteral("01/05/26"));

        // Month 13 and day 45 fit the digit places of the mask but make no date. shown is cleared
        // next, because the valid date left from the first round would fail the check below.
        rig.page->DateMask->SetText(QStringLiteral("13/45/26"));
        shown = QDate();
        emit rig.page->DateMask->DoubleClicked();
        QVERIFY(!shown.isValid());  // no picker for a date that does not convert
        QCOMPARE(rig.desktop.Messages.size(), size_t{1});
        QCOMPARE(rig.page->DateMask->Text(), QStringLiteral("13/45/26"));
    }

    // The checks go through time, project and category, and the first that fails gives the
    // message. With a time typed and nothing else chosen, for example, it is the project that is
    // asked for.
    void commitChecksInOrderOnEditingNotValue() {
        struct Case {
            const char* name;
            bool typeTime;
            int project;
            int category;
            const char* message;
        } cases[] = {
            {"untouched time, all chosen", false, 0, 0, kEnterTimeUsage},
            {"no project", true, -1, 0, kSpecifyProject},
            {"no category", true, 1, -1, kSpecifyCategory},
            {"nothing chosen", true, -1, -1, kSpecifyProject},
        };
        for (const Case& c : cases) {
            Rig rig;
            // Typed zeros pass the time check, since it asks whether the field was edited and not
            // what it holds. The case without typing is refused although project and category are
            // chosen.
            if (c.typeTime) rig.TypeTime(QStringLiteral("0000"));
            if (c.project >= 0) rig.Choose(rig.page->TimeProjects, c.project);
            if (c.category >= 0) rig.Choose(rig.page->TimeCatagory, c.category);
            rig.page->Comment->setText(QStringLiteral("kept"));
            rig.page->UpdateTimeSpentToDatabase->click();
            QCOMPARE(rig.LastMessage(), std::string(c.message));
            // A refusal must come before the file is created, and the comment must stay in its
            // field so that the user can correct the entry and try again.
            QVERIFY2(!FileExists(rig.dir.File("TimeUse.txt")), c.name);
            QCOMPARE(rig.page->Comment->text(), QStringLiteral("kept"));
        }
    }

    // The timer needs a project and a category, runs on in a copy started afterwards (its
    // start is on disk), and its stop fills in the time spent, rounded up to the unit, for
    // the chosen project again, ready to commit.
    void timerFillsTheTimeSpentAndRunsOnAcrossARestart() {
        Rig rig;
        // The timer is kept in the copy's own directory, apart from the shared data directory, so
        // the test gives this copy one.
        rig.state.AppDir = rig.dir.File("own");
        QVERIFY(::mkdir(rig.state.AppDir.c_str(), 0700) == 0);
        const std::string kept = rig.state.AppDir + "/Timer.txt";
        // The page reads its clock through EpochSeconds, so the test moves time on by adding to
        // this variable. The function belongs to one page and is set again on the page made after
        // the restart.
        std::int64_t now = 1798000000;
        rig.page->EpochSeconds = [&now] { return now; };
        QPushButton* button = test::Child<QPushButton>(*rig.page, "TimerButton");
        button->click();
        QCOMPARE(rig.LastMessage(), std::string(kSpecifyProject));
        rig.Choose(rig.page->TimeProjects, rig.page->TimeProjects->findText(QStringLiteral("Web")));
        button->click();
        QCOMPARE(rig.LastMessage(), std::string(kSpecifyCategory));
        // Both refusals must leave no timer running and no file on disk, since a later start would
        // take a leftover file for a running timer.
        QVERIFY(!rig.page->TimerRunning());
        QVERIFY(::access(kept.c_str(), F_OK) != 0);

        rig.Choose(rig.page->TimeCatagory, rig.page->TimeCatagory->findText(QStringLiteral("Design")));
        QSignalSpy shown(rig.page.get(), &TimeManagementPage::TimerChanged);
        button->click();
        QVERIFY(rig.page->TimerRunning());
        QCOMPARE(shown.last().at(0).toString(), QStringLiteral("Timer 0:00 on Web, Design"));
        QVERIFY(::access(kept.c_str(), F_OK) == 0);

        // A restart: a new page over the same directories picks the timer up.
        rig.page = std::make_unique<TimeManagementPage>(rig.state, *rig.lock, rig.desktop, rig.desktop, rig.desktop);
        rig.page->LoadTimeManagement();
        rig.page->SetTimeEntryDateToToday();
        rig.page->EpochSeconds = [&now] { return now; };
        rig.page->ResumeTimer();
        QVERIFY(rig.page->TimerRunning());
        // 50 minutes rounded up to the next quarter make 60, which the field shows in hundredths
        // of an hour as "01,00". Unrounded they would be about 0.83 of an hour.
        rig.page->SetRounding(TimerRounding::QuarterHour);
        now += 50 * 60;
        // Something else chosen meanwhile: the stop chooses what was timed.
        rig.Choose(rig.page->TimeProjects, rig.page->TimeProjects->findText(QStringLiteral("audit")));
        test::Child<QPushButton>(*rig.page, "TimerButton")->click();
        QVERIFY(!rig.page->TimerRunning());
        // The stop removes the file, so the next start does not resume a timer that has already
        // become an entry.
        QVERIFY(::access(kept.c_str(), F_OK) != 0);
        QCOMPARE(rig.page->TimeUsageMask->Text(), QStringLiteral("01,00"));
        QCOMPARE(rig.page->TimeProjects->currentText(), QStringLiteral("Web"));
        QCOMPARE(rig.page->Client->text(), QStringLiteral("Acme"));
        QCOMPARE(rig.page->TimeCatagory->currentText(), QStringLiteral("Design"));
        // No time was typed on this page, yet the commit passes, so the stop must also have marked
        // the time field as edited.
        rig.page->UpdateTimeSpentToDatabase->click();
        QCOMPARE(rig.Usage(), std::string("\"Acme\";\"Web\";P-1;12/21/26;\"kari\";\"Design\";\"01,00\";\"No\";\"\"\r\n"));
    }

    void aTimerPastWhatTheFieldHoldsAsksForTheTimeByHand() {
        Rig rig;
        rig.state.AppDir = rig.dir.Path();
        std::int64_t now = 1798000000;
        rig.page->EpochSeconds = [&now] { return now; };
        rig.Choose(rig.page->TimeProjects, 0);
        rig.Choose(rig.page->TimeCatagory, 0);
        QPushButton* button = test::Child<QPushButton>(*rig.page, "TimerButton");
        button->click();
        // 101 hours are more than the 99,99 the field can hold. The timer stops all the same, but
        // the field stays unedited, so a commit made now would still ask for the time.
        now += 101 * 3600;
        button->click();
        QVERIFY(!rig.page->TimerRunning());
        QVERIFY2(rig.LastMessage().find("99,99") != std::string::npos, rig.LastMessage().c_str());
        QVERIFY(!rig.page->TimeUsageMask->Modified());
        // And a data directory that cannot keep the timer starts none.
        rig.state.AppDir = rig.dir.File("missing");
        // Project and category are chosen, so it is the file that cannot be created which refuses
        // this start. The message has to name its path.
        button->click();
        QVERIFY(!rig.page->TimerRunning());
        QVERIFY2(rig.LastMessage().find(rig.dir.File("missing/Timer.txt")) != std::string::npos, rig.LastMessage().c_str());
    }

    void commitWritesTheRecordAndResetsTheEntry() {
        Rig rig;
        // Hours and hundredths, not hours and minutes: "0750" is seven and a half hours.
        rig.TypeTime(QStringLiteral("0750"));
        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 1);
        rig.page->ChargeAble->setChecked(true);
        rig.page->Comment->setText(QStringLiteral("Mock-ups"));
        rig.page->UpdateTimeSpentToDatabase->click();
        QVERIFY(rig.desktop.Messages.empty());
        // The order is client, project, ID, date, user, category, time, charge and comment. The
        // user comes from the state, not from a field of the entry.
        QCOMPARE(rig.Usage(), std::string("\"Acme\";\"Web\";P-1;12/21/26;\"kari\";\"Design\";\"07,50\";\"Yes\";\"Mock-ups\"\r\n"));

        // The field goes back to "00,00" rather than to blanks, and this counts as unedited, as
        // the refusal further down shows. Date and charge box are kept for the next entry.
        QCOMPARE(rig.page->TimeUsageMask->Text(), QStringLiteral("00,00"));
        QCOMPARE(rig.page->TimeProjects->currentIndex(), -1);
        QCOMPARE(rig.page->TimeCatagory->currentIndex(), -1);
        QVERIFY(rig.page->Client->text().isEmpty());
        QVERIFY(rig.page->ProjectID->text().isEmpty());
        QVERIFY(rig.page->Comment->text().isEmpty());
        QCOMPARE(rig.page->DateMask->Text(), QStringLiteral("12/21/26"));
        QVERIFY(rig.page->ChargeAble->isChecked());

        rig.Choose(rig.page->TimeProjects, 0);
        rig.Choose(rig.page->TimeCatagory, 0);
        rig.page->ChargeAble->setChecked(false);
        rig.page->UpdateTimeSpentToDatabase->click();
        QCOMPARE(rig.LastMessage(), std::string(kEnterTimeUsage));
        // One digit is enough. Typed at the first place over "00,00" it gives "10,00", ten hours,
        // and the choices made before the refusal still stand.
        rig.TypeTime(QStringLiteral("1"));
        rig.page->UpdateTimeSpentToDatabase->click();
        const std::string usage = rig.Usage();
        // Two line ends: the second record was appended to the first, and the refused commit in
        // between added nothing.
        QCOMPARE(std::count(usage.begin(), usage.end(), '\n'), 2);
        QVERIFY2(usage.ends_with("\"audit\";A-7;12/21/26;\"kari\";\"Travel\";\"10,00\";\"No\";\"\"\r\n"), usage.c_str());
    }

    // After a commit the field holds "00,00"; "1,5" typed over it is one and a half hours.
    void timeTypedOverTheResetValueIsWhatWasMeant() {
        Rig rig;
        rig.TypeTime(QStringLiteral("0750"));
        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 1);
        rig.page->UpdateTimeSpentToDatabase->click();
        QCOMPARE(rig.page->TimeUsageMask->Text(), QStringLiteral("00,00"));
        // The typed comma decides: it moves the 1 to the units place, and the 5 becomes the
        // tenths, which gives "01,50". A 1 typed alone stays in the tens place, as the test above
        // shows.
        rig.TypeTime(QStringLiteral("1,5"));
        QCOMPARE(rig.page->TimeUsageMask->Text(), QStringLiteral("01,50"));
        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 1);
        rig.page->UpdateTimeSpentToDatabase->click();
        QVERIFY2(rig.Usage().find("\"01,50\"") != std::string::npos, rig.Usage().c_str());
    }

    // A place left empty is refused, naming the field, before anything is written.
    void incompleteMaskedValuesAreRefused_data() {
        QTest::addColumn<bool>("inDate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        // A digit in the tens place with the units left empty could be meant as 5 or as 50 hours,
        // so it is refused rather than guessed.
        QTest::newRow("time spent") << false << QStringLiteral("5 ,  ") << QStringLiteral("\"Time spent\"");
        QTest::newRow("date") << true << QStringLiteral("12/  /  ") << QStringLiteral("'12/  /  ' is not a valid date");
    }
    void incompleteMaskedValuesAreRefused() {
        QFETCH(bool, inDate);
        QFETCH(QString, text);
        QFETCH(QString, named);
        Rig rig;
        // Typed in both rows, so that the row with the bad date gets past the time check and
        // reaches the check of the date.
        rig.TypeTime(QStringLiteral("0750"));
        TMaskEdit* field = inDate ? rig.page->DateMask : rig.page->TimeUsageMask;
        field->SetText(text);
        // Marks the field as edited, so that the refusal comes from the missing digits and not
        // from the check for an untouched time.
        field->SetModified(true);
        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 1);
        rig.page->UpdateTimeSpentToDatabase->click();
        QVERIFY(QString::fromStdString(rig.LastMessage()).contains(named));
        QVERIFY(!FileExists(rig.dir.File("TimeUse.txt")));
        QCOMPARE(field->Text(), text);
    }

    // A digit erased from a date is a half-typed date, refused with the invalid-date message
    // and nothing written; the same date typed whole is committed as typed.
    void halfTypedDatesAreRefused_data() {
        // The cursor place counts the separators too: in 12/21/26 place 0 is the first digit of
        // the month and place 4 the second digit of the day.
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("first digit of the month erased") << 0 << QString() << QStringLiteral("_2/21/26") << true;
        QTest::newRow("second digit of the day erased") << 4 << QString() << QStringLiteral("12/2_/26") << true;
        QTest::newRow("erased and typed again") << 4 << QStringLiteral("1") << QStringLiteral("12/21/26") << false;
    }
    void halfTypedDatesAreRefused() {
        QFETCH(int, at);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        Rig rig;
        rig.page->DateMask->SetText(QStringLiteral("12/21/26"));
        rig.TypeTime(QStringLiteral("0750"));
        rig.page->DateMask->setFocus();
        rig.page->DateMask->setCursorPosition(at);
        QTest::keyClick(rig.page->DateMask, Qt::Key_Delete);
        // Set again, so that the retyped digit goes into the place just erased, wherever the
        // Delete key left the cursor.
        rig.page->DateMask->setCursorPosition(at);
        if (!keys.isEmpty()) QTest::keyClicks(rig.page->DateMask, keys);
        // text() is what the widget displays, with an underscore in the erased place. The message
        // is compared with Text() instead.
        QCOMPARE(rig.page->DateMask->text(), shown);
        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 1);
        rig.page->UpdateTimeSpentToDatabase->click();
        if (refused) {
            const std::string text = rig.page->DateMask->Text().toStdString();
            QCOMPARE(rig.LastMessage(), "'" + text + "' is not a valid date");
            QVERIFY(!FileExists(rig.dir.File("TimeUse.txt")));
        } else {
            QVERIFY2(rig.Usage().find(";12/21/26;") != std::string::npos, rig.Usage().c_str());
        }
    }

    void commitRefusesTextThatWouldBreakTheRecord() {
        // Records part their fields with semicolons and wrap texts in double quotes, so either
        // character inside a text would shift or end a field when the line is read again. The user
        // name goes into the same line and is held to the same rule.
        struct Case {
            const char* comment;
            const char* user;
            const char* named;
        } cases[] = {
            {"one; two", "kari", "The comment"},
            {"say \"hi\"", "kari", "The comment"},
            {"fine", "ka;ri", "The user name"},
        };
        for (const Case& c : cases) {
            Rig rig;
            rig.state.UserName = c.user;
            rig.TypeTime(QStringLiteral("0100"));
            rig.Choose(rig.page->TimeProjects, 0);
            rig.Choose(rig.page->TimeCatagory, 0);
            rig.page->Comment->setText(QString::fromUtf8(c.comment));
            rig.page->UpdateTimeSpentToDatabase->click();
            QVERIFY2(rig.LastMessage().starts_with(c.named), rig.LastMessage().c_str());
            QVERIFY(!FileExists(rig.dir.File("TimeUse.txt")));
            QCOMPARE(rig.page->Comment->text(), QString::fromUtf8(c.comment));
        }
    }

    void commitThatCannotAppendSaysSoAndKeepsTheEntry() {
        Rig rig;
        ::mkdir(rig.dir.File("TimeUse.txt").c_str(), 0755);  // in the way of the file
        rig.TypeTime(QStringLiteral("0100"));
        rig.Choose(rig.page->TimeProjects, 0);
        rig.Choose(rig.page->TimeCatagory, 0);
        rig.page->UpdateTimeSpentToDatabase->click();
        QVERIFY(rig.LastMessage().find("was not written") != std::string::npos);
        // The choices stay and the time still counts as edited, so the user can press the button
        // again once the file can be written.
        QCOMPARE(rig.page->TimeProjects->currentIndex(), 0);
        QVERIFY(rig.page->TimeUsageMask->Modified());
    }

    void refreshShowsEveryLineAndSortsByColumn() {
        Rig rig;
        QStringList headers;
        for (int c = 0; c < rig.page->UsageModel().columnCount(); ++c)
            headers << rig.page->UsageModel().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"Project", "Client", "Time", "User", "Date", "Project ID", "Time cat.",
                                       "Comment", "Charge"}));

        rig.page->RefreshUsageList->click();  // no file yet: nothing, and no message
        QCOMPARE(rig.page->UsageModel().rowCount(), 0);
        QVERIFY(rig.desktop.Messages.empty());

        // Names that differ only in case, dates out of order with one left blank, and a time that
        // starts with a space: each shows how one of the columns is compared.
        WriteFile(rig.dir.File("TimeUse.txt"),
                  UsageLine("web", "02/01/26", "10,00") + UsageLine("Audit", "12/31/25", " 9,00") +
                      UsageLine("WEB", "01/15/26", "02,50") + UsageLine("audit", "  /  /  "));
        rig.page->RefreshUsageList->click();
        QCOMPARE(rig.page->UsageModel().rowCount(), 4);
        QCOMPARE(rig.Cell(1, 0), QStringLiteral("Audit"));
        QCOMPARE(rig.Cell(1, 1), QStringLiteral("Client"));
        QCOMPARE(rig.Cell(1, 2), QStringLiteral(" 9,00"));
        QCOMPARE(rig.Cell(1, 4), QStringLiteral("12/31/25"));
        // The role counts lines of the file from 1, so row 2 of the unsorted list gives 3.
        QCOMPARE(rig.page->UsageModel().index(2, 1).data(UsageListModel::LineNumberRole).toInt(), 3);

        auto projects = [&] {
            QStringList out;
            for (int r = 0; r < rig.page->UsageModel().rowCount(); ++r) out << rig.Cell(r, 0);
            return out;
        };
        rig.SelectRows({1});  // "Audit": the selection stays with its record
        emit rig.page->TimeUsageList->horizontalHeader()->sectionClicked(4);
        // Dates sort by the day they mean: 12/31/25 comes before 01/15/26, although as text it
        // would come after. The blank date goes last.
        QCOMPARE(projects(), (QStringList{"Audit", "WEB", "web", "audit"}));
        // A span is its first row and the row after its last, so {0, 1} is row 0 alone.
        QCOMPARE(rig.page->UsageSelection().SelectedSpans(), (std::vector<RowSpan>{{0, 1}}));
        emit rig.page->TimeUsageList->horizontalHeader()->sectionClicked(0);
        QCOMPARE(projects(), (QStringList{"Audit", "audit", "web", "WEB"}));
        emit rig.page->TimeUsageList->horizontalHeader()->sectionClicked(0);  // again: still ascending
        QCOMPARE(projects(), (QStringList{"Audit", "audit", "web", "WEB"}));
        emit rig.page->TimeUsageList->horizontalHeader()->sectionClicked(2);
        // The space sorts ahead of the digits; 01,00, 02,50 and 10,00 follow. As numbers, 9 would
        // have come third.
        QCOMPARE(projects(), (QStringList{"Audit", "audit", "WEB", "web"}));  // " 9,00" first: text order

        rig.page->RefreshUsageList->click();  // file order again
        QCOMPARE(projects(), (QStringList{"web", "Audit", "WEB", "audit"}));
        ::unlink(rig.dir.File("TimeUse.txt").c_str());
        rig.page->RefreshUsageList->click();
        QCOMPARE(rig.page->UsageModel().rowCount(), 4);  // kept when the file is gone
    }

    // The list keeps its own selection: clicks, Ctrl+clicks and Shift+clicks select as in
    // any list, a Ctrl+click on a selected row takes it out, and a sort keeps the records.
    void clicksSelectRowsAndASortKeepsThem() {
        Rig rig;
        std::string all;
        // The dates run backwards: P1 gets 01/05/26 and P5 gets 01/01/26, so sorting by date turns
        // the list around.
        for (int i = 0; i < 5; ++i) all += UsageLine("P" + std::to_string(i + 1), "01/0" + std::to_string(5 - i) + "/26");
        WriteFile(rig.dir.File("TimeUse.txt"), all);
        rig.page->resize(800, 500);
        // The clicks below are real mouse events aimed at places on the screen, so the list has to
        // be on the current tab and the window exposed before the first one.
        rig.page->PageControl2->setCurrentWidget(rig.page->TabSheet7);
        rig.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        rig.page->RefreshUsageList->click();
        QTableView* list = rig.page->TimeUsageList;
        // Hits the middle of the row's first cell. visualRect() answers in viewport coordinates,
        // so the event is sent to the viewport and not to the table.
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(list->model()->index(row, 0)).center());
        };
        UsageSelectionModel& selection = rig.page->UsageSelection();
        click(1, Qt::NoModifier);
        click(3, Qt::ShiftModifier);
        // The plain click on row 1 sets the anchor and the Shift+click extends from there to row
        // 3, which gives one span ending before row 4.
        QCOMPARE(selection.SelectedSpans(), (std::vector<RowSpan>{{1, 4}}));
        click(2, Qt::ControlModifier);  // out
        // Taking row 2 out splits the span in two. Putting it back must join the parts into one
        // again, not leave three spans side by side.
        QCOMPARE(selection.SelectedSpans(), (std::vector<RowSpan>{{1, 2}, {3, 4}}));
        click(2, Qt::ControlModifier);  // in again
        QCOMPARE(selection.SelectedSpans(), (std::vector<RowSpan>{{1, 4}}));
        QVERIFY(selection.HasSelection());
        rig.page->TimeUsageListColumnClick(4);  // P5 P4 P3 P2 P1: P2 to P4 now rows 1 to 3
        QCOMPARE(rig.Cell(0, 0), QStringLiteral("P5"));
        QCOMPARE(selection.SelectedSpans(), (std::vector<RowSpan>{{1, 4}}));
        // Records are numbered from 0 in file order, whatever the list shows: P2, P3 and P4 stay
        // 1, 2 and 3, although P4 now stands above P2.
        QCOMPARE(selection.SelectedRecordsInFileOrder(), (std::vector<std::uint32_t>{1, 2, 3}));
        click(0, Qt::NoModifier);
        // Row 0 shows P5 after the sort, and P5 is record 4.
        QCOMPARE(selection.SelectedRecords(), (std::vector<std::uint32_t>{4}));
        rig.page->RefreshUsageList->click();  // a new list has nothing selected
        QVERIFY(!selection.HasSelection());
    }

    void deleteRemovesTheSelectedRecordsOnly() {
        Rig rig;
        std::string lines[5];
        std::string all;
        // Later lines carry earlier dates, so a sort by date turns the list around.
        for (int i = 0; i < 5; ++i) all += lines[i] = UsageLine("P" + std::to_string(i + 1), "01/0" + std::to_string(5 - i) + "/26");
        WriteFile(rig.dir.File("TimeUse.txt"), all);
        rig.page->RefreshUsageList->click();

        // With nothing selected the button must leave both the file and the list alone.
        rig.SelectRows({});
        rig.page->DeleteUsageEntry->click();
        QCOMPARE(rig.Usage(), all);
        QCOMPARE(rig.page->UsageModel().rowCount(), 5);

        rig.page->TimeUsageListColumnClick(4);
        QCOMPARE(rig.Cell(0, 0), QStringLiteral("P5"));
        rig.SelectRows({1, 3});  // P4 and P2 as the sorted list shows them
        rig.page->DeleteUsageEntry->click();
        QVERIFY(rig.desktop.Messages.empty());
        // The lines of P1, P3 and P5 have to stay byte for byte and in file order; the sort of the
        // list must not reach the file.
        QCOMPARE(rig.Usage(), lines[0] + lines[2] + lines[4]);
        QCOMPARE(rig.page->UsageModel().rowCount(), 3);
        QCOMPARE(rig.Cell(1, 0), QStringLiteral("P3"));  // refreshed: file order
    }

    void deleteOfABlockSortedApartRemovesThoseRecords() {
        Rig rig;
        std::string lines[6];
        std::string all;
        // Dates alternate, so the block of the first four splits into two ranges per day.
        for (int i = 0; i < 6; ++i) all += lines[i] = UsageLine("P" + std::to_string(i + 1), i % 2 ? "01/02/26" : "01/01/26");
        WriteFile(rig.dir.File("TimeUse.txt"), all);
        rig.page->RefreshUsageList->click();
        QItemSelectionModel* selection = rig.page->TimeUsageList->selectionModel();
        // A block of rows 0 to 3 over all nine columns, given to the selection as a single range.
        selection->select(QItemSelection(rig.page->UsageModel().index(0, 0), rig.page->UsageModel().index(3, 8)),
                          QItemSelectionModel::Select);
        rig.page->TimeUsageListColumnClick(4);  // P1 P3 P5 P2 P4 P6
        QCOMPARE(rig.Cell(3, 0), QStringLiteral("P2"));
        // P1 to P4 now stand in rows 0, 1, 3 and 4, with the unselected P5 between them in row 2.
        // Going by rows 0 to 3 of the sorted list would delete P5 and leave P4.
        QVERIFY(rig.page->UsageSelection().IsRowSelected(3) && !rig.page->UsageSelection().IsRowSelected(2));
        rig.page->DeleteUsageEntry->click();
        QVERIFY(rig.desktop.Messages.empty());
        QCOMPARE(rig.Usage(), lines[4] + lines[5]);
    }

    void deleteAfterAnotherUsersDeletionRemovesNothing() {
        Rig rig;
        WriteFile(rig.dir.File("TimeUse.txt"), UsageLine("A", "01/01/26") + UsageLine("B", "01/02/26") + UsageLine("C", "01/03/26"));
        rig.page->RefreshUsageList->click();
        WriteFile(rig.dir.File("TimeUse.txt"), UsageLine("B", "01/02/26") + UsageLine("C", "01/03/26"));
        rig.SelectRows({1});  // "B" as the list shows it, line 2 then
        rig.page->DeleteUsageEntry->click();
        QCOMPARE(rig.LastMessage(), std::string(kUsageFileChanged));
        QCOMPARE(rig.Usage(), UsageLine("B", "01/02/26") + UsageLine("C", "01/03/26"));
        QCOMPARE(rig.page->UsageModel().rowCount(), 2);  // refreshed
    }

    void addAndModifyTimeProjects() {
        Rig rig;
        QStringList seen;
        rig.ScriptDialog(QStringLiteral("_Intern"), QStringLiteral("Us"), QStringLiteral("0"), true, &seen);
        rig.page->AddTimeProject->click();
        QCOMPARE(seen, (QStringList{kAddProjectCaption, "&OK", "", "", ""}));
        // The underscore sorts ahead of the letters. Comparing names in upper case would put it
        // behind them, as its code is 0x5F and that of Z is 0x5A.
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"_Intern", "audit", "Web"}));
        QVERIFY(ReadFile(rig.dir.File("TimePrjs.txt")).find("_Intern\r\n[Client]\r\nUs\r\n") != std::string::npos);
        // After its own save the page has to hold the stamp of the file it wrote. An older stamp
        // would not match, and the page's own save would look like one by another user.
        QCOMPARE(rig.state.Shared.TimeProjects.Stamp, StampOf(rig.dir.File("TimePrjs.txt")));

        rig.Choose(rig.page->TimeProjects, 2);
        rig.ScriptDialog(QStringLiteral("Web"), QStringLiteral("Acme"), QStringLiteral("P-1"), true, &seen);
        // A copy, taken before the click, since the page may replace the entry even when the
        // dialog is confirmed with the same texts.
        const TimeProjectList before = rig.state.TimeManagement.Projects;
        rig.page->ModifyTimeProject->click();
        QCOMPARE(seen, (QStringList{kModifyProjectCaption, "&Modify", "Web", "Acme", "P-1"}));
        QVERIFY(rig.state.TimeManagement.Projects == before);
        QCOMPARE(ReadFile(rig.dir.File("TimePrjs.txt")), FormatTimeProjects(before));

        rig.Choose(rig.page->TimeProjects, 1);
        // audit becomes Zeta and sorts behind Web, so the entry moves from index 1 to the end. Its
        // ID has to move with it, as the last compare checks.
        rig.ScriptDialog(QStringLiteral("Zeta"), QStringLiteral("Bank"), QStringLiteral("Z-1"), true);
        rig.page->ModifyTimeProject->click();
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"_Intern", "Web", "Zeta"}));
        QCOMPARE(rig.state.TimeManagement.Projects.PrjIds.back(), std::string("Z-1"));

        rig.page->TimeProjects->setCurrentIndex(-1);
        rig.page->ModifyTimeProject->click();
        QCOMPARE(rig.LastMessage(), std::string(kSelectProjectFirst));
    }

    void cancelChangesNothingAndTheNextAddOpensEmpty() {
        Rig rig;
        rig.Choose(rig.page->TimeProjects, 0);
        rig.ScriptDialog(QStringLiteral("typed"), QStringLiteral("x"), QStringLiteral("y"), false);
        rig.page->ModifyTimeProject->click();
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"audit", "Web"}));
        // kProjects is not in sorted order, so this also shows that a cancelled dialog did not
        // rewrite the file: a save would have put audit first.
        QCOMPARE(ReadFile(rig.dir.File("TimePrjs.txt")), std::string(kProjects));
        QStringList seen;
        // The form is the one just left with typed text in it, so Add has to clear the fields
        // before opening it. seen starts with the caption and the button, and mid(2) leaves the
        // three fields.
        rig.ScriptDialog(QString(), QString(), QString(), false, &seen);
        rig.page->AddTimeProject->click();
        QCOMPARE(seen.mid(2), (QStringList{"", "", ""}));
    }

    void dialogRefusesWhatCannotBeStored() {
        struct Case {
            const char* name;
            const char* client;
            const char* id;
            const char* message;
        } cases[] = {
            {"", "c", "i", kFillInAllFields},
            {"n", "", "i", kFillInAllFields},
            {"n", "c", "", kFillInAllFields},
            {"@", "c", "i", "A time project cannot be named \"@\""},
            {"a;b", "c", "i", "The project name may not"},
            {"n", "c\"", "i", "The client may not"},
            {"n", "c", "1;2", "The project ID may not"},
        };
        for (const Case& c : cases) {
            Rig rig;
            // RunModal is set here and not through ScriptDialog(), because the form has to be
            // examined after OK was refused and before it is closed.
            TAddTimeProjectForm& form = rig.page->AddTimeProjectForm();
            bool stayedOpen = false;
            QString kept;
            form.RunModal = [&] {
                test::Child<QLineEdit>(form, "Edit1")->setText(QString::fromUtf8(c.name));
                test::Child<QLineEdit>(form, "Edit2")->setText(QString::fromUtf8(c.client));
                test::Child<QLineEdit>(form, "Edit4")->setText(QString::fromUtf8(c.id));
                form.OKClick();
                // Any result but Accepted means that OK did not close the dialog. The client is
                // read back next, to see that the typed text was kept.
                stayedOpen = form.result() != QDialog::Accepted;
                kept = test::Child<QLineEdit>(form, "Edit2")->text();
                form.reject();
                return form.result();
            };
            rig.page->AddTimeProject->click();
            QVERIFY2(rig.LastMessage().starts_with(c.message), rig.LastMessage().c_str());
            QVERIFY(stayedOpen);
            QCOMPARE(kept, QString::fromUtf8(c.client));
            QCOMPARE(rig.state.TimeManagement.Projects.Size(), size_t{2});
        }
        // Blanks are text, not empty fields.
        Rig rig;
        rig.ScriptDialog(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), true);
        rig.page->AddTimeProject->click();
        QVERIFY(rig.desktop.Messages.empty());
        QCOMPARE(rig.state.TimeManagement.Projects.Size(), size_t{3});
    }

    // Another user's save of the time projects since this copy read them is merged in, name
    // by name: their rename of "audit" and this copy's new project both reach the file, unasked.
    void addingMergesAnotherUsersSaveOfTheTimeProjects() {
        Rig rig;
        std::string theirs = kProjects;
        theirs.replace(theirs.find("audit"), 5, "Their");
        // Written after the page loaded its list, so the stamp the page holds is out of date by
        // the time the added project is saved.
        QVERIFY(WriteFileAtomically(rig.dir.File("TimePrjs.txt"), theirs).Ok);
        rig.ScriptDialog(QStringLiteral("Aardvark"), QStringLiteral("Zoo"), QStringLiteral("1"), true);
        rig.page->AddTimeProject->click();
        QVERIFY(rig.desktop.Questions.empty());
        const std::string file = ReadFile(rig.dir.File("TimePrjs.txt"));
        QVERIFY(file.find("Aardvark") != std::string::npos);
        QVERIFY(file.find("Their") != std::string::npos);
        // audit is still in this page's list when it saves. Writing it back would undo the other
        // user's rename.
        QVERIFY(file.find("audit") == std::string::npos);
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"Aardvark", "Their", "Web"}));
        QVERIFY(!rig.page->TimeListsUnsaved());
    }

    void withAutoSaveOffEditsWaitForSave() {
        Rig rig(false);
        rig.Choose(rig.page->TimeProjects, 1);
        rig.ScriptDialog(QStringLiteral("Aardvark"), QStringLiteral("Zoo"), QStringLiteral("1"), true);
        rig.page->AddTimeProject->click();
        // Without a save the new project stands at the end. Sorting comes with saving, as the end
        // of this test shows.
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"audit", "Web", "Aardvark"}));
        QCOMPARE(ReadFile(rig.dir.File("TimePrjs.txt")), std::string(kProjects));
        QVERIFY(rig.page->TimeListsUnsaved());

        // A modified client shows at once beside the kept choice.
        rig.ScriptDialog(QStringLiteral("Web"), QStringLiteral("Acme Ltd"), QStringLiteral("P-1"), true);
        rig.page->ModifyTimeProject->click();
        QCOMPARE(rig.page->TimeProjects->currentIndex(), 1);
        QCOMPARE(rig.page->Client->text(), QStringLiteral("Acme Ltd"));

        // The answer has to be queued before the click, since the input box takes it while the
        // click is being handled.
        rig.desktop.TextAnswers = {std::string("Admin")};
        rig.page->AddTimeCatagory->click();
        QCOMPARE(rig.ComboItems(rig.page->TimeCatagory), (std::vector<std::string>{"Travel", "Design", "Admin"}));
        QCOMPARE(ReadFile(rig.dir.File("TimeTypes.txt")), std::string(kTypes));

        // These two calls carry the waiting edits to disk, the categories to TimeTypes.txt and the
        // projects to TimePrjs.txt.
        rig.page->SaveCatagories(true);
        rig.page->SaveTimeProjects(true);
        QCOMPARE(ReadFile(rig.dir.File("TimeTypes.txt")), std::string("[Time catagories]\r\nAdmin\r\nDesign\r\nTravel\r\n"));
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"Aardvark", "audit", "Web"}));
        // Sorting moves Web from index 1 to 2, and index 1 is now audit. The choice is cleared, so
        // it cannot slide to another project.
        QCOMPARE(rig.page->TimeProjects->currentIndex(), -1);
        QVERIFY(!rig.page->TimeListsUnsaved());
    }

    void deleteTimeProjectAsksAndClearsTheEntryFields() {
        Rig rig;
        rig.page->DeleteTimeProject->click();
        QCOMPARE(rig.LastMessage(), std::string(kSelectProjectFirst));

        rig.Choose(rig.page->TimeProjects, 1);
        rig.Choose(rig.page->TimeCatagory, 0);
        // Answered No first and Yes afterwards, so that the same click shows both that the
        // question counts and that it is asked each time.
        rig.desktop.YesNoAnswers = {false};
        rig.page->DeleteTimeProject->click();
        // A carriage return, not a line feed, parts the question from the name.
        QCOMPARE(rig.desktop.Questions.back().Text, std::string("Confirm deletion of:\rWeb"));
        QVERIFY(rig.desktop.Questions.back().Icon == MessageIcon::Warning);
        QCOMPARE(rig.page->TimeProjects->count(), 2);

        rig.desktop.YesNoAnswers = {true};
        rig.page->DeleteTimeProject->click();
        QCOMPARE(rig.ComboItems(rig.page->TimeProjects), (std::vector<std::string>{"audit"}));
        QVERIFY(ReadFile(rig.dir.File("TimePrjs.txt")).find("Web") == std::string::npos);
        // Client and ID belonged to the deleted project and must not stay for the next entry. The
        // chosen category is cleared with them.
        QVERIFY(rig.page->Client->text().isEmpty());
        QVERIFY(rig.page->ProjectID->text().isEmpty());
        QCOMPARE(rig.page->TimeCatagory->currentIndex(), -1);
    }

    void timeCategoriesThroughTheInputBox() {
        Rig rig;
        // The cases share one Rig and build on each other: after is the whole list once that
        // answer has been handled, so their order matters.
        struct Case {
            std::optional<std::string> answer;
            std::vector<std::string> after;
        } adds[] = {
            {std::nullopt, {"Travel", "Design"}},                      // Cancel
            {std::string(""), {"Travel", "Design"}},                   // empty: dropped
            {std::string("a;b"), {"Travel", "Design"}},                // refused with a message
            {std::string(" "), {" ", "Design", "Travel"}},             // a blank is a name; the save sorts
            {std::string("Design"), {" ", "Design", "Design", "Travel"}},  // twins may coexist
        };
        for (const auto& a : adds) {
            rig.desktop.TextAnswers = {a.answer};
            rig.page->AddTimeCatagory->click();
            QCOMPARE(rig.ComboItems(rig.page->TimeCatagory), a.after);
        }
        // The two answers after "a;b" were accepted without a message, so its refusal is still the
        // last one.
        QVERIFY(rig.LastMessage().starts_with("A time catagory may not"));
        QCOMPARE(ReadFile(rig.dir.File("TimeTypes.txt")), std::string("[Time catagories]\r\n \r\nDesign\r\nDesign\r\nTravel\r\n"));

        rig.page->TimeCatagory->setCurrentIndex(-1);
        rig.page->ModifyTimeCatagory->click();
        QCOMPARE(rig.LastMessage(), std::string(kSelectCategoryFirst));
        rig.page->DeleteTimeCatagory->click();
        QCOMPARE(rig.LastMessage(), std::string(kSelectCategoryFirst));

        // Index 3 is Travel. Renamed to Admin it sorts up to index 1, which is why the deletion
        // further down chooses 1.
        rig.Choose(rig.page->TimeCatagory, 3);
        rig.desktop.TextAnswers = {std::string("Admin")};
        rig.page->ModifyTimeCatagory->click();
        QCOMPARE(rig.desktop.TextPrompts.back(), std::string("Enter the new name and click OK."));
        QCOMPARE(rig.ComboItems(rig.page->TimeCatagory), (std::vector<std::string>{" ", "Admin", "Design", "Design"}));

        rig.Choose(rig.page->TimeCatagory, 1);
        rig.desktop.YesNoAnswers = {true};
        rig.page->DeleteTimeCatagory->click();
        QCOMPARE(rig.desktop.Questions.back().Text, std::string("Confirm deletion of:\rAdmin"));
        QCOMPARE(ReadFile(rig.dir.File("TimeTypes.txt")), std::string("[Time catagories]\r\n \r\nDesign\r\nDesign\r\n"));
    }
};

namespace {

// Gives back the program's standard output, or an empty text when it cannot be started or has not
// ended after 30 seconds. A missing tool therefore shows up as a failed check of the text or page
// count, not as an error here.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints the page's list into a PDF without either dialog, and gives back its text.
struct PdfRun {
    // Starts with "[titled]" when the document information holds the report's title.
    QString Text;
    int Pages = 0;
    bool Landscape = false;
    // Tells that the configuration dialog was run, as PrinterAsked does for the print dialog. The
    // first without the second means that printing stopped between the two.
    bool Configured = false;
    bool PrinterAsked = false;
};

// Presses the page's print button with both dialogs scripted: the configuration form comes first,
// the print dialog second, and the run may end at either. Every call on one Rig uses the same file
// name. Without a PDF the values read from it keep their defaults.
PdfRun PrintToPdf(Rig& rig, bool selectedOnly, const QString& fontSize = QStringLiteral("10"), bool confirm = true,
                  bool landscape = false) {
    PdfRun run;
    const QString pdf = QString::fromStdString(rig.dir.File("report.pdf"));
    TPrintTimeUsageConfigureForm& form = rig.page->PrintConfigureForm();
    form.RunModal = [&] {
        run.Configured = true;
        test::Child<QLineEdit>(form, "FontSize")->setText(fontSize);
        test::Child<QCheckBox>(form, "SelectedTextOnly")->setChecked(selectedOnly);
        test::Child<QRadioButton>(form, landscape ? "LandscapeItem" : "Portrait")->setChecked(true);
        return int(confirm ? QDialog::Accepted : QDialog::Rejected);
    };
    // Stands in for the print dialog and also turns the printer to PDF output, so nothing reaches
    // a real one.
    rig.page->RunPrintDialog = [&](QPrinter& printer) {
        run.PrinterAsked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    rig.page->PrintTimeUsage->click();
    if (!QFile::exists(pdf)) return run;
    // The layout option keeps the columns side by side, and the final dash sends the text to
    // standard output, where Run() collects it.
    run.Text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) run.Pages = line.mid(6).trimmed().toInt();
        else if (line.startsWith(QStringLiteral("Page size:"))) {
            // A line such as "Page size: 842 x 595 pts" splits into 842, x and 595 after the
            // label, so items 0 and 2 are width and height. Wider than high is landscape.
            const QStringList size = line.mid(10).trimmed().split(QLatin1Char(' '));
            run.Landscape = size.size() >= 3 && size[0].toDouble() > size[2].toDouble();
        }
    // The title is part of the document's properties and not of the page text, so it is handed on
    // as a prefix that a test can look for.
    if (info.contains(QStringLiteral("Veldrin - Time Usage Report"))) run.Text.prepend(QStringLiteral("[titled]"));
    return run;
}

}  // namespace

// Tests of the printed report, each going through PrintToPdf(). Those that look at the paper need
// pdftotext and pdfinfo on the machine that runs them.
class TimeReportPrintTest : public QObject {
    Q_OBJECT
private slots:
    void printsTitleHeaderAndRowsInListOrder() {
        Rig rig;
        // Out of date order in the file, so a report printed in file order would begin with Gamma.
        WriteFile(rig.dir.File("TimeUse.txt"), UsageLine("Gamma", "03/01/26") + UsageLine("Alpha", "01/01/26") +
                                                   UsageLine("Beta", "02/01/26"));
        rig.page->RefreshUsageList->click();
        rig.page->TimeUsageListColumnClick(4);  // by date: Alpha, Beta, Gamma
        // Small and across the page, so that every header fits its column whatever font
        // stands in for Arial here.
        PdfRun run = PrintToPdf(rig, false, QStringLiteral("6"), true, true);
        QVERIFY(run.Configured && run.PrinterAsked);
        QVERIFY(run.Landscape);
        QCOMPARE(rig.LastMessage(), std::string(kDocumentSentToPrinter));
        // The desktop keeps each pointer shape it was given, so the test can ask that the busy one
        // was shown at some time and that the normal one came last.
        QVERIFY(std::find(rig.desktop.Pointers.begin(), rig.desktop.Pointers.end(), PointerShape::AppStarting) !=
                rig.desktop.Pointers.end());
        QVERIFY(rig.desktop.Pointers.back() == PointerShape::Normal);
        QCOMPARE(run.Pages, 1);
        QVERIFY2(run.Text.startsWith(QStringLiteral("[titled]")), qPrintable(run.Text.left(200)));
        QVERIFY(run.Text.contains(QStringLiteral("Time usage report")));
        // Some printed headers differ from those of the list: "Time used" for "Time", "Catagory"
        // for "Time cat." and "Chargeable" for "Charge".
        for (const char* header : {"Project", "Client", "Time used", "User", "Date", "Project ID", "Catagory",
                                   "Comment", "Chargeable"})
            QVERIFY2(run.Text.contains(QString::fromLatin1(header)), header);
        // The place in the extracted text stands for the place on paper, so growing positions mean
        // that the rows came out in list order. A name that is missing gives -1.
        const int alpha = run.Text.indexOf(QStringLiteral("Alpha"));
        const int beta = run.Text.indexOf(QStringLiteral("Beta"));
        const int gamma = run.Text.indexOf(QStringLiteral("Gamma"));
        QVERIFY(run.Text.indexOf(QStringLiteral("Chargeable")) < alpha);
        QVERIFY(alpha >= 0 && alpha < beta && beta < gamma);
    }

    void singleByteTextsOfOlderCopiesShowAndPrintAsWritten() {
        Rig rig;
        // An older copy wrote Windows-1252; a newer one UTF-8, in the same file.
        WriteFile(rig.dir.File("TimeUse.txt"),
                  UsageLine("Caf\xe9 \x80 \xab" "1\xbb", "01/01/26") + UsageLine("Sk\xc3\xb8le", "01/02/26"));
        // The first name's high bytes are not valid UTF-8 and the second name's are, so one
        // encoding chosen for the whole file would spoil one of them. The first literal is split
        // after the byte AB because the digit 1 would otherwise be read as part of the hex escape.
        rig.page->RefreshUsageList->click();
        rig.page->TimeUsageListColumnClick(4);
        const auto& model = rig.page->UsageModel();
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Caf\u00e9 \u20ac \u00ab1\u00bb"));
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Sk\u00f8le"));
        PdfRun run = PrintToPdf(rig, false, QStringLiteral("6"), true, true);
        QVERIFY2(run.Text.contains(QStringLiteral("Caf\u00e9 \u20ac \u00ab1\u00bb")), qPrintable(run.Text));
        QVERIFY(run.Text.contains(QStringLiteral("Sk\u00f8le")));
    }

    void selectedOnlyAndLongLists() {
        Rig rig;
        std::string all;
        // Counting from 1000 gives every name four digits, Row1000 to Row1199, so no name is
        // contained in another and "Row1" occurs once per row.
        for (int i = 0; i < 200; ++i) all += UsageLine("Row" + std::to_string(1000 + i), "01/01/26");
        WriteFile(rig.dir.File("TimeUse.txt"), all);
        rig.page->RefreshUsageList->click();

        PdfRun full = PrintToPdf(rig, false);
        QVERIFY2(full.Pages > 1, qPrintable(QString::number(full.Pages)));
        QVERIFY(full.Text.contains(QStringLiteral("Row1000")));
        QVERIFY(full.Text.contains(QStringLiteral("Row1199")));
        QVERIFY(!full.Landscape);
        QCOMPARE(full.Text.count(QStringLiteral("Catagory")), 1);  // the header on the first page only

        // Rows 3, 50 and 199 are Row1003, Row1050 and Row1199: one near the start, one further
        // down and the very last.
        rig.SelectRows({3, 50, 199});
        PdfRun some = PrintToPdf(rig, true);
        QCOMPARE(some.Pages, 1);
        // One hit per printed row, so 3 means that exactly the selected rows were printed.
        QCOMPARE(some.Text.count(QStringLiteral("Row1")), 3);
        const int a = some.Text.indexOf(QStringLiteral("Row1003"));
        const int b = some.Text.indexOf(QStringLiteral("Row1050"));
        const int c = some.Text.indexOf(QStringLiteral("Row1199"));
        QVERIFY(a >= 0 && a < b && b < c);

        rig.SelectRows({});
        PdfRun none = PrintToPdf(rig, true);
        // With nothing selected the box is disabled, yet setChecked() in the script works on a
        // disabled box too. This is therefore a report of selected rows without any: the header is
        // printed and no row follows.
        QVERIFY(!test::Child<QCheckBox>(rig.page->PrintConfigureForm(), "SelectedTextOnly")->isEnabled());
        QVERIFY(none.Text.contains(QStringLiteral("Catagory")));
        QCOMPARE(none.Text.count(QStringLiteral("Row1")), 0);
    }

    void cancelOrAFontSizeThatIsNoNumberPrintsNothing() {
        Rig rig;
        // Cancel in the configuration dialog has to end the run before the printer is asked for,
        // and without a message.
        PdfRun cancelled = PrintToPdf(rig, false, QStringLiteral("10"), false);
        QVERIFY(cancelled.Configured);
        QVERIFY(!cancelled.PrinterAsked);
        QVERIFY(rig.desktop.Messages.empty());

        // The font size is checked once the form is confirmed and before the print dialog opens,
        // so the user does not choose a printer for a report that cannot be printed.
        PdfRun bad = PrintToPdf(rig, false, QStringLiteral("x"));
        QVERIFY(!bad.PrinterAsked);
        QCOMPARE(rig.LastMessage(), std::string(kFontSizeNotANumber));
        QVERIFY(!QFile::exists(QString::fromStdString(rig.dir.File("report.pdf"))));

        rig.page->RunPrintDialog = [](QPrinter&) { return false; };
        test::Child<QLineEdit>(rig.page->PrintConfigureForm(), "FontSize")->setText(QStringLiteral("10"));
        rig.page->PrintTimeUsageClick();
        QCOMPARE(rig.LastMessage(), std::string(kFontSizeNotANumber));  // nothing new
    }
};

// Written out instead of using the macro of the other test programs, because two test objects
// share one QApplication here.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Veldrin"));
    // The tests show and close windows of their own, and closing the last one would otherwise ask
    // the application to quit between tests.
    QApplication::setQuitOnLastWindowClosed(false);
    veldrin::test::InstallQuietMessageHandler();
    TimeManagementPageTest page;
    TimeReportPrintTest report;
    // Both classes run; either one failing fails the whole.
    const int pageFailed = QTest::qExec(&page, argc, argv);
    const int reportFailed = QTest::qExec(&report, argc, argv);
    // qExec() gives a count of failures rather than a flag, so the two results are folded into a
    // plain 0 or 1 for the exit status.
    return pageFailed != 0 || reportFailed != 0 ? 1 : 0;
}
#include "TimeManagementPageTest.moc"
