/*
 * Starts the main window on an empty plan and checks how it carries the appointments page: the
 * file read at the start, the options taken from the settings and saved back, the notification
 * icon and the help topics. The desktop and the settings store are fakes held in memory. init
 * resets both and removes the program directory before a test runs, so a test writes its files and
 * settings first and calls Started() after that. The temporary directory itself serves the whole
 * run.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QStandardPaths>
#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <vector>

#include "appointments/AppointmentsPage.h"
#include "appointments/AppointmentUnit.h"
#include "appointments/Appointments.h"
#include "plan/DayNumber.h"
#include "shell/HovedForm.h"
#include "platform/TrayIcon.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

#include "timemgmt/TimeManagementPage.h"

#include "platform/MaskEdit.h"

using namespace veldrin;

// The appointments as the main window carries them: loaded at the start, their options
// from the settings and back, the icon in the notification area, the reminder timer.
class AppointmentsInMainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    test::FakeDesktop desktop;
    MemorySettingsStore settings;

    // Asked anew on each call, since the location depends on the redirection made in initTestCase.
    std::string AppDir() const {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    }

    std::unique_ptr<TForm1> Started() { return test::StartOnEmptyPlan(desktop, settings, *dir); }

private slots:
    // Qt Test runs this once, before the first init. The redirection has to come first because
    // init removes AppDir() with its contents, which would otherwise be the user's own data.
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }

    void init() {
        desktop = test::FakeDesktop();
        // Monday 21 December 2026, 8:00, so an added appointment is proposed for 9:00.
        desktop.NowValue = *EncodeDate(2026, 12, 21) + *EncodeTime(8, 0, 0);
        settings = MemorySettingsStore();
        std::filesystem::remove_all(AppDir());
    }

    void startUpLoadsTheAppointmentsAndShowsTheIcon() {
        // init has removed the directory, so it is made again. The later entry stands first in the
        // file, and the list must turn the two round. The last line of an entry is its warn time:
        // 12:10:00 AM is 0:10, ten minutes.
        std::filesystem::create_directories(AppDir());
        test::WriteFile(AppointmentFilePath(AppDir()),
                        "[Appointments]\r\n2\r\nLater\r\n12/22/26 9:00:00 AM\r\n12:10:00 AM\r\n"
                        "Sooner\r\n12/21/26 9:00:00 AM\r\n12:10:00 AM\r\n");
        auto form = Started();
        QVERIFY(form);
        AppointmentsPage* page = form->AppointmentsPageWidget();
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), form->PageControl1()->widget(TForm1::AppointmentsPageIndex));
        QCOMPARE(page->AppointMentList->topLevelItemCount(), 2);
        QCOMPARE(page->AppointMentList->topLevelItem(0)->text(2), QStringLiteral("Sooner"));

        TTrayIcon* tray = form->TrayIcon1();
        QVERIFY(tray->Visible());
        QCOMPARE(tray->Hint(), QStringLiteral("Veldrin"));
        QVERIFY(!tray->Icon().isNull());
        // The check for due appointments runs from the start, while the flashing waits for one to
        // fall due.
        QVERIFY(page->AppointTimer->isActive());
        QCOMPARE(page->AppointTimer->interval(), 5000);
        QVERIFY(!page->AnimateTrayiconTimer->isActive());
    }

    // A running timer shows in the icon's tip; the icon's right-click menu stops it.
    void aRunningTimerShowsInTheIconsTipAndItsMenuStopsIt() {
        // Both files go to the directory that the tests share and init does not clear, so they are
        // removed again at the end.
        test::WriteFile(dir->File("TimePrjs.txt"), "[Active projects]\r\nWeb\r\n[Client]\r\nAcme\r\n[Project ID]\r\nP-1\r\n\r\n@\r\n");
        test::WriteFile(dir->File("TimeTypes.txt"), "[Time catagories]\r\nDesign\r\n");
        auto form = Started();
        QVERIFY(form);
        TimeManagementPage* time = form->TimePage();
        // A clock that stands still makes the elapsed time 0:00 in the tip, however slow the run.
        // Start and stop fall in the same second, and the usage field still reads 00,02.
        time->EpochSeconds = [] { return std::int64_t{1798000000}; };
        time->TimeProjects->setCurrentIndex(0);
        time->TimeCatagory->setCurrentIndex(0);
        time->ToggleTimer();
        QCOMPARE(form->TrayIcon1()->Hint(), QStringLiteral("Veldrin - Timer 0:00 on Web, Design"));
        auto* item = form->findChild<QAction*>(QStringLiteral("TrayTimer"));
        QVERIFY(item);
        QCOMPARE(test::ShownText(item->text()), QStringLiteral("Stop timer"));
        item->trigger();
        QVERIFY(!time->TimerRunning());
        QCOMPARE(form->TrayIcon1()->Hint(), QStringLiteral("Veldrin"));
        QCOMPARE(test::ShownText(item->text()), QStringLiteral("Start timer"));
        QCOMPARE(time->TimeUsageMask->Text(), QStringLiteral("00,02"));
        std::filesystem::remove(dir->File("TimePrjs.txt"));
        std::filesystem::remove(dir->File("TimeTypes.txt"));
    }

    // The page marks its own controls; the main window's F1 finds the marks.
    void f1OnThePageOpensItsTopics_data() {
        // The control is looked up by its object name, and the topic is the fragment of the
        // address that the help opens with.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("topic");
        QTest::newRow("appointment list") << "AppointMentList" << "32";
        QTest::newRow("Display message") << "DisplayMessage" << "33";
    }
    void f1OnThePageOpensItsTopics() {
        QFETCH(QString, control);
        QFETCH(QString, topic);
        auto form = Started();
        QVERIFY(form);
        std::vector<QUrl> opened;
        // Collects the address, so no browser is started and the number of calls can be checked.
        form->OpenHelpUrl = [&](const QUrl& url) { opened.push_back(url); };
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->PageControl1()->setCurrentIndex(TForm1::AppointmentsPageIndex);
        auto* target = form->AppointmentsPageWidget()->findChild<QWidget*>(control);
        QVERIFY(target);
        target->setFocus();
        // The focus can arrive after setFocus has returned, so the check retries.
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0].fragment(), topic);
    }

    void optionsComeFromTheSettingsAndGoBack() {
        // Both Yes and 1 are read as on. Saving writes words, as the No further down shows.
        settings.Values["Display message"] = "Yes";
        settings.Values["Play sound"] = "1";
        settings.Values["Sound file"] = "/sounds/bell.wav";
        settings.Values["Columns 0"] = "200";
        settings.Values["Columns 1"] = "90";
        settings.Values["Columns 2"] = "300";
        auto form = Started();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        AppointmentsPage* page = form->AppointmentsPageWidget();
        QVERIFY(page->DisplayMessageBox->isChecked());
        QVERIFY(page->PlaySoundCheckBox->isChecked());
        QCOMPARE(page->SoundToPlayEdit->text(), QStringLiteral("/sounds/bell.wav"));
        QCOMPARE(page->ColumnWidths(), (std::array<int, 3>{200, 90, 300}));

        page->DisplayMessageBox->setChecked(false);
        page->SoundToPlayEdit->setText(QStringLiteral("/sounds/gong.wav"));
        page->SetColumnWidths({150, 70, 210});
        form->SaveConfig();
        QCOMPARE(settings.Values["Display message"], std::string("No"));
        QCOMPARE(settings.Values["Sound file"], std::string("/sounds/gong.wav"));
        QCOMPARE(settings.Values["Columns 1"], std::string("70"));
    }

    void anAddIsWrittenToTheProgramDirectory() {
        auto form = Started();
        QVERIFY(form);
        AppointmentsPage* page = form->AppointmentsPageWidget();
        // The script fills in just the description: the time stays as proposed, the next full hour
        // after 8:00, and the warning stays at ten minutes.
        page->AppointmentForm().RunModal = [page] {
            test::Child<QLineEdit>(page->AppointmentForm(), "Edit1")->setText(QStringLiteral("Dentist"));
            return int(QDialog::Accepted);
        };
        page->AddAppointmentClick();
        QCOMPARE(test::ReadFile(AppointmentFilePath(AppDir())),
                 std::string("[Appointments]\r\n1\r\nDentist\r\n12/21/26 9:00:00 AM\r\n12:10:00 AM\r\n"));
    }

    void oneClickOnTheIconBringsTheWindowBack() {
        auto form = Started();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Minimize();
        // No notification area offscreen: an ordinary minimised window, never lost.
        QTRY_VERIFY(form->isMinimized());
        QVERIFY(form->TrayIcon1()->Visible());
        // The handler is called directly because there is no icon to click on offscreen. The
        // window's state may change a little later, hence the retry.
        form->TrayIcon1()->OnLeftClick(form->TrayIcon1(), 0, 0);
        QTRY_VERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
    }
};

VELDRIN_GUI_TEST_MAIN(AppointmentsInMainWindowTest)
#include "AppointmentsInMainWindowTest.moc"
