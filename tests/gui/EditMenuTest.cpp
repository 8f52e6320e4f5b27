/*
 * Exercises Edit > Undo and Redo through a real main window and checks both the plan in memory and
 * the files on disk. init writes a fresh plan file and Started opens the window on it. A test then
 * changes State() directly and calls a save, after which the undo step and its menu text are
 * expected. Menu actions or key presses apply the step, and the autosave choice decides whether
 * the file follows. Another user is played by writing the plan file behind the window's back and
 * triggering Reload1.
 */
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <memory>

#include "categories/CategoriesPage.h"
#include "categories/ColorProperties.h"
#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/LastSave.h"
#include "plan/ProjectFile.h"
#include "plan/UndoStack.h"
#include "shell/HovedForm.h"
#include "shell/OptionsPage.h"
#include "support/FakeDesktop.h"
#include "support/ReturningUser.h"
#include "support/GuiTestSupport.h"
#include "support/WindowParts.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// One project, one process, two events, written as any copy writes a plan.
std::string PlanBytes(const std::string& process = "Design") {
    Plan plan;
    plan.NrProjects = 1;
    plan.Projects[0].Name = "R&D";
    plan.Projects[0].NrProcesses = 1;
    Process& p = plan.Projects[0].Processes[0];
    p.Name = process;
    p.NrEvents = 2;
    // Layout covers days 46000 to 46002 and Review 46010 to 46011. The reload test depends on this
    // when it puts another event on 46001.
    p.Events[0] = Event{"Layout", 0, 46000, 46002};
    p.Events[1] = Event{"Review", 1, 46010, 46011};
    DateText dates(RegionalSettings::EnUs(), 2026);
    return FormatProjectFile(plan, dates);
}

// Looks up the first process of the first project at each call, whatever its name, so a test sees
// the present plan after an undo, a redo or a load.
Process& Design(TForm1& form) { return form.State().ThePlan->Projects[0].Processes[0]; }

}  // namespace

// Edit > Undo and Redo in the main window, and what they do to the shared files.
class EditMenuTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    std::string planFile;

    // Returns an owning pointer that may be null, so each test checks it before use. The window
    // refers to the desktop and settings members, which outlive it.
    std::unique_ptr<TForm1> Started(bool autoSave) {
        return test::StartReturningUser(desktop, settings, planFile, autoSave);
    }
    // What the event dialog does on "Delete": the rule, then the plan's save.
    static void DeleteLayout(TForm1& form) {
        Process& p = Design(form);
        // Closes the gap by moving later events down. With two events, Review moves from slot 1 to
        // slot 0 and the count drops to 1; the old slot 1 is then outside the used range.
        for (int i = 0; i + 1 < p.NrEvents; ++i) p.Events[i] = p.Events[i + 1];
        --p.NrEvents;
        form.SaveProjects(false);
    }
    static void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods) {
        // Sends the key to the focused widget, as a real key press would go, and to the window
        // only when nothing has the focus. The shortcut must therefore work from wherever the
        // focus is.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key, mods);
    }
    // Reads the disk anew at each call, so it tells what was saved and not what is in memory. It
    // works because the fresh plan has the word only in that one event.
    bool FileHasLayout() const { return test::ReadFile(planFile).find("Layout") != std::string::npos; }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        desktop = test::FakeDesktop();
        // Rewritten before each test, since the tests change this file and would otherwise see
        // each other's edits.
        planFile = test::OnlyThePlan(*dir, PlanBytes());
    }

    void editMenuSitsAfterFileAndNamesTheStep() {
        auto form = Started(true);
        QVERIFY(form);
        const QList<QAction*> menus = form->menuBar()->actions();
        QVERIFY(menus.size() >= 2);
        QCOMPARE(menus[1]->text(), QStringLiteral("&Edit"));
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Undo1")->text()), QStringLiteral("Undo"));
        QVERIFY(!test::MenuAction(*form, "Undo1")->isEnabled());
        QVERIFY(!test::MenuAction(*form, "Redo1")->isEnabled());
        QCOMPARE(test::MenuAction(*form, "Undo1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        // The list is compared in order, so Ctrl+Shift+Z has to stay the first shortcut, the one a
        // menu displays.
        QCOMPARE(test::MenuAction(*form, "Redo1")->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}));

        DeleteLayout(*form);
        QVERIFY(test::MenuAction(*form, "Undo1")->isEnabled());
        // DeleteLayout never says what it edited, so the step's name has to come from comparing
        // the plan at the save with the one before it.
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Undo1")->text()), QStringLiteral("Undo delete event 'Layout'"));
        // A name with "&" in it shows as written, not as a mnemonic.
        form->State().ThePlan->Projects[0].Name = "R&D 2";
        form->SaveProjects(false);
        // The step is named after the old name, which is what an undo would bring back.
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Undo1")->text()), QStringLiteral("Undo rename project 'R&D'"));
    }

    void keysUndoAndRedoAndAutoSaveWritesEach() {
        auto form = Started(true);
        QVERIFY(form);
        form->show();
        // Shortcuts fire only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        DeleteLayout(*form);
        QVERIFY(!FileHasLayout());

        // The presses run undo, redo, undo, redo. The undo in the middle gives the second redo
        // shortcut a step to act on, and the file is read after each press to show that autosave
        // followed.
        Press(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Design(*form).NrEvents, 2);
        QCOMPARE(Design(*form).Events[0].Description, std::string("Layout"));
        QVERIFY(FileHasLayout());
        // Autosave has written the undone plan, so it does not count as an unsaved edit.
        QVERIFY(!form->State().Shared.Plan.Unsaved);
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Redo1")->text()), QStringLiteral("Redo delete event 'Layout'"));

        Press(form.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Design(*form).NrEvents, 1);
        QVERIFY(!FileHasLayout());
        Press(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(FileHasLayout());
        Press(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!FileHasLayout());
        QVERIFY(desktop.Messages.empty());
    }

    void withoutAutoSaveAnUndoIsAnUnsavedEdit() {
        auto form = Started(false);
        QVERIFY(form);
        DeleteLayout(*form);
        // SaveProjects(false) without autosave only marks the plan as changed; the file is left
        // for File > Save.
        QVERIFY(form->State().Shared.Plan.Unsaved);
        // Saved by File > Save; an undo after it is an edit again.
        test::MenuAction(*form, "Save1")->trigger();
        QVERIFY(!form->State().Shared.Plan.Unsaved);
        QVERIFY(!FileHasLayout());
        test::MenuAction(*form, "Undo1")->trigger();
        QCOMPARE(Design(*form).NrEvents, 2);
        QVERIFY(form->State().Shared.Plan.Unsaved);
        // Memory has both events again while the file still holds the saved delete, which is the
        // difference the Unsaved mark stands for.
        QVERIFY(!FileHasLayout());
    }

    void aReloadKeepsWhatStillAppliesAndSaysWhatItDropped() {
        auto form = Started(true);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        DeleteLayout(*form);
        // Another user's copy keeps the delete and puts an event of theirs on Layout's days.
        std::string theirs = test::ReadFile(planFile);
        {
            Plan plan;
            DateText dates(RegionalSettings::EnUs(), 2026);
            QVERIFY(ParseProjectFile(theirs, plan, dates));
            Process& p = plan.Projects[0].Processes[0];
            // The delete was autosaved, so Review is already in slot 0 of the file.
            QCOMPARE(p.Events[0].Description, std::string("Review"));
            // Goes into slot 1 and raises the count to 2. Day 46001 lies inside 46000 to 46002, so
            // bringing Layout back would collide with it.
            p.Events[p.NrEvents++] = Event{"Theirs", 0, 46001, 46001};
            // Written without the window's knowledge, and with the same date settings PlanBytes
            // uses. The undo step is only held against the new plan at the reload.
            QVERIFY(WriteFileAtomically(planFile, FormatProjectFile(plan, dates)).Ok);
        }
        test::MenuAction(*form, "Reload1")->trigger();
        // Layout's days are taken, so the step no longer applies.
        QVERIFY(!test::MenuAction(*form, "Undo1")->isEnabled());
        // Joined to the reload's own feedback.
        QTRY_VERIFY(form->statusBar()->currentMessage().contains(QStringLiteral("Last saved by ")));
        // Copied once the wait has succeeded, so both ends are checked on the same text: the
        // reload's feedback first, the count of dropped steps last.
        const QString notice = form->statusBar()->currentMessage();
        QVERIFY2(notice.startsWith(QStringLiteral("Reloaded")), qPrintable(notice));
        QVERIFY2(notice.endsWith(QStringLiteral("; ") + QString::fromStdString(DroppedStepsText(1))), qPrintable(notice));

        // A step elsewhere survives a reload of a change it does not touch.
        form->State().ThePlan->Projects[0].Name = "Research";
        form->SaveProjects(false);
        Plan plan;
        DateText dates(RegionalSettings::EnUs(), 2026);
        QVERIFY(ParseProjectFile(test::ReadFile(planFile), plan, dates));
        // Changes an event and leaves the project name alone, so the rename step still finds the
        // value it expects.
        plan.Projects[0].Processes[0].Events[0].Description = "Layout v2";
        QVERIFY(WriteFileAtomically(planFile, FormatProjectFile(plan, dates)).Ok);
        // Without this the wait below could be met by the notice of the first reload.
        form->statusBar()->clearMessage();
        test::MenuAction(*form, "Reload1")->trigger();
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Undo1")->text()), QStringLiteral("Undo rename project 'R&D'"));
        QTRY_VERIFY(form->statusBar()->currentMessage().contains(QStringLiteral("Last saved by ")));
        QVERIFY(!form->statusBar()->currentMessage().contains(QStringLiteral("dropped")));
        test::MenuAction(*form, "Undo1")->trigger();
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("R&D"));
        // The undo took back the rename alone. The other user's text is still there, so a step is
        // applied to the reloaded plan and does not put back a whole older copy.
        QCOMPARE(Design(*form).Events[0].Description, std::string("Layout v2"));
    }

    void aColourChangeIsUndoneIntoTheCategoryFile() {
        auto form = Started(true);
        QVERIFY(form);
        const std::int32_t before = form->State().Catagories[2].Color;
        form->State().Catagories[2].Color = ColorOfRgb(1, 2, 3);
        // The counterpart of SaveProjects for categories: the colour is set directly, and the undo
        // step is expected after this save.
        form->CategoriesView()->Editor()->SaveCatagories(false);
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Undo1")->text()), QStringLiteral("Undo change colour of 'Debugging'"));
        test::MenuAction(*form, "Undo1")->trigger();
        QCOMPARE(form->State().Catagories[2].Color, before);
        CategoryTable onDisk;
        // Parsed into a separate table, so the colour compared is the one on disk. The undo must
        // reach this file as well as the table in memory.
        ParseCategoryFile(test::ReadFile(dir->File("catagor.txt")), onDisk);
        QCOMPARE(onDisk[2].Color, before);
        QCOMPARE(test::ShownText(test::MenuAction(*form, "Redo1")->text()), QStringLiteral("Redo change colour of 'Debugging'"));
    }

    void everyLoadSaysWhoSavedLast() {
        // Another copy saved the plan as Ann Tester and said so beside it.
        RecordLastSave(planFile, "Ann Tester", *StampOf(planFile));
        auto form = Started(true);
        QVERIFY(form);
        const QString at = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
        // Shown once the window is, in a panel of its own: the view, the date under the
        // pointer and today's date stay in view beside it.
        QVERIFY(form->statusBar()->currentMessage().isEmpty());
        form->show();
        // The whole text is compared here, since after a plain start no reload feedback stands
        // before it.
        QTRY_COMPARE(form->statusBar()->currentMessage(), QStringLiteral("Last saved by Ann Tester at ") + at);
        for (int i = 0; i < 3; ++i) QVERIFY(form->StatusPanel(i)->isVisible());
        // This copy's own save is recorded as its user's, and the next reload says so.
        DeleteLayout(*form);
        form->statusBar()->clearMessage();
        test::MenuAction(*form, "Reload1")->trigger();
        // The start recorded Ann Tester; the autosave in DeleteLayout must have replaced that with
        // this window's own user.
        QCOMPARE(LastSaveOf(planFile)->User, std::string("Ann"));
        // Only the end is compared, because the reload's own feedback comes first and is joined
        // with "; ".
        QTRY_VERIFY(form->statusBar()->currentMessage().endsWith(QStringLiteral("; Last saved by Ann at ") + at));
    }

    void anotherProjectFileStartsWithoutSteps() {
        auto form = Started(true);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        DeleteLayout(*form);
        const std::string other = dir->File("Other.txt");
        // The process name differs from the default, so the check below can tell which of the two
        // files is loaded.
        test::WriteFile(other, PlanBytes("Elsewhere"));
        // Stands in for the file dialog and returns the path at once, so nothing blocks. It
        // captures by reference, which holds as long as it is called within this test.
        form->RunFileDialog = [&](QWidget*, const FileDialogRequest&) { return std::optional<QString>(QString::fromStdString(other)); };
        form->OptionsView()->Edit9DblClick();
        QCOMPARE(Design(*form).Name, std::string("Elsewhere"));
        QVERIFY(!test::MenuAction(*form, "Undo1")->isEnabled());
        QTRY_VERIFY(form->statusBar()->currentMessage().contains(QStringLiteral("Last saved by ")));
        // Steps of the former file are let go without a word: opening another file is not a
        // reload, so no dropped count is shown.
        QVERIFY(!form->statusBar()->currentMessage().contains(QStringLiteral("dropped")));
    }
};

VELDRIN_GUI_TEST_MAIN(EditMenuTest)
#include "EditMenuTest.moc"
