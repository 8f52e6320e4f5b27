/*
 * Runs File > History against a plan file in a scratch folder, from the main window's menu down to
 * the files on disk. Before a test, init clears the old versions and writes a plan with one
 * project; Started then opens the main window on it, and AddProject saves, which turns the
 * replaced contents into a version. The tests hook RunHistory to inspect and click the form while
 * the menu action is running, and afterwards compare the plan, the files and the messages.
 */
#include <QAction>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>

#include "plan/ProjectFile.h"
#include "plan/SaveHistory.h"
#include "shell/HistoryForm.h"
#include "shell/HovedForm.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/WindowParts.h"
#include "support/MemorySettingsStore.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// The full text of a plan file with these projects, made by the program's own formatter so that
// files can be compared whole. NrProjects is both the count and the next free index.
std::string PlanOf(std::initializer_list<const char*> projects) {
    Plan plan;
    for (const char* name : projects) plan.Projects[plan.NrProjects++].Name = name;
    DateText dates(RegionalSettings::EnUs(), 2026);
    return FormatProjectFile(plan, dates);
}

}  // namespace

// File > History...: the versions saves replaced, and restoring one.
class HistoryFormTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    // The form is given the desktop and these settings, and both belong to the test object, so
    // they outlive the form a test holds in a local.
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    // Set by init before a test starts; Started passes it on as the project file.
    std::string planFile;

    // Opens the main window with a full set of settings. Entries in more are applied last, so they
    // override the defaults or add to them.
    std::unique_ptr<TForm1> Started(std::map<std::string, std::string> more = {}) {
        settings.Values = {{"Version info", "Version 1.0"}, {"Autosave", "Yes"},
                           {"User name", "Ann Tester"},    {"Project File", planFile},
                           {"View mode", "Two weeks"},     {"WindowW", "700"},
                           {"WindowH", "500"}};
        for (auto& [key, value] : more) settings.Values[key] = value;
        return test::StartMainWindow(desktop, settings);
    }
    // Changes the plan in memory and saves it, so the file's former contents become a version:
    // after "Beta" and "Gamma" there are two, Alpha alone and Alpha with Beta.
    static void AddProject(TForm1& form, const char* name) {
        Plan& plan = *form.State().ThePlan;
        plan.Projects[plan.NrProjects++].Name = name;
        form.SaveProjects(false);
    }

private slots:
    // Runs once, before the first main window is made, so that the user's own folders stay out of
    // the tests.
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        // Also drops the messages of the previous test, which would upset the counts.
        desktop = test::FakeDesktop();
        std::filesystem::remove_all(HistoryFolder(dir->Path()));
        planFile = test::OnlyThePlan(*dir, PlanOf({"Alpha"}));
    }

    void listsTheVersionsAndRestoresOne() {
        auto form = Started();
        QVERIFY(form);
        AddProject(*form, "Beta");
        AddProject(*form, "Gamma");
        QCOMPARE(HistoryOf(planFile).size(), size_t(2));

        bool shown = false;
        form->RunHistory = [&](THistoryForm& history) {
            shown = true;
            QCOMPARE(history.List()->topLevelItemCount(), 2);
            // Newest first: the version with Alpha and Beta, replaced when Gamma came.
            QTreeWidgetItem* newest = history.List()->topLevelItem(0);
            // The columns checked here are who saved and on which machine, the account that owns
            // the file, and what changed.
            QCOMPARE(newest->text(1), QStringLiteral("Ann Tester on ") + QString::fromStdString(ThisMachine()));
            QCOMPARE(newest->text(2), QString::fromStdString(HistoryOf(planFile)[0].Owner));
            // The change is counted against what replaced the version, not against the plan as it
            // is now: Alpha alone also shows +1 further down, though two projects have come since.
            QCOMPARE(newest->text(3), QStringLiteral("projects +1"));
            QVERIFY(!newest->text(0).isEmpty());
            QVERIFY(history.RestoreButton()->isEnabled());
            // A version is read only once it is chosen.
            QTreeWidgetItem* oldest = history.List()->topLevelItem(1);
            QVERIFY(oldest->text(3).isEmpty());
            // The oldest: Alpha alone.
            history.List()->setCurrentItem(oldest);
            QCOMPARE(oldest->text(3), QStringLiteral("projects +1"));
            // The restore takes place inside the hook, so the plan is already changed when the
            // menu action returns.
            history.RestoreButton()->click();
        };
        test::MenuAction(*form, "History1")->trigger();
        QVERIFY(shown);
        QCOMPARE(form->State().ThePlan->NrProjects, 1);
        QCOMPARE(test::ReadFile(planFile), PlanOf({"Alpha"}));
        // The restore was a save: what it replaced is kept in turn, and it can be undone.
        QCOMPARE(HistoryOf(planFile).size(), size_t(3));
        // Index 0 is the newest version, here the three projects that the restore replaced.
        QCOMPARE(test::ReadFile(HistoryOf(planFile)[0].Path), PlanOf({"Alpha", "Beta", "Gamma"}));
        QVERIFY(test::ShownText(test::MenuAction(*form, "Undo1")->text()).startsWith(QStringLiteral("Undo restore the version of ")));
        // Undo goes through to the file as well, not just to the plan in memory.
        test::MenuAction(*form, "Undo1")->trigger();
        QCOMPARE(test::ReadFile(planFile), PlanOf({"Alpha", "Beta", "Gamma"}));
        QVERIFY(desktop.Messages.empty());
    }

    void aVersionThatIsNoPlanIsReportedAndChangesNothing() {
        auto form = Started();
        QVERIFY(form);
        AddProject(*form, "Beta");
        // Taken before the file is overwritten, because the path and the size recorded here are
        // needed to write the substitute.
        const std::vector<HistoryVersion> versions = HistoryOf(planFile);
        QCOMPARE(versions.size(), size_t(1));
        // As long as what was kept, so that it is still listed, but not what was kept.
        test::WriteFile(versions[0].Path, std::string(static_cast<size_t>(versions[0].Size), '?'));
        form->RunHistory = [&](THistoryForm& history) {
            QCOMPARE(history.List()->topLevelItem(0)->text(3), QStringLiteral("(not a readable plan)"));
            // The button is clicked on the unreadable version on purpose: the form must report the
            // file by its path and leave both the plan and the plan file as they were.
            history.RestoreButton()->click();
        };
        test::MenuAction(*form, "History1")->trigger();
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QVERIFY(desktop.Messages[0].Text.find(versions[0].Path) != std::string::npos);
        QCOMPARE(form->State().ThePlan->NrProjects, 2);
        QCOMPARE(test::ReadFile(planFile), PlanOf({"Alpha", "Beta"}));
    }

    // A teammate plants a version dated next year whose record claims another's name with
    // a right-to-left override: it is listed last, not chosen, its claim shown with the
    // override written out, beside the account that owns the file.
    void aPlantedVersionFromTheFutureIsListedLastAndShownPlain() {
        auto form = Started();
        QVERIFY(form);
        AddProject(*form, "Beta");
        const std::vector<HistoryVersion> versions = HistoryOf(planFile);
        QCOMPARE(versions.size(), size_t(1));
        const std::string folder = HistoryFolder(dir->Path());
        // The time in the name is in seconds, 400 days of 86400 seconds ahead of now, so it lies
        // in the future whenever the test runs.
        const std::string name = "Projects.txt~" + std::to_string(std::time(nullptr) + 400 * 86400) + ".000000000~7";
        const std::string planted = PlanOf({"Evil"});
        test::WriteFile(folder + "/" + name, planted);
        std::string index = test::ReadFile(HistoryIndexPath(planFile));
        // The index line gives the file's true length, since a version whose size doesn't match
        // isn't listed. The bytes E2 80 AE are U+202E in UTF-8, which the form has to spell out as
        // <U+202E>.
        index += name + "\t" + std::to_string(planted.size()) +
                 "\t0000000000000000\t9\t99\t<b>Boss</b>\xE2\x80\xAE\tws\r\n";
        test::WriteFile(HistoryIndexPath(planFile), index);
        form->RunHistory = [&](THistoryForm& history) {
            QCOMPARE(history.List()->topLevelItemCount(), 2);
            // The version from the ordinary save comes first and is the one selected, although the
            // other bears the later time.
            QCOMPARE(history.List()->currentItem(), history.List()->topLevelItem(0));
            QTreeWidgetItem* last = history.List()->topLevelItem(1);
            QVERIFY(last->text(0).endsWith(QStringLiteral("(dated in the future)")));
            QCOMPARE(last->text(1), QStringLiteral("<b>Boss</b><U+202E> on ws"));
            // The owner comes from the file itself and not from the index line. The test wrote
            // both files under one account, so both rows must show the same owner.
            QCOMPARE(last->text(2), QString::fromStdString(versions[0].Owner));
            QCOMPARE(history.List()->topLevelItem(0)->text(1),
                     QStringLiteral("Ann Tester on ") + QString::fromStdString(ThisMachine()));
        };
        test::MenuAction(*form, "History1")->trigger();
    }

    // The "History size" setting bounds what this copy's saves keep, and is saved again.
    void theHistorySizeSettingBoundsThisCopysSaves() {
        auto form = Started({{"History size", "1"}});
        QVERIFY(form);
        // The setting is in megabytes: "1" gives 1 << 20, or 1,048,576 bytes.
        QCOMPARE(CurrentHistoryLimits().MostBytes, std::uint64_t{1} << 20);
        // Saves of a plan of some 300 KB: no more than 1 MB of them stays.
        Plan& plan = *form->State().ThePlan;
        // With a name of 300,000 letters, three versions of this plan fit within the limit (about
        // 900,000 bytes) and a fourth would not.
        plan.Projects[0].Name = std::string(300000, 'a');
        for (int i = 0; i < 8; ++i) {
            plan.Projects[1].Name = "save " + std::to_string(i);
            form->SaveProjects(true);
        }
        std::int64_t kept = 0;
        for (const HistoryVersion& v : HistoryOf(planFile)) kept += v.Size;
        QVERIFY(kept > 0);
        QVERIFY(kept <= std::int64_t{1} << 20);
        // Removed first, so that the value found after SaveConfig must have been written by it and
        // isn't the one the test put in.
        settings.Values.erase("History size");
        form->SaveConfig();
        QCOMPARE(settings.Values["History size"], std::string("1"));
        // The limits are shared by the whole process, not held by the form, so they are set back
        // to the defaults for the tests that follow.
        SetHistoryLimits({});
    }

    // Nothing has been saved since init cleared the history, so the list is empty and Restore has
    // no version to act on.
    void withoutVersionsThereIsNothingToRestore() {
        auto form = Started();
        QVERIFY(form);
        form->RunHistory = [&](THistoryForm& history) {
            QCOMPARE(history.List()->topLevelItemCount(), 0);
            QVERIFY(!history.RestoreButton()->isEnabled());
        };
        test::MenuAction(*form, "History1")->trigger();
    }
};

VELDRIN_GUI_TEST_MAIN(HistoryFormTest)
#include "HistoryFormTest.moc"
