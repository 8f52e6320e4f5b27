/*
 * Drives the main window TForm1 from start-up to its end, against a fake desktop, settings kept in
 * memory and a scratch directory. Most tests first call Returning(), which puts settings and a
 * plan file in place, then Started(), which builds the form and runs FormCreate(). They then act
 * through menus, page controls or direct calls and compare the form's state, the recorded messages
 * and questions, the stored settings and the bytes on disk. Tests of the bare frame skip
 * FormCreate(), and those about the first run or ending the program replace the form's callbacks.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <memory>

#include "appointments/AppointmentsPage.h"
#include "categories/CategoriesPage.h"
#include "plan/AtomicFile.h"
#include "planview/ProjectsPage.h"
#include "timemgmt/TimeManagementPage.h"
#include "plan/DayNumber.h"
#include "plan/LastSave.h"
#include "shell/Settings.h"
#include "plan/ProjectFile.h"
#include "shell/CommandLine.h"
#include "plan/SharedPaths.h"
#include "shell/HelpWindow.h"
#include "shell/HovedForm.h"
#include "shell/OptionsPage.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/WindowParts.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// The smallest plan with something in it: one project without processes, with CRLF line ends.
// failedSaveAtTheEndIsShown() compares the file with it byte for byte, so a change here changes
// that expectation too.
const std::string kOneProject =
    "[Projects]\r\n1\r\n\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n";

// The appointment page's side of the settings, as that page would hold it.
struct FakeAppointmentPage : AppointmentSettingsLink {
    // The starting widths of 1 are unlike both the widths a test stores and the 140, 80 and 125
    // expected without stored ones, so a test can tell that the form really set them.
    bool Display = false, Play = false;
    std::string Sound;
    std::array<int, 3> Widths{1, 1, 1};
    bool DisplayMessage() const override { return Display; }
    void SetDisplayMessage(bool on) override { Display = on; }
    bool PlaySound() const override { return Play; }
    void SetPlaySound(bool on) override { Play = on; }
    std::string SoundToPlay() const override { return Sound; }
    void SetSoundToPlay(const std::string& path) override { Sound = path; }
    std::array<int, 3> ColumnWidths() const override { return Widths; }
    void SetColumnWidths(const std::array<int, 3>& widths) override { Widths = widths; }
};

// Answers file dialogs from a queue and records what was asked.
struct ScriptedDialogs {
    // One entry is used up per dialog, front first. A nullopt entry, like an empty queue, stands
    // for a cancelled dialog.
    std::deque<std::optional<QString>> Answers;
    std::vector<FileDialogRequest> Asked;
    // The returned function captures this, so the object must stay alive and in place for as long
    // as the form may open a file dialog through it.
    auto Seam() {
        return [this](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
            Asked.push_back(request);
            // The request is recorded before this check, so a cancelled dialog still counts in
            // Asked. Answering with nullopt when the queue runs dry also ends a loop that asks
            // until the file is valid, where repeating the last answer could keep it going.
            if (Answers.empty()) return std::nullopt;
            auto a = Answers.front();
            Answers.pop_front();
            return a;
        };
    }
};

// Everything the recovery files of a data directory hold, one after another.
std::string RecoveredPlans(const std::string& appDir) {
    // The directory is listed in no fixed order, so callers search the joined text for a project
    // name and do not compare it whole. rfind with position 0 tests for the prefix only.
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(appDir))
        if (entry.path().filename().string().rfind("RecoveredProjects-", 0) == 0)
            all += test::ReadFile(entry.path().string());
    return all;
}

// Separators become "-", so a comparison of the whole list checks where the groups are divided as
// well as the names and order of the items.
QStringList MenuTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : test::ShownText(a->text()));
    return out;
}

}  // namespace

// One object of this class runs all the tests, so its members outlive each form a test makes.
// init() gives the fakes fresh values before each test, while the scratch directory stays the same
// for the whole run.
class HovedFormTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    // init() assigns a new store into this same object, so the pointer handed out by Services()
    // stays valid. Tests read and change Values directly, both to prepare a start and to see what
    // was saved.
    MemorySettingsStore settings;

    // Made in initTestCase() and kept until the end. Only the plan file is removed between tests,
    // so other files a test leaves here are still there for the next one. That is why tests that
    // create links remove an old one first.
    std::unique_ptr<test::TempDir> dir;
    std::string plan;

    // The one fake desktop fills three of the service roles, so messages, questions, pauses and
    // pointer shapes from all of them are recorded in one place.
    TForm1Services Services() { return {&desktop, &desktop, &desktop, &settings}; }

    // Settings as a user who has been here before left them, the plan file beside them.
    void Returning(bool autoSave = true) {
        // These values are chosen to be visible in the form later: "Two weeks" gives the second
        // radio button and 14 days of view, and the size gives a window of 700 by 500. A test that
        // needs another setting changes Values after this call and before Started().
        settings.Values = {{"Version info", "Version 1.0"},
                           {"Autosave", autoSave ? "Yes" : "No"},
                           {"User name", "Ann"},
                           {"Project File", plan},
                           {"View mode", "Two weeks"},
                           {"WindowW", "700"},
                           {"WindowH", "500"}};
        // This overwrites the plan, so a test that wants a broken, different or missing plan has
        // to write or remove it after Returning().
        test::WriteFile(plan, kOneProject);
    }

    // Runs the start-up as the program would and hands the form to the test. The result is null
    // when FormCreate() declines to go on, so a test must check it before use where that is
    // possible.
    std::unique_ptr<TForm1> Started() {
        auto form = std::make_unique<TForm1>(Services());
        // Set before FormCreate(), because the plan is read there and its dates follow these
        // settings. With the US form fixed, the expected dates and messages do not depend on the
        // machine's locale.
        form->State().Regional = RegionalSettings::EnUs();
        // An end of the program that no test asked for is a failure. QFAIL returns only from this
        // lambda, so the code that called EndProgram still runs on. Tests that expect the end put
        // their own function here once start-up is over.
        form->EndProgram = [](int) { QFAIL("the program ended at once"); };
        if (!form->FormCreate()) return nullptr;
        return form;
    }

private slots:
    // Qt Test calls this once, before the first test. The user directories must point into the
    // scratch directory before any form is made, because start-up creates the personal data
    // directory.
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        // Never the user's own files.
        test::UseScratchUserDirs(*dir);
    }

    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one, so rows do not see each other's messages or settings. Removing a plan that is not there
    // is no error.
    void init() {
        desktop = test::FakeDesktop();
        settings = MemorySettingsStore();
        plan = dir->File("Projects.txt");
        std::filesystem::remove(plan);
    }


    void framePagesInOrderWithContainers() {
        // FormCreate() is not called, so what is checked here comes from the constructor alone and
        // needs neither settings nor a plan.
        TForm1 form(Services());
        QCOMPARE(form.windowTitle(), QStringLiteral("Veldrin - Overview"));
        QTabWidget* pages = form.PageControl1();
        QCOMPARE(pages->count(), 5);
        const QStringList titles{"Projects", "Catagories", "Time management", "Appointments", "Options"};
        // Each subsystem's page widget sits in the vertical layout of its tab's container.
        QWidget* views[5] = {form.ProjectsView(), form.CategoriesView(), form.TimePage(),
                             form.AppointmentsPageWidget(), form.OptionsView()};
        // Having the container as parent is not enough: a widget outside the layout would not be
        // resized with the tab. indexOf() gives -1 for such a widget, which the last check
        // catches.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages->tabText(i), titles[i]);
            QWidget* container = pages->widget(i);
            QCOMPARE(views[i]->parentWidget(), container);
            auto* layout = qobject_cast<QVBoxLayout*>(container->layout());
            QVERIFY(layout);
            QVERIFY(layout->indexOf(views[i]) >= 0);
        }
        QCOMPARE(form.minimumSize(), QSize(538, 366));
    }

    void statusBarHasThreePanels() {
        TForm1 form(Services());
        // Widths and positions are settled only when the window is laid out, so it has to be shown
        // before they are measured. The first two panels have a fixed width, while for the third
        // only a lower bound is checked.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 3; ++i) QCOMPARE(form.StatusPanel(i)->parentWidget(), form.statusBar());
        QCOMPARE(form.StatusPanel(0)->width(), 180);
        QCOMPARE(form.StatusPanel(1)->width(), 180);
        QVERIFY(form.StatusPanel(2)->width() >= 120);
        QVERIFY(form.StatusPanel(0)->x() < form.StatusPanel(1)->x());
        QVERIFY(form.StatusPanel(1)->x() < form.StatusPanel(2)->x());
        // The first panel shows who holds the lock, as a file any member may write says it.
        for (int i = 0; i < 3; ++i) QCOMPARE(form.StatusPanel(i)->textFormat(), Qt::PlainText);
    }

    // The user's own data directory is made the user's alone, and what Veldrin keeps there
    // (the appointments, here) is read by no teammate.
    void thePersonalDataDirectoryIsMade0700() {
        // Declared before the form, so the directory is removed only after the form is gone. Its
        // "data" subdirectory does not exist yet, which makes the program create the whole path
        // itself.
        test::TempDir home;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.File("data")));
        Returning();
        // With this mask a plain creation would give directories 0755 (0777 without 022) and files
        // 0644 (0666 without 022). The 0700 and 0600 expected below can therefore come only from
        // modes the program asks for, not from a strict mask in the user's shell.
        const mode_t mask = ::umask(022);
        auto form = Started();
        QVERIFY(form);
        const std::string appDir = form->State().AppDir;
        form->AppointmentsPageWidget()->SaveAppointments();
        ::umask(mask);
        // The mask and the variable belong to the whole process, so both are put back before the
        // mode checks: a failed check returns from the test at once and would leave them changed
        // for later tests.
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY2(appDir.rfind(home.File("data"), 0) == 0, appDir.c_str());
        struct stat st {};
        QCOMPARE(::stat(appDir.c_str(), &st), 0);
        // st_mode also holds the file type. The mask 07777 keeps the permission bits together with
        // setuid, setgid and sticky, so a stray special bit fails the comparison too.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(::stat((appDir + "/Appoint.txt").c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void menuBarItemsAndShortcuts() {
        TForm1 form(Services());
        QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        VELDRIN_REQUIRE_TEXTS({"File menu", menus[0]->text(), "&File"}, {"Edit menu", menus[1]->text(), "&Edit"},
                              {"View menu", menus[2]->text(), "&View"}, {"Reports menu", menus[3]->text(), "Rep&orts"},
                              {"Help menu", menus[4]->text(), "&Help"});
        QCOMPARE(MenuTexts(menus[0]->menu()), (QStringList{"Reload", "Save", "History...", "-", "Print"}));
        QCOMPARE(MenuTexts(menus[1]->menu()), (QStringList{"Undo", "Redo"}));
        QCOMPARE(MenuTexts(menus[2]->menu()),
                 (QStringList{"Scale smallest", "Scale 50%", "Scale 75%", "Scale 100%", "-", "Go to date..."}));
        QCOMPARE(test::MenuAction(form, "GoToDate1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QCOMPARE(MenuTexts(menus[4]->menu()), (QStringList{"Contents", "About Veldrin"}));
        QCOMPARE(test::MenuAction(form, "Reload1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        QCOMPARE(test::MenuAction(form, "Save1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(form.Print1()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        // Print prints the plan, so it is there only on the Projects page.
        QCOMPARE(form.PageControl1()->currentIndex(), int(TForm1::ProjectsPageIndex));
        QVERIFY(form.Print1()->isEnabled());
        // Pages 1 to 4 are all the pages but Projects. The return to the first page afterwards
        // shows that the action is enabled again and not just switched off once.
        for (int page = 1; page < 5; ++page) {
            form.PageControl1()->setCurrentIndex(page);
            QVERIFY(!form.Print1()->isEnabled());
        }
        form.PageControl1()->setCurrentIndex(TForm1::ProjectsPageIndex);
        QVERIFY(form.Print1()->isEnabled());
        QVERIFY(test::MenuAction(form, "Reload1")->isEnabled());
    }

    // Every menu and every item in it has a mnemonic of its own, and no menu's letter is
    // taken by a control of any page (or of the inner pages of Time management): Alt with
    // that letter would then do neither.
    void menusHaveMnemonicsThatNoPageTakes() {
        TForm1 form(Services());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Menu letters are collected over the whole menu bar, since Alt reaches all menus at once.
        // Item letters start afresh for each menu, because they compete only within the menu that
        // is open; two menus may use the same item letter.
        QSet<QChar> menuLetters;
        for (QAction* menu : form.menuBar()->actions()) {
            const QChar letter = test::MnemonicOf(menu->text());
            QVERIFY2(!letter.isNull(), qPrintable(menu->text()));
            QVERIFY2(!menuLetters.contains(letter), qPrintable(menu->text()));
            menuLetters.insert(letter);
            QSet<QChar> itemLetters;
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator()) continue;
                const QChar itemLetter = test::MnemonicOf(item->text());
                QVERIFY2(!itemLetter.isNull(), qPrintable(item->text()));
                QVERIFY2(!itemLetters.contains(itemLetter), qPrintable(item->text()));
                itemLetters.insert(itemLetter);
            }
        }
        auto* tray = form.findChild<QMenu*>(QStringLiteral("TrayMenu"));
        QVERIFY(tray);
        QCOMPARE(test::MnemonicOf(tray->actions().value(0)->text()), QChar('S'));
        auto* inner = form.TimePage()->PageControl2;
        for (int page = 0; page < form.PageControl1()->count(); ++page) {
            form.PageControl1()->setCurrentIndex(page);
            // An ordinary page is looked at once. On the time management page the loop goes
            // through each inner page, because a control on a hidden inner page is not visible and
            // would be missed.
            for (int sub = 0; sub < (page == TForm1::TimeManagementPageIndex ? inner->count() : 1); ++sub) {
                if (page == TForm1::TimeManagementPageIndex) inner->setCurrentIndex(sub);
                // Only what is visible on the current page counts, as hidden controls do not react
                // to Alt. Labels are included only when they have a buddy, since without one Qt
                // gives the letter in a label no effect.
                QStringList captions;
                for (QAbstractButton* b : form.centralWidget()->findChildren<QAbstractButton*>())
                    if (b->isVisibleTo(&form)) captions << b->text();
                for (QLabel* l : form.centralWidget()->findChildren<QLabel*>())
                    if (l->buddy() && l->isVisibleTo(&form)) captions << l->text();
                for (const QString& caption : captions) {
                    const QChar letter = test::MnemonicOf(caption);
                    // A caption without a mnemonic passes. The message names the page, the inner
                    // page and the caption, so a clash such as "page 2.1" can be found without
                    // running the test step by step.
                    QVERIFY2(letter.isNull() || !menuLetters.contains(letter),
                             qPrintable(QStringLiteral("page %1.%2: %3").arg(page).arg(sub).arg(caption)));
                }
            }
        }
        // Alt+T is the time management page's "Start timer", not a menu.
        QVERIFY(!menuLetters.contains(QChar('T')));
    }

    void optionsPageDefaults() {
        // No settings are read here, so these are the defaults the page is built with. Index 2 is
        // the third view mode, "One month".
        TForm1 form(Services());
        const OptionsPage& page = *form.OptionsView();
        VELDRIN_REQUIRE_TEXTS({"view mode group", page.RadioGroup1()->title(), "Initial view mode"},
                              {"first view mode", page.RadioItem(0)->text(), "One week"},
                              {"second view mode", page.RadioItem(1)->text(), "Two week"},
                              {"third view mode", page.RadioItem(2)->text(), "One month"},
                              {"fourth view mode", page.RadioItem(3)->text(), "Three monts"},
                              {"auto save box", page.CheckBox1()->text(), "Auto save"},
                              {"start minimised box", page.CheckBox2()->text(), "Start"},
                              {"new project file button", page.CreateNewPrjFile()->text(), "New"});
        QCOMPARE(page.RadioGroup1ItemIndex(), 2);
        QVERIFY(page.CheckBox1()->isChecked());
        QVERIFY(!page.CheckBox2()->isChecked());
        QVERIFY(page.Edit9()->isReadOnly());
    }

    void startUpReadsSettingsAndPlan() {
        Returning();
        auto form = Started();
        QVERIFY(form);
        QVERIFY(form->OptionsView()->CheckBox1()->isChecked());
        QVERIFY(form->State().AutoSave);
        QCOMPARE(form->OptionsView()->Edit9()->text(), QString::fromStdString(plan));
        QCOMPARE(form->OptionsView()->Edit10()->text(), QStringLiteral("Ann"));
        QCOMPARE(form->State().UserName, std::string("Ann"));
        QCOMPARE(form->State().DataDir, dir->Path());
        // The stored text "Two weeks" becomes index 1, counted from 0, and a view of 14 days.
        QCOMPARE(form->OptionsView()->RadioGroup1ItemIndex(), 1);
        QCOMPARE(form->State().View.ViewDays, 14);
        QCOMPARE(form->size(), QSize(700, 500));
        QCOMPARE(form->State().ThePlan->NrProjects, 1);
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Web site"));
        // The stamp is remembered at the read. Later saves and the change watch need it to tell
        // whether the file on disk is still the one that was read.
        QVERIFY(form->State().Shared.Plan.Stamp.has_value());
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Current view: All projects"));
        // FakeDesktop's clock: 45000.5 is Wednesday, March 15, 2023.
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Todays date: Wednesday, March 15, 2023"));
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        // initTestCase() pointed the user directories into the scratch directory, so the personal
        // directory is found below it and was created by the start-up.
        QCOMPARE(form->State().AppDir, dir->File("data") + "/Quillmere/Veldrin");
        QVERIFY(std::filesystem::is_directory(form->State().AppDir));
        QVERIFY(desktop.Messages.empty());
        // The hourglass of start-up is gone once the first lock was taken.
        QCOMPARE(desktop.Pointers.back(), PointerShape::Normal);
        // The short date form was adjusted for the files.
        QCOMPARE(form->State().Dates->Format(*EncodeDate(2023, 3, 5)), std::string("03/05/23"));
    }

    void startUpWithBrokenPlanSaysSo() {
        Returning();
        test::WriteFile(plan, "[Projects]\r\nmany\r\n");
        auto form = Started();
        QVERIFY(form);
        QCOMPARE(desktop.Messages.size(), size_t(1));
        // The file, the line, what was found and what was expected.
        const std::string& text = desktop.Messages[0].Text;
        QVERIFY2(text.rfind("Error reading data file " + plan + ".\r", 0) == 0, text.c_str());
        QVERIFY2(text.find("Projects.txt, line 2: 'many' is not a number of projects from 0 to 100.") !=
                     std::string::npos,
                 text.c_str());
        QCOMPARE(form->State().ThePlan->NrProjects, 0);
        // Unread marks a file that exists but could not be read. It keeps the empty plan in memory
        // from being taken for the file's content and written over it.
        QVERIFY(form->State().Shared.Plan.Unread());

        // Neither an edit with Auto save nor File > Save nor the close writes over it.
        form->State().ThePlan->NrProjects = 1;
        form->State().ThePlan->Projects[0].Name = "Mine";
        form->State().AutoSave = true;
        // One No for each of the three attempts below: the edit, the menu's save and the close.
        // The count of three questions afterwards shows that each attempt asked, and the unchanged
        // file that No writes nothing.
        desktop.YesNoAnswers = {false, false, false};
        form->SaveProjects(false);
        test::MenuAction(*form, "Save1")->trigger();
        form->FormDestroy();
        QCOMPARE(test::ReadFile(plan), std::string("[Projects]\r\nmany\r\n"));
        QCOMPARE(desktop.Questions.size(), size_t(3));
        QVERIFY(desktop.Questions.back().Text.find("Write it to a new file?") != std::string::npos);
    }

    // A team whose plan holds day/month/year dates: the member with month/day/year settings
    // sets the team's form on the Options page, and the plan reads and saves in it.
    void sharedDateFormReadsTheTeamsPlan() {
        Returning();
        // The day 21 makes the mismatch certain: read as MM/dd/yy, "21/12/26" has a month of 21
        // and is refused. A date such as 03/04/26 would be accepted in both forms with day and
        // month swapped, and the test would show nothing.
        const std::string team =
            "[Projects]\r\n1\r\n\r\n[Name]\r\nTeam\r\n[NrProcesses]\r\n1\r\nPrint\r\n[NrEvents]\r\n1\r\n"
            "Proofs\r\n2\r\n21/12/26\r\n23/12/26\r\n";
        test::WriteFile(plan, team);
        auto form = Started();
        QVERIFY(form);
        QVERIFY(form->State().Shared.Plan.Unread());
        QVERIFY(desktop.Messages.at(0).Text.find("'21/12/26' is not a date in the form MM/dd/yy") !=
                std::string::npos);
        desktop.Messages.clear();

        // A form that cannot be read back is refused, and the field shows the one in use.
        form->OptionsView()->SharedDateFormEdit()->setText(QStringLiteral("dd/MM"));
        form->OptionsView()->SharedDateFormEditingFinished();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find("'dd/MM' is not a date form") != std::string::npos);
        QCOMPARE(form->OptionsView()->SharedDateFormEdit()->text(), QString());

        // The dialogs made at start-up hold the member's own DateText; it must outlive the change.
        const DateText* own = form->State().Dates.get();
        form->OptionsView()->SharedDateFormEdit()->setText(QStringLiteral("dd/MM/yy"));
        // Accepting the form reads the plan again at once, without a restart: Unread is cleared
        // and the project is there. The same bytes 21/12/26 now give December 21, 2026.
        form->OptionsView()->SharedDateFormEditingFinished();
        QCOMPARE(form->State().Dates.get(), own);
        QVERIFY(!form->State().Shared.Plan.Unread());
        QCOMPARE(form->State().ThePlan->NrProjects, 1);
        QCOMPARE(form->State().ThePlan->Projects[0].Processes[0].Events[0].StartDate, *EncodeDate(2026, 12, 21));
        // Dates the user types and sees keep the member's own form.
        QCOMPARE(form->State().Dates->Format(*EncodeDate(2026, 12, 21)), std::string("12/21/26"));

        // Saving without a change must give back the team's file byte for byte. Had the dates been
        // written in the member's own form, the file would hold 12/21/26 and the rest of the team
        // could not read it.
        form->SaveProjects(true);
        QCOMPARE(test::ReadFile(plan), team);
        // The form set on the page reaches the settings when they are saved at the end, so the
        // next start reads the plan in it.
        form->FormDestroy();
        QCOMPARE(settings.Values["Shared date form"], std::string("dd/MM/yy"));
    }

    // Members with other regional settings and no shared form: told once, at the read,
    // before anything is saved, with both forms and the setting; each save records its form.
    void aLastSaverWithAnotherDateFormIsToldOnceBeforeAnySave() {
        Returning();
        // Returning() has just written the plan, so the stamp taken here belongs to the very file
        // that start-up reads. The record then says that Bo was the last to save it, with
        // day-first dates.
        RecordLastSave(plan, "Bo", *StampOf(plan), "dd/MM/yy");
        const std::string before = test::ReadFile(plan);
        desktop.Messages.clear();
        auto form = Started();
        QVERIFY(form);
        QCOMPARE(desktop.Messages.size(), size_t(1));
        const std::string& told = desktop.Messages[0].Text;
        for (const char* part : {"Bo", "dd/MM/yy", "MM/dd/yy", "\"Date form of the shared files\""})
            QVERIFY2(told.find(part) != std::string::npos, told.c_str());
        QCOMPARE(test::ReadFile(plan), before);
        // The same record is met again, and the count of messages stays at one. After the save
        // below, the record holds this user's own form, MM/dd/yy, so the read that follows has
        // nothing to tell either.
        form->ReadProjects();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        form->SaveProjects(true);
        QCOMPARE(LastSaveOf(plan)->DateForm, std::string("MM/dd/yy"));
        form->ReadProjects();
        QCOMPARE(desktop.Messages.size(), size_t(1));
    }

    void startUpWithAnUnusableLockFileSaysSoOnceAndComesUp() {
        Returning();
        const std::string lockFile = SharedFilePath(DataDirOf(plan), "LOCKING.BIN");
        // remove_all also clears an ordinary lock file left by an earlier test, which would make
        // create_directory find something in its place. A directory of that name cannot be opened
        // for writing as a file, and the system reports "Is a directory".
        std::filesystem::remove_all(lockFile);
        std::filesystem::create_directory(lockFile);
        auto form = Started();
        // Removed before the first check, because a failed check would return and leave the
        // directory to block the lock in later tests.
        std::filesystem::remove_all(lockFile);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find(lockFile) != std::string::npos);
        QVERIFY(desktop.Messages[0].Text.find("Is a directory") != std::string::npos);
        // An unusable lock file is not the same as a lock held by someone else: waiting would not
        // help, so there is neither a question nor a pause. The plan stays empty although the file
        // holds one project, since it is not read without the lock.
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(desktop.Pauses, 0);
        QCOMPARE(form->State().ThePlan->NrProjects, 0);
        QCOMPARE(desktop.Pointers.back(), PointerShape::Normal);
    }

    // The saved path is opened as it stands: a link a teammate put there is a read error
    // that names the file, quotes nothing of where it points, moves no data directory,
    // creates nothing there and leaves the settings as they were.
    void aLinkAtTheSavedPlanIsRefusedAndNotFollowed() {
        Returning();
        test::TempDir elsewhere;
        const std::string privatePlan = elsewhere.File("Projects.txt");
        // The second line is not a number on purpose. If the link were followed, the reader would
        // fail there and quote the words in its message, as it quotes 'many' in
        // startUpWithBrokenPlanSaysSo(); the search for "private words" below would then find
        // them.
        test::WriteFile(privatePlan, "[Projects]\r\nmy private words\r\n");
        const std::string link = dir->File("linked-plan.txt");
        // remove() takes away the link itself and not the file it points to, so this also works on
        // a link whose target is gone.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(privatePlan, link);
        settings.Values["Project File"] = link;
        desktop.Messages.clear();
        auto form = Started();
        QVERIFY(form);
        QCOMPARE(form->State().ProjectFile, link);
        QCOMPARE(form->State().DataDir, DataDirOf(link));
        QCOMPARE(form->State().ThePlan->NrProjects, 0);
        QVERIFY(form->State().Shared.Plan.Unread());
        QCOMPARE(desktop.Messages.size(), size_t(1));
        const std::string& told = desktop.Messages[0].Text;
        QVERIFY2(told.find(link) != std::string::npos, told.c_str());
        QVERIFY2(told.find("symbolic link") != std::string::npos, told.c_str());
        QVERIFY2(told.find("private words") == std::string::npos, told.c_str());
        form->SaveConfig();
        QCOMPARE(settings.Values["Project File"], link);
        // The form goes first, so anything it might still write while closing is counted in the
        // listing. Only the file the test put there may remain, without a lock file or a record of
        // a save beside it.
        form.reset();
        std::vector<std::string> there;
        for (const auto& e : std::filesystem::directory_iterator(elsewhere.Path()))
            there.push_back(e.path().filename().string());
        QCOMPARE(there, std::vector<std::string>{"Projects.txt"});
        QCOMPARE(test::ReadFile(privatePlan), std::string("[Projects]\r\nmy private words\r\n"));
        std::filesystem::remove(link);
    }

    void startUpWithoutPlanFileIsSilent() {
        Returning();
        // A plan that does not exist yet is a normal start with an empty plan, unlike one that
        // exists and cannot be read, which gives a message.
        std::filesystem::remove(plan);
        auto form = Started();
        QVERIFY(form);
        QVERIFY(desktop.Messages.empty());
        QCOMPARE(form->State().ThePlan->NrProjects, 0);
    }

    void firstRunWizardDecidesWhetherStartUpGoesOn_data() {
        QTest::addColumn<bool>("finished");
        QTest::newRow("left") << false;
        QTest::newRow("finished") << true;
    }
    void firstRunWizardDecidesWhetherStartUpGoesOn() {
        QFETCH(bool, finished);
        // Started() cannot be used here: RunWizard must be set before FormCreate() runs, and the
        // row "left" expects FormCreate() to return false.
        TForm1 form(Services());
        form.State().Regional = RegionalSettings::EnUs();
        int runs = 0;
        // Stands for the wizard window. When it is finished, it writes the first settings just as
        // the real one must before it returns true, because FormCreate() reads them right
        // afterwards. When it is left, nothing is written and the start-up stops.
        form.RunWizard = [&] {
            ++runs;
            if (finished) WriteFirstSettings(settings, "Bo", "", form.State().AppDir);
            return finished;
        };
        QCOMPARE(form.FormCreate(), finished);
        QCOMPARE(runs, 1);
        if (!finished) {
            QVERIFY(settings.Values.empty());
            return;
        }
        QCOMPARE(form.State().UserName, std::string("Bo"));
        QCOMPARE(form.State().ProjectFile, form.State().AppDir + "/Projects.txt");
        // The first settings start with Auto save off, unlike the page's built-in default, so this
        // shows that the stored value was used. The view is one month, index 2 and 31 days.
        QVERIFY(!form.State().AutoSave);
        QVERIFY(!form.OptionsView()->CheckBox1()->isChecked());
        QCOMPARE(form.OptionsView()->RadioGroup1ItemIndex(), 2);
        QCOMPARE(form.State().View.ViewDays, 31);
    }

    void settingsAlreadyThereSkipWizard() {
        Returning();
        TForm1 form(Services());
        bool ran = false;
        form.RunWizard = [&] {
            ran = true;
            // Returning false makes a wrongly started wizard fail twice: ran is set, and
            // FormCreate() would not return true.
            return false;
        };
        QVERIFY(form.FormCreate());
        QVERIFY(!ran);
    }

    void closeQuestion_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes closes") << true;
        QTest::newRow("no stays") << false;
    }
    void closeQuestion() {
        QFETCH(bool, answer);
        Returning();
        auto form = Started();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The answer has to be queued before close(), which asks the question while it runs.
        // close() returns false when the window refuses to close, so its result equals the answer.
        desktop.YesNoAnswers.push_back(answer);
        QCOMPARE(form->close(), answer);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(desktop.Questions[0].Text,
                 std::string("Did you remember to update the time management database?\rClick No to return to Veldrin."));
        QCOMPARE(desktop.Questions[0].Icon, MessageIcon::Question);
        QCOMPARE(form->isVisible(), !answer);
    }

    void formDestroySavesSettingsThenPlan_data() {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("auto save on") << true;
        QTest::newRow("auto save off") << false;
    }
    void formDestroySavesSettingsThenPlan() {
        QFETCH(bool, autoSave);
        Returning(autoSave);
        auto form = Started();
        form->resize(811, 622);
        // Neither this text nor the new size is saved when it is set; both are picked up by
        // FormDestroy(). The view mode was left alone and must come back as the same "Two weeks"
        // it was read from.
        form->OptionsView()->Edit10()->setText(QStringLiteral("Ann Lee"));
        form->State().ThePlan->Projects[0].Name = "Intranet";
        form->FormDestroy();
        QCOMPARE(settings.Values["WindowW"], std::string("811"));
        QCOMPARE(settings.Values["WindowH"], std::string("622"));
        QCOMPARE(settings.Values["User name"], std::string("Ann Lee"));
        QCOMPARE(settings.Values["View mode"], std::string("Two weeks"));
        // The settings are written in both rows, but the plan only with Auto save on. With it off,
        // the edited name must not reach the file, and the end must not show a message either.
        bool saved = test::ReadFile(plan).find("Intranet") != std::string::npos;
        QCOMPARE(saved, autoSave);
        QVERIFY(desktop.Messages.empty());
    }

    void failedSaveAtTheEndIsShown() {
        Returning(true);
        auto form = Started();
        // Set after start-up, so the read succeeds and the save at the end is the one that meets a
        // full disk. The old file has to survive whole, which the last comparison checks.
        form->State().Shared.Plan.Faults.FailWriteWithErrno = ENOSPC;
        form->FormDestroy();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find("could not be saved") != std::string::npos);
        QCOMPARE(test::ReadFile(plan), kOneProject);
    }

    void settingsGoneWhenSavingEndsAtOnceWithoutLosingThePlan() {
        Returning(false);
        auto form = Started();
        form->State().ThePlan->Projects[0].Name = "Unsaved edit";
        int ended = 0;
        // Replaces the function from Started() that fails the test. A code other than 0 tells the
        // caller that the program did not end normally.
        form->EndProgram = [&](int code) {
            ++ended;
            QVERIFY(code != 0);
        };
        // This box saves the settings as soon as it is clicked, and finds none. The store must
        // stay empty, so the form may not write a fresh set in place of the missing one. Auto save
        // is off, so the edit exists only in memory and the recovery file is what keeps it.
        settings.Values.clear();
        form->OptionsView()->CheckBox2()->click();
        QCOMPARE(ended, 1);
        QVERIFY(settings.Values.empty());
        // Recovery files of other tests can lie in the same directory, so each test looks for a
        // project name that only it uses.
        QVERIFY(RecoveredPlans(form->State().AppDir).find("Unsaved edit") != std::string::npos);
    }

    void settingsThatCannotBeWrittenAreReported() {
        Returning(false);
        auto form = Started();
        // Set after start-up, so it is the writing of the settings at the end that fails. The
        // plan's save is kept out of the way by Auto save being off.
        settings.FailFlush = true;
        form->FormDestroy();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QCOMPARE(desktop.Messages[0].Text, SettingsNotSavedMessage("memory"));
    }

    void givingUpOnTheLockSavesThePlanAsideAndEnds() {
        Returning(true);
        auto form = Started();
        form->State().ThePlan->Projects[0].Name = "Edited while offline";
        // A second lock object on the same data directory plays another user. It has its own
        // desktop, so its questions would not be counted with the form's. It takes the lock only
        // after Started(), because start-up needs the lock to read the plan.
        test::FakeDesktop other;
        SharedFileLock holder(other, other);
        holder.SetDataDir(dir->Path());
        QVERIFY(holder.AcquireFileLock());
        int ended = 0;
        form->EndProgram = [&](int code) {
            ++ended;
            QVERIFY(code != 0);
        };
        // Yes to the one question gives up on the lock. The read then stops, the plan in memory is
        // saved aside and EndProgram is called with a code other than 0.
        desktop.YesNoAnswers.push_back(true);
        form->ReadProjects();
        holder.ReleaseFileLock();
        QCOMPARE(ended, 1);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QVERIFY(RecoveredPlans(form->State().AppDir).find("Edited while offline") != std::string::npos);
        // The read that was given up changed nothing in memory.
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Edited while offline"));
    }

    void escapeAnywhereMinimises() {
        Returning();
        auto form = Started();
        form->show();
        // Waits for the window to be active and not only exposed, since a widget gets the keyboard
        // focus only in an active window. The field's text is compared at the end to show that
        // Escape changed nothing there.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        form->OptionsView()->Edit10()->setFocus();
        QTRY_VERIFY(form->OptionsView()->Edit10()->hasFocus());
        QTest::keyClick(form->OptionsView()->Edit10(), Qt::Key_Escape);
        // The window system changes the window state in its own time, so the check is repeated
        // until it holds or the time runs out.
        QTRY_VERIFY(form->isMinimized());
        QCOMPARE(form->OptionsView()->Edit10()->text(), QStringLiteral("Ann"));
    }

    void bringForwardUndoesMinimising() {
        Returning();
        auto form = Started();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Minimize();
        QTRY_VERIFY(form->isMinimized());
        form->BringForward();
        QTRY_VERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
    }

    void startMinimisedShowsNoWindow() {
        Returning();
        // show() is still called as in a normal start. It is the form that turns it into a
        // minimised window because of this setting.
        settings.Values["StartMinimized"] = "1";
        auto form = Started();
        QVERIFY(form->OptionsView()->CheckBox2()->isChecked());
        form->show();
        QTRY_VERIFY(form->isMinimized());
    }

    void pageChangesPutStatusTextsAside() {
        Returning();
        auto form = Started();
        form->StatusPanel(0)->setText(QStringLiteral("Current view: Web site"));
        form->StatusPanel(1)->setText(QStringLiteral("03/05/23"));
        // Leaving the Projects page blanks the first two panels. The first one's text is put aside
        // and returns with the page, while the second one's is dropped; the date in the third is
        // not touched.
        form->PageControl1()->setCurrentIndex(TForm1::CategoriesPageIndex);
        QVERIFY(form->StatusPanel(0)->text().isEmpty());
        QVERIFY(form->StatusPanel(1)->text().isEmpty());
        // A second page away must not put the now empty text aside over the real one.
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        form->PageControl1()->setCurrentIndex(TForm1::ProjectsPageIndex);
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Current view: Web site"));
        QVERIFY(form->StatusPanel(1)->text().isEmpty());
        QCOMPARE(form->StatusPanel(2)->text(), QStringLiteral("Todays date: Wednesday, March 15, 2023"));
    }

    void optionsFollowTheUserWithoutSaving() {
        Returning(true);
        auto form = Started();
        // A copy of all the settings, compared at the end as a whole, so a write to any key would
        // show. These controls change the form's state at once, but the store only when the
        // settings are next saved.
        auto before = settings.Values;
        form->OptionsView()->CheckBox1()->click();
        QVERIFY(!form->State().AutoSave);
        form->OptionsView()->CheckBox1()->click();
        QVERIFY(form->State().AutoSave);
        form->OptionsView()->Edit10()->setText(QStringLiteral("Zoe"));
        QCOMPARE(form->State().UserName, std::string("Zoe"));
        form->OptionsView()->SetRadioGroup1ItemIndex(0);
        QCOMPARE(settings.Values, before);
    }

    void startMinimisedBoxSavesEverythingAtOnce() {
        Returning(true);
        auto form = Started();
        form->resize(900, 640);
        // Neither this nor the Auto save box writes anything by itself. The click on CheckBox2
        // then saves the full set, including the window size; index 3 is stored as "Three months".
        form->OptionsView()->SetRadioGroup1ItemIndex(3);
        form->OptionsView()->CheckBox1()->click();
        form->OptionsView()->CheckBox2()->click();
        QCOMPARE(settings.Values["StartMinimized"], std::string("1"));
        QCOMPARE(settings.Values["WindowW"], std::string("900"));
        QCOMPARE(settings.Values["WindowH"], std::string("640"));
        QCOMPARE(settings.Values["View mode"], std::string("Three months"));
        QCOMPARE(settings.Values["Autosave"], std::string("No"));
        form->OptionsView()->CheckBox2()->click();
        QCOMPARE(settings.Values["StartMinimized"], std::string("0"));
    }

    void appointmentPageSettingsPassThrough() {
        Returning();
        settings.Values["Display message"] = "Yes";
        settings.Values["Play sound"] = "1";
        settings.Values["Sound file"] = "/snd/bell.wav";
        auto form = Started();
        // The page comes after the settings were read, and takes them over.
        FakeAppointmentPage page;
        // Handing over the link passes the message and sound settings to the page at once. The
        // column widths wait until the window is shown, which is why they are checked only after
        // show().
        form->SetAppointmentSettingsLink(&page);
        QVERIFY(page.Display);
        QVERIFY(page.Play);
        QCOMPARE(page.Sound, std::string("/snd/bell.wav"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // No widths are stored in this test, so these are the defaults.
        // columnWidthsComeFromSettingsOnShow() covers stored ones.
        QCOMPARE(page.Widths, (std::array<int, 3>{140, 80, 125}));
        // The page is now the holder of these values. FormDestroy() must ask it for them and not
        // write back what was read at the start; the sound file was not changed and has to come
        // out the same.
        page.Display = false;
        page.Widths = {90, 70, 300};
        form->FormDestroy();
        QCOMPARE(settings.Values["Display message"], std::string("No"));
        QCOMPARE(settings.Values["Columns 2"], std::string("300"));
        QCOMPARE(settings.Values["Sound file"], std::string("/snd/bell.wav"));
    }

    void columnWidthsComeFromSettingsOnShow() {
        Returning();
        // One key per column, numbered from 0. The three different values show that each width
        // reaches its own column.
        settings.Values["Columns 0"] = "50";
        settings.Values["Columns 1"] = "60";
        settings.Values["Columns 2"] = "70";
        auto form = Started();
        FakeAppointmentPage page;
        form->SetAppointmentSettingsLink(&page);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(page.Widths, (std::array<int, 3>{50, 60, 70}));
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
    }

    void choosingAProjectFileRepeatsUntilValid() {
        Returning();
        auto form = Started();
        std::string lower = dir->File("lower.txt");
        std::string other = dir->File("other.txt");
        // The header differs from a valid one only in its small p, so the check of the header
        // distinguishes case.
        test::WriteFile(lower, "[projects]\r\n0\r\n");
        test::WriteFile(other, "[Projects]\r\n2\r\n\r\n[Name]\r\nA\r\n[NrProcesses]\r\n0\r\n"
                               "\r\n[Name]\r\nB\r\n[NrProcesses]\r\n0\r\n");
        ScriptedDialogs dialogs;
        // The first two answers are refused, one for its header and one because the file does not
        // exist. Each gives the same message and opens the dialog again, so three dialogs and two
        // messages are expected before the third file is taken.
        dialogs.Answers = {QString::fromStdString(lower), QString::fromStdString(dir->File("missing.txt")),
                           QString::fromStdString(other)};
        form->RunFileDialog = dialogs.Seam();
        QTest::mouseDClick(form->OptionsView()->Edit9(), Qt::LeftButton);
        QCOMPARE(dialogs.Asked.size(), size_t(3));
        QCOMPARE(dialogs.Asked[0].Title, QStringLiteral("Choose a Veldrin data file"));
        QCOMPARE(dialogs.Asked[0].Mode, FileDialogRequest::Kind::Open);
        QCOMPARE(desktop.Messages.size(), size_t(2));
        for (const auto& m : desktop.Messages)
            QCOMPARE(m.Text, std::string("The project file you have specified does not appear to be a valid "
                                         "Veldrin file.\rTry again."));
        QCOMPARE(form->OptionsView()->Edit9()->text(), QString::fromStdString(other));
        QCOMPARE(form->State().ProjectFile, other);
        QCOMPARE(form->State().ThePlan->NrProjects, 2);
        // Stored only when the settings are next saved.
        QCOMPARE(settings.Values["Project File"], plan);
    }

    void choosingALinkedProjectFileTakesTheFileItNames() {
        Returning();
        auto form = Started();
        std::filesystem::create_directories(dir->File("team"));
        const std::string real = dir->File("team/Shared.txt");
        const std::string link = dir->File("shortcut.txt");
        test::WriteFile(real, "[Projects]\r\n1\r\n\r\n[Name]\r\nLinked\r\n[NrProcesses]\r\n0\r\n");
        std::filesystem::remove(link);
        // A link picked in the dialog is the user's own choice, so it is resolved: the real path
        // becomes the project file, and the data directory moves to the one that holds it. A link
        // found at the saved path at start-up is refused instead.
        std::filesystem::create_symlink(real, link);
        ScriptedDialogs dialogs;
        dialogs.Answers = {QString::fromStdString(link)};
        form->RunFileDialog = dialogs.Seam();
        QTest::mouseDClick(form->OptionsView()->Edit9(), Qt::LeftButton);
        QVERIFY(desktop.Messages.empty());
        QCOMPARE(form->State().ProjectFile, real);
        QCOMPARE(form->State().DataDir, dir->File("team"));
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Linked"));
        std::filesystem::remove(link);
    }

    void choosingAProjectFileCancelledChangesNothing() {
        Returning();
        auto form = Started();
        ScriptedDialogs dialogs;
        // No answers are queued, so the first dialog counts as cancelled. It must not be opened a
        // second time, and the plan in use stays.
        form->RunFileDialog = dialogs.Seam();
        QTest::mouseDClick(form->OptionsView()->Edit9(), Qt::LeftButton);
        QCOMPARE(dialogs.Asked.size(), size_t(1));
        QCOMPARE(form->State().ProjectFile, plan);
        QCOMPARE(form->State().ThePlan->NrProjects, 1);
        QVERIFY(desktop.Messages.empty());
    }

    void newProjectFileRepeatsUntilWritten() {
        Returning();
        auto form = Started();
        std::string existing = dir->File("team.txt");
        test::WriteFile(existing, kOneProject);
        ScriptedDialogs dialogs;
        // The first path lies in a directory that does not exist, so the file cannot be created
        // and the dialog comes again. The second is an existing file with one project, which is
        // replaced by an empty plan of 0 projects.
        dialogs.Answers = {QString::fromStdString(dir->File("no/such/dir/x.txt")), QString::fromStdString(existing)};
        form->RunFileDialog = dialogs.Seam();
        form->OptionsView()->CreateNewPrjFile()->click();
        QCOMPARE(dialogs.Asked.size(), size_t(2));
        QCOMPARE(dialogs.Asked[0].Title, QStringLiteral("Create a new Veldrin data file"));
        QCOMPARE(dialogs.Asked[0].Mode, FileDialogRequest::Kind::Save);
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QCOMPARE(desktop.Messages[0].Text, std::string("Unable to create a new file on the specified drive."));
        QCOMPARE(test::ReadFile(existing), std::string("[Projects]\r\n0\r\n"));
        QCOMPARE(form->OptionsView()->Edit9()->text(), QString::fromStdString(existing));
        QCOMPARE(form->State().ThePlan->NrProjects, 0);
    }

    void helpOpensTheInstalledGuideAtTheFocusedControlsTopic() {
        Returning();
        auto form = Started();
        std::vector<QUrl> opened;
        // With this function set, the form passes on the address instead of opening the guide
        // itself, so the topic can be read from the fragment.
        form->OpenHelpUrl = [&](const QUrl& url) { opened.push_back(url); };
        // The build tree holds the guide where an install puts it beside the program.
        const std::string installed = form->HelpFile();
        QVERIFY(!installed.empty());
        QVERIFY(QString::fromStdString(installed).endsWith(QStringLiteral("/share/veldrin/help/veldrin.html")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        // A help file in the shared directory is never opened.
        test::WriteFile(dir->File("veldrin.hlp"), "help");
        form->OptionsView()->Edit10()->setFocus();
        QTest::keyClick(form->OptionsView()->Edit10(), Qt::Key_F1);
        form->OptionsView()->RadioItem(0)->setFocus();
        QTest::keyClick(form->OptionsView()->RadioItem(0), Qt::Key_F1);
        // The four openings are, in order, the user name field (topic 21), a view mode button
        // (22), the menu's contents and a button without a topic. The last two carry no fragment,
        // so the guide opens at its start.
        test::MenuAction(*form, "Verysoon1")->trigger();
        // A control without a topic of its own gets the contents.
        form->OptionsView()->CreateNewPrjFile()->setFocus();
        QTest::keyClick(form->OptionsView()->CreateNewPrjFile(), Qt::Key_F1);
        QCOMPARE(opened.size(), size_t(4));
        for (const QUrl& url : opened) QCOMPARE(url.toLocalFile(), QString::fromStdString(installed));
        QCOMPARE(opened[0].fragment(), QStringLiteral("21"));
        QCOMPARE(opened[1].fragment(), QStringLiteral("22"));
        QVERIFY(!opened[2].hasFragment());
        QVERIFY(!opened[3].hasFragment());
        QVERIFY(desktop.Messages.empty());

        // Without the guide: a message naming the missing file, and nothing opened.
        form->SetHelpFile(dir->File("gone/veldrin.html"));
        test::MenuAction(*form, "Verysoon1")->trigger();
        QCOMPARE(opened.size(), size_t(4));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find(dir->File("gone/veldrin.html")) != std::string::npos);
    }

    void helpShowsTheGuideInItsOwnWindowAtTheTopic() {
        Returning();
        auto form = Started();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        form->OptionsView()->Edit10()->setFocus();
        QTest::keyClick(form->OptionsView()->Edit10(), Qt::Key_F1);
        // OpenHelpUrl is left as it is here, so the form makes its own help window as a child. A
        // scroll position above 0 shows that the guide was moved to the topic and not just loaded.
        auto* help = form->findChild<THelpWindow*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->Browser->source().toLocalFile(), QString::fromStdString(form->HelpFile()));
        QVERIFY(help->Browser->verticalScrollBar()->value() > 0);
        // Contents: the same window, at the top.
        test::MenuAction(*form, "Verysoon1")->trigger();
        // Opening help again must reuse the window. A second one would leave the first on its old
        // topic and make this count 2.
        QCOMPARE(form->findChildren<THelpWindow*>().size(), 1);
        QCOMPARE(help->Browser->verticalScrollBar()->value(), 0);
        QVERIFY(desktop.Messages.empty());
    }

    void theGuideHasAnAnchorForEveryHelpTopic() {
        Returning();
        auto form = Started();
        const std::string guide = test::ReadFile(form->HelpFile());
        // Includes the topics used by the rows of helpTopicsOfThePages_data(). A new topic given
        // to a control needs its number here and an anchor in the guide, or F1 would open the
        // guide without finding the place.
        for (int topic : {2, 7, 28, 27, 20, 12, 13, 32, 33, 21, 22, 65}) {
            const std::string anchor = "id=\"" + std::to_string(topic) + "\"";
            QVERIFY2(guide.find(anchor) != std::string::npos, anchor.c_str());
        }
    }

    void aboutGivesTheVersionAndTheLicence() {
        Returning();
        auto form = Started();
        QString title, text;
        // Takes the place of the message window, which would otherwise wait for the user and stop
        // the test.
        form->ShowAbout = [&](const QString& t, const QString& x) {
            title = t;
            text = x;
        };
        test::MenuAction(*form, "About1")->trigger();
        QCOMPARE(title, QStringLiteral("About Veldrin"));
        QVERIFY(text.startsWith(QStringLiteral("Veldrin ") + QString::fromStdString(ProgramVersion())));
        QVERIFY(text.contains(QStringLiteral("MIT")));
    }

    void helpTopicsOfThePages_data() {
        // The controls are given by name, since no form exists yet when the rows are made.
        // helpTopicsOfThePages() turns each name into a widget once the form is there.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("topic");
        QTest::newRow("Add") << 0 << "add" << "2";
        QTest::newRow("Modify") << 0 << "modify" << "7";
        QTest::newRow("Delete") << 0 << "delete" << "28";
        QTest::newRow("Move") << 0 << "move" << "27";
        QTest::newRow("Today") << 0 << "today" << "20";
        QTest::newRow("category list") << 1 << "list" << "12";
        QTest::newRow("time entry field") << 2 << "comment" << "13";
        QTest::newRow("Initial view mode") << 4 << "radio" << "22";
        QTest::newRow("User name") << 4 << "edit10" << "21";
    }
    void helpTopicsOfThePages() {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(QString, topic);
        Returning();
        auto form = Started();
        std::vector<QUrl> opened;
        form->OpenHelpUrl = [&](const QUrl& url) { opened.push_back(url); };
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->PageControl1()->setCurrentIndex(page);
        // A name not listed here falls through to Edit10, so a new row needs a branch of its own.
        // The casts give the different widget classes a common type, which the conditional
        // operator needs.
        QWidget* target = control == "add"      ? form->ProjectsView()->AddProject()
                          : control == "modify" ? form->ProjectsView()->ModifyProject()
                          : control == "delete" ? form->ProjectsView()->DeleteProject()
                          : control == "move"   ? form->ProjectsView()->MoveProject()
                          : control == "today"  ? form->ProjectsView()->TodayJump()
                          : control == "list"   ? static_cast<QWidget*>(form->CategoriesView()->ListView1())
                          : control == "comment" ? static_cast<QWidget*>(form->TimePage()->Comment)
                          : control == "radio"  ? static_cast<QWidget*>(form->OptionsView()->RadioItem(3))
                                                : static_cast<QWidget*>(form->OptionsView()->Edit10());
        // The page has to be current before this, as a control on a hidden page cannot take the
        // focus. F1 is sent only once the focus has arrived, so the topic asked for is that of the
        // focused control.
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0].fragment(), topic);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included after the definition.
VELDRIN_GUI_TEST_MAIN(HovedFormTest)
#include "HovedFormTest.moc"
