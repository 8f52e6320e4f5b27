#include <QAction>
#include <QStatusBar>
#include <QObject>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "plan/ChangeWatch.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "categories/CategoriesPage.h"
#include "categories/ColorProperties.h"
#include "shell/HovedForm.h"
#include "timemgmt/TimeLists.h"
#include "timemgmt/TimeManagementPage.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/FakeDesktop.h"
#include "support/ReturningUser.h"
#include "support/GuiTestSupport.h"
#include "support/WindowParts.h"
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
        return test::StartReturningUser(desktop, settings, plan, autoSave);
    }
    // Another user's copy writes the plan file.
    void TheyShow(const std::string& bytes) { QVERIFY(WriteFileAtomically(plan, bytes).Ok); }
    static std::string FirstName(TForm1& form) { return form.State().ThePlan->Projects[0].Name; }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        desktop = test::FakeDesktop();
        plan = test::OnlyThePlan(*dir, kMine);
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
        test::MenuAction(*form, "Save1")->trigger();
        for (const char* name : {"Projects.txt", "TimePrjs.txt", "TimeTypes.txt", "catagor.txt"})
            QVERIFY2(FileExists(dir->File(name)), name);
        // The status bar names every file the save wrote, not only the last.
        const QString said = form->statusBar()->currentMessage();
        QVERIFY2(said.startsWith(QStringLiteral("Saved ")), qPrintable(said));
        for (const char* name : {"Projects.txt", "TimePrjs.txt", "TimeTypes.txt", "catagor.txt"})
            QVERIFY2(said.contains(QString::fromLatin1(name)), qPrintable(said));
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
        test::MenuAction(*form, "Reload1")->trigger();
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

    // Another user's save met by this copy's save is merged in: no question where the two
    // combine, the dialog's answers where they do not, and Cancel keeps the edit unsaved.
    void saveMergesAnotherUsersSave() {
        auto form = Started(true);
        QVERIFY(form);
        int asked = 0;
        form->ResolveConflicts = [&](const std::string&, const std::vector<MergeConflict>&) {
            ++asked;
            return std::optional<std::vector<MergeChoice>>{};
        };
        Plan& mine = *form->State().ThePlan;
        mine.Projects[mine.NrProjects++].Name = "Mine, added";
        TheyShow(kTheirs);  // they renamed "Mine" to "Theirs"
        form->SaveProjects(false);
        QCOMPARE(asked, 0);
        QVERIFY(desktop.Questions.empty());
        QVERIFY(desktop.Messages.empty());
        const std::string written = test::ReadFile(plan);
        QVERIFY(written.find("Theirs") != std::string::npos);
        QVERIFY(written.find("Mine, added") != std::string::npos);
        QCOMPARE(FirstName(*form), std::string("Theirs"));
        QCOMPARE(form->statusBar()->currentMessage(),
                 QStringLiteral("Merged 1 change by another user into your plan"));
        QCOMPARE(form->State().Shared.Plan.Stamp, StampOf(plan));
        QVERIFY(!form->State().Shared.Plan.Unsaved);
        form->SaveProjects(false);
        QCOMPARE(asked, 0);
        QCOMPARE(test::ReadFile(plan), written);
    }

    void saveAsksAboutWhatBothChanged() {
        auto form = Started(true);
        QVERIFY(form);
        std::vector<std::vector<MergeConflict>> asked;
        std::optional<std::vector<MergeChoice>> answer;  // Cancel first
        form->ResolveConflicts = [&](const std::string& path, const std::vector<MergeConflict>& conflicts) {
            [&] { QCOMPARE(path, plan); }();
            asked.push_back(conflicts);
            return answer;
        };
        form->State().ThePlan->Projects[0].Name = "Mine, edited";
        TheyShow(kTheirs);
        form->SaveProjects(false);
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].size(), size_t(1));
        QCOMPARE(asked[0][0].Mine, std::string("Mine, edited"));
        QCOMPARE(asked[0][0].Theirs, std::string("Theirs"));
        // Cancel: their file stays, my edit stays, unsaved, and no reflexive question wrote anything.
        QCOMPARE(test::ReadFile(plan), kTheirs);
        QCOMPARE(FirstName(*form), std::string("Mine, edited"));
        QVERIFY(form->State().Shared.Plan.Unsaved);
        QVERIFY(desktop.Questions.empty());

        // The next save asks again, and writes what was chosen.
        answer = std::vector<MergeChoice>{MergeChoice::Mine};
        form->SaveProjects(false);
        QCOMPARE(asked.size(), size_t(2));
        QVERIFY(test::ReadFile(plan).find("Mine, edited") != std::string::npos);
        QVERIFY(!form->State().Shared.Plan.Unsaved);
        QCOMPARE(form->State().Shared.Plan.Stamp, StampOf(plan));
    }

    // With Auto save off, the change watch merges another user's save into what this user
    // sees and keeps the edits unsaved: their file becomes the base, and nothing is written
    // until File > Save. Where the two do not combine it asks, once per version of theirs.
    void changeWatchMergesIntoUnsavedEditsWithoutSaving() {
        auto form = Started(false);
        QVERIFY(form);
        int asked = 0;
        form->ResolveConflicts = [&](const std::string&, const std::vector<MergeConflict>&) {
            ++asked;
            return std::optional<std::vector<MergeChoice>>{};
        };
        Plan& mine = *form->State().ThePlan;
        mine.Projects[mine.NrProjects++].Name = "Mine, added";
        form->SaveProjects(false);  // Auto save off: nothing written
        QCOMPARE(test::ReadFile(plan), kMine);
        TheyShow(kTheirs);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(asked, 0);
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(test::ReadFile(plan), kTheirs);
        QCOMPARE(FirstName(*form), std::string("Theirs"));
        QCOMPARE(form->State().ThePlan->Projects[1].Name, std::string("Mine, added"));
        QVERIFY(form->State().Shared.Plan.Unsaved);
        QCOMPARE(form->State().Shared.Plan.Stamp, StampOf(plan));
        QCOMPARE(form->State().PlanBase, kTheirs);
        QCOMPARE(form->statusBar()->currentMessage(),
                 QStringLiteral("Merged 1 change by another user into your plan"));
        // The next look has nothing new to take; File > Save writes both, unasked.
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(test::ReadFile(plan), kTheirs);
        test::MenuAction(*form, "Save1")->trigger();
        QCOMPARE(asked, 0);
        QVERIFY(test::ReadFile(plan).find("Mine, added") != std::string::npos);
        QVERIFY(test::ReadFile(plan).find("Theirs") != std::string::npos);
        QVERIFY(!form->State().Shared.Plan.Unsaved);

        // Both rename the same project: the watch asks; Cancel keeps mine unsaved, the
        // next looks leave it be, and File > Save asks again.
        form->State().ThePlan->Projects[0].Name = "Mine again";
        form->SaveProjects(false);
        const std::string theirs = "[Projects]\r\n1\r\n\r\n[Name]\r\nTheirs again\r\n[NrProcesses]\r\n0\r\n";
        TheyShow(theirs);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(asked, 1);
        QCOMPARE(FirstName(*form), std::string("Mine again"));
        QCOMPARE(test::ReadFile(plan), theirs);
        QVERIFY(form->State().Shared.Plan.Unsaved);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(asked, 1);
        test::MenuAction(*form, "Save1")->trigger();
        QCOMPARE(asked, 2);
        QVERIFY(desktop.Questions.empty());
    }

    // With Auto save on, an edit left unsaved (its save failed) is merged with their save
    // and written at once, as every edit is.
    void changeWatchWithAutoSaveOnSavesTheMerge() {
        auto form = Started(true);
        QVERIFY(form);
        form->State().Shared.Plan.Faults.FailWriteWithErrno = ENOSPC;
        Plan& mine = *form->State().ThePlan;
        mine.Projects[mine.NrProjects++].Name = "Mine, added";
        form->SaveProjects(false);
        form->State().Shared.Plan.Faults = {};
        QVERIFY(form->State().Shared.Plan.Unsaved);
        desktop.Messages.clear();
        TheyShow(kTheirs);
        form->Sync()->CheckForChangesTimerTimer();
        QVERIFY(test::ReadFile(plan).find("Mine, added") != std::string::npos);
        QVERIFY(test::ReadFile(plan).find("Theirs") != std::string::npos);
        QVERIFY(!form->State().Shared.Plan.Unsaved);
    }

    void unsavedCategoryEditsAreMergedWithAnotherUsersSave() {
        auto form = Started(false);
        QVERIFY(form);
        test::MenuAction(*form, "Save1")->trigger();  // all four files in place, stamps remembered
        std::vector<std::vector<MergeConflict>> asked;
        form->ResolveConflicts = [&](const std::string&, const std::vector<MergeConflict>& conflicts) {
            asked.push_back(conflicts);
            return std::optional<std::vector<MergeChoice>>(std::vector<MergeChoice>(conflicts.size(), MergeChoice::Theirs));
        };
        const std::string catagor = SharedFilePath(form->State().DataDir, "catagor.txt");
        form->State().Catagories[3].Name = "Mine";
        form->CategoriesView()->Editor()->SaveCatagories(false);  // Auto save off
        QVERIFY(test::ReadFile(catagor).find("Mine") == std::string::npos);

        // Another user renames another entry: the watch merges both into memory, unasked,
        // and writes nothing.
        CategoryTable theirs;
        theirs[7].Name = "Theirs";
        QVERIFY(WriteFileAtomically(catagor, FormatCategoryFile(theirs)).Ok);
        form->Sync()->CheckForChangesTimerTimer();
        QVERIFY(desktop.Questions.empty());
        QVERIFY(asked.empty());
        QCOMPARE(form->State().Catagories[3].Name, std::string("Mine"));
        QCOMPARE(form->State().Catagories[7].Name, std::string("Theirs"));
        QVERIFY(form->State().Shared.Catagories.Unsaved);
        QCOMPARE(test::ReadFile(catagor), FormatCategoryFile(theirs));
        QCOMPARE(form->State().CategoryBase, theirs);
        QCOMPARE(form->statusBar()->currentMessage(),
                 QStringLiteral("Merged 1 change by another user into the catagories"));

        // Both change one entry: asked, and the answer (theirs) is what memory holds.
        form->State().Catagories[7].Name = "Mine too";
        form->CategoriesView()->Editor()->SaveCatagories(false);
        theirs[7].Name = "Theirs again";
        QVERIFY(WriteFileAtomically(catagor, FormatCategoryFile(theirs)).Ok);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].size(), size_t(1));
        QCOMPARE(form->State().Catagories[7].Name, std::string("Theirs again"));
        QCOMPARE(test::ReadFile(catagor), FormatCategoryFile(theirs));
        // File > Save writes what was merged, my entry included.
        test::MenuAction(*form, "Save1")->trigger();
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(test::ReadFile(catagor), FormatCategoryFile(form->State().Catagories));
        QVERIFY(test::ReadFile(catagor).find("Mine") != std::string::npos);
        QVERIFY(!form->State().Shared.Catagories.Unsaved);
    }

    // The time lists likewise: unsaved time projects and time categories take in another
    // user's saves of both files at the change watch, and both files keep both users' names.
    void unsavedTimeListEditsAreMergedWithAnotherUsersSave() {
        auto form = Started(false);
        QVERIFY(form);
        test::MenuAction(*form, "Save1")->trigger();
        const std::string projects = SharedFilePath(form->State().DataDir, "TimePrjs.txt");
        const std::string types = SharedFilePath(form->State().DataDir, "TimeTypes.txt");
        TimeLists& lists = form->State().TimeManagement;
        lists.Projects.Append("Mine", "Client", "1");
        lists.Catagories.push_back("Meetings");
        form->TimePage()->SaveTimeProjects(false);
        form->TimePage()->SaveCatagories(false);
        QVERIFY(form->State().Shared.TimeProjects.Unsaved);

        TimeProjectList theirs;
        theirs.Append("Theirs", "Other", "2");
        QVERIFY(WriteFileAtomically(types, FormatTimeCategories({"Support"})).Ok);
        QVERIFY(WriteFileAtomically(projects, FormatTimeProjects(theirs)).Ok);
        form->Sync()->CheckForChangesTimerTimer();
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(lists.Projects.Names, (std::vector<std::string>{"Mine", "Theirs"}));
        QCOMPARE(lists.Catagories, (std::vector<std::string>{"Meetings", "Support"}));
        // Nothing written: their files are as they saved them, my additions still unsaved.
        QCOMPARE(test::ReadFile(projects), FormatTimeProjects(theirs));
        QCOMPARE(test::ReadFile(types), FormatTimeCategories({"Support"}));
        QVERIFY(form->State().Shared.TimeProjects.Unsaved);
        QVERIFY(form->State().Shared.TimeCategories.Unsaved);
        QCOMPARE(form->statusBar()->currentMessage(),
                 QStringLiteral("Merged 2 changes by another user into the time lists"));
        test::MenuAction(*form, "Save1")->trigger();
        QVERIFY(test::ReadFile(projects).find("Mine") != std::string::npos);
        QVERIFY(test::ReadFile(projects).find("Theirs") != std::string::npos);
        QVERIFY(test::ReadFile(types).find("Meetings") != std::string::npos);
        QVERIFY(test::ReadFile(types).find("Support") != std::string::npos);
        QVERIFY(!form->State().Shared.TimeProjects.Unsaved);
        QVERIFY(!form->State().Shared.TimeCategories.Unsaved);
    }
};

VELDRIN_GUI_TEST_MAIN(HovedFormSharingTest)
#include "HovedFormSharingTest.moc"
