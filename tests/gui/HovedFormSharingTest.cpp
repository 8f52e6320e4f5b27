#include <QAction>
#include <QObject>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "plan/AtomicFile.h"
#include "plan/ChangeWatch.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "categories/CategoriesPage.h"
#include "categories/ColorProperties.h"
#include "shell/HovedForm.h"
#include "support/MemorySettingsStore.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

const std::string kMine = "[Projects]\r\n1\r\n\r\n[Name]\r\nMine\r\n[NrProcesses]\r\n0\r\n";
const std::string kTheirs = "[Projects]\r\n1\r\n\r\n[Name]\r\nTheirs\r\n[NrProcesses]\r\n0\r\n";

}  // namespace

// The main window shares its data directory with other users.
class HovedFormSharingTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    std::string plan;

    std::unique_ptr<TForm1> Started(bool autoSave) {
        settings.Values = {{"Version info", "Version 1.0"}, {"Autosave", autoSave ? "Yes" : "No"},
                           {"User name", "Ann"},           {"Project File", plan},
                           {"View mode", "Two weeks"},     {"WindowW", "700"},
                           {"WindowH", "500"}};
        auto form = std::make_unique<TForm1>(TForm1Services{&desktop, &desktop, &desktop, &settings});
        form->State().Regional = RegionalSettings::EnUs();
        form->EndProgram = [](int) { QFAIL("the program ended at once"); };
        if (!form->FormCreate()) return nullptr;
        return form;
    }
    // Another user's copy writes the plan file.
    void TheyShow(const std::string& bytes) { QVERIFY(WriteFileAtomically(plan, bytes).Ok); }
    static std::string FirstName(TForm1& form) { return form.State().ThePlan->Projects[0].Name; }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir->File("data")));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir->File("config")));
    }
    void init() {
        desktop = test::FakeDesktop();
        plan = dir->File("Projects.txt");
        for (const char* name : {"Projects.txt", "TimePrjs.txt", "TimeTypes.txt", "catagor.txt"})
            std::filesystem::remove(dir->File(name));
        test::WriteFile(plan, kMine);
    }

    void changeWatchStartsWithTheProgram() {
        auto form = Started(true);
        QVERIFY(form);
        QVERIFY(form->Sync()->CheckForChangesTimer()->isActive());
        QCOMPARE(form->Sync()->CheckForChangesTimer()->interval(), 10000);
    }

    void fileSaveWritesAllFourSharedFilesWithAutoSaveOff() {
        auto form = Started(false);
        QVERIFY(form);
        std::filesystem::remove(plan);
        form->Save1()->trigger();
        for (const char* name : {"Projects.txt", "TimePrjs.txt", "TimeTypes.txt", "catagor.txt"})
            QVERIFY2(FileExists(dir->File(name)), name);
        QCOMPARE(form->State().Shared.Plan.Stamp, StampOf(plan));
    }

    void statusBarSaysWhatASaveOrReloadCameTo() {
        auto form = Started(true);
        QVERIFY(form);
        const QRegularExpression at(QStringLiteral(" at ([01][0-9]|2[0-3]):[0-5][0-9]$"));
        auto said = [&] { return form->statusBar()->currentMessage(); };
        form->SaveProjects(false);
        QVERIFY2(said().startsWith(QStringLiteral("Saved Projects.txt at ")), qPrintable(said()));
        QVERIFY(at.match(said()).hasMatch());
        form->Reload1()->trigger();
        QVERIFY2(said().startsWith(QStringLiteral("Reloaded the shared files at ")), qPrintable(said()));
        // A save that cannot be written says so, beside the message box that gives the reason.
        const std::string blocked = dir->File("blocked.txt");
        std::filesystem::create_directory(blocked);
        form->SetProjectFile(blocked);
        form->SaveProjects(true);
        std::filesystem::remove(blocked);
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY2(said().startsWith(QStringLiteral("Could not save blocked.txt at ")), qPrintable(said()));
        // With Auto save off a change stays in memory, and the status bar claims no save.
        form->SetProjectFile(plan);
        form->statusBar()->clearMessage();
        form->State().AutoSave = false;
        form->SaveProjects(false);
        QVERIFY(said().isEmpty());
    }

    void tickPicksUpAnotherUsersSaveSilently() {
        auto form = Started(true);
        QVERIFY(form);
        QCOMPARE(FirstName(*form), std::string("Mine"));
        TheyShow(kTheirs);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(FirstName(*form), std::string("Theirs"));
        QVERIFY(desktop.Questions.empty());
        QVERIFY(desktop.Messages.empty());
    }

    void saveAsksBeforeWritingOverAnotherUsersSave_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("yes: mine over theirs") << true;
        QTest::newRow("no: keep theirs") << false;
    }
    void saveAsksBeforeWritingOverAnotherUsersSave() {
        QFETCH(bool, overwrite);
        auto form = Started(true);
        QVERIFY(form);
        form->State().ThePlan->Projects[0].Name = "Mine, edited";
        TheyShow(kTheirs);
        desktop.YesNoAnswers = {overwrite};
        form->SaveProjects(false);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(desktop.Questions[0].Text, OverwriteQuestion(plan));
        if (overwrite) {
            QVERIFY(test::ReadFile(plan).find("Mine, edited") != std::string::npos);
            QVERIFY(desktop.Messages.empty());
        } else {
            QCOMPARE(test::ReadFile(plan), kTheirs);
            QCOMPARE(FirstName(*form), std::string("Theirs"));
            QCOMPARE(desktop.Messages.size(), size_t(1));
            QCOMPARE(desktop.Messages[0].Text, NotSavedMessage(plan));
        }
        QCOMPARE(form->State().Shared.Plan.Stamp, StampOf(plan));
        // Either way the next save finds no one else's save in between.
        desktop.Questions.clear();
        form->SaveProjects(false);
        QVERIFY(desktop.Questions.empty());
    }

    void unsavedEditsAreNotDroppedUnasked() {
        auto form = Started(false);
        QVERIFY(form);
        form->State().ThePlan->Projects[0].Name = "Mine, edited";
        form->SaveProjects(false);  // Auto save off: nothing written
        QCOMPARE(test::ReadFile(plan), kMine);
        TheyShow(kTheirs);
        desktop.YesNoAnswers = {false};
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(desktop.Questions[0].Text, ReplaceUnsavedQuestion(plan));
        QCOMPARE(FirstName(*form), std::string("Mine, edited"));
        // Kept: File > Save now asks before it writes over theirs.
        desktop.YesNoAnswers = {true};
        form->Save1()->trigger();
        QCOMPARE(desktop.Questions.size(), size_t(2));
        QCOMPARE(desktop.Questions[1].Text, OverwriteQuestion(plan));
        QVERIFY(test::ReadFile(plan).find("Mine, edited") != std::string::npos);
    }

    void unsavedCatagoryEditsAreNotDroppedUnasked() {
        auto form = Started(false);
        QVERIFY(form);
        form->Save1()->trigger();  // all four files in place, stamps remembered
        const std::string catagor = SharedFilePath(form->State().DataDir, "catagor.txt");
        form->State().Catagories[3].Name = "Mine";
        form->CatagoriesView()->Editor()->SaveCatagories(false);  // Auto save off
        QVERIFY(test::ReadFile(catagor).find("Mine") == std::string::npos);

        // Another user saves the file as it was on disk: a new stamp, the old names.
        QVERIFY(WriteFileAtomically(catagor, test::ReadFile(catagor)).Ok);
        desktop.YesNoAnswers = {true};
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(desktop.Questions[0].Text, ReplaceUnsavedQuestion(catagor));
        QVERIFY(form->State().Catagories[3].Name != "Mine");  // theirs loaded, as asked
        QVERIFY(!form->State().Shared.Catagories.Unsaved);
    }
};

VELDRIN_GUI_TEST_MAIN(HovedFormSharingTest)
#include "HovedFormSharingTest.moc"
