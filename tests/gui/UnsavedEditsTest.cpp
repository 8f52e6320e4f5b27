#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "dialogs/EventProperty.h"
#include "planview/ProjectsPage.h"
#include "shell/HovedForm.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "shell/RecoveryCopy.h"
#include "shell/UnsavedEdits.h"
#include "support/FakeDesktop.h"
#include "support/ReturningUser.h"
#include "support/GuiTestSupport.h"
#include "support/WindowParts.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

const std::string kTwo =
    "[Projects]\r\n2\r\n\r\n[Name]\r\nOffice move\r\n[NrProcesses]\r\n1\r\nBuild\r\n"
    "[NrEvents]\r\n0\r\n\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n";
const std::string kTheirs = "[Projects]\r\n1\r\n\r\n[Name]\r\nTheirs\r\n[NrProcesses]\r\n0\r\n";

}  // namespace

// The main window with edits that are only in memory.
class UnsavedEditsTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    std::string plan;

    std::unique_ptr<TForm1> Started(bool autoSave) {
        auto form = test::StartReturningUser(desktop, settings, plan, autoSave);
        if (!form) return nullptr;
        form->CreateDialogs();
        return form;
    }
    // A name typed into the first row and stored, as the user would.
    static void Rename(TForm1& form, const char* name) {
        QLineEdit* edit = form.ProjectsView()->RowEdit(0);
        form.ProjectsView()->Edit1Enter(0);
        edit->setText(QString::fromLatin1(name));
        edit->setModified(true);
        form.ProjectsView()->EndNameEdit();
    }
    static bool CloseAccepted(TForm1& form) {
        QCloseEvent close;
        QCoreApplication::sendEvent(&form, &close);
        return close.isAccepted();
    }
    std::string CopyPath(TForm1& form) { return RecoveryCopyPath(form.State().AppDir); }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        desktop = test::FakeDesktop();
        plan = test::OnlyThePlan(*dir, kTwo);
    }
    void cleanup() { std::filesystem::remove_all(dir->File("data")); }

    // Auto save off: the mark shows, the copy follows a moment later, Save drops both.
    void anEditKeptFromTheFileIsMarkedAndCopiedUntilSaved() {
        auto form = Started(false);
        QVERIFY(form);
        QVERIFY(test::UnsavedMark(*form)->isHidden());
        Rename(*form, "Moved office");
        QCOMPARE(test::ReadFile(plan), kTwo);
        form->Unsaved()->Refresh();
        QVERIFY(!test::UnsavedMark(*form)->isHidden());
        QCOMPARE(form->windowTitle(), QStringLiteral("Veldrin - Overview"));
        RecoveryLook look = ReadRecoveryCopy(form->State().AppDir);
        QCOMPARE(look.Status, RecoveryLook::Status::Found);
        QVERIFY(look.Content.Plan->find("Moved office") != std::string::npos);
        QCOMPARE(look.Content.PlanBase, StampOf(plan));
        QCOMPARE(look.Content.ProjectFile, plan);
        QVERIFY(form->Unsaved()->CopyTimer()->isActive());
        QVERIFY(form->Unsaved()->CopyTimer()->interval() <= 5000);

        test::MenuAction(*form, "Save1")->trigger();
        form->Unsaved()->Refresh();
        QVERIFY(test::UnsavedMark(*form)->isHidden());
        QVERIFY(!FileExists(CopyPath(*form)));
        QVERIFY(test::ReadFile(plan).find("Moved office") != std::string::npos);
    }

    // After the closing question, the question about the unsaved edits.
    void closingWithUnsavedEditsAsksWhetherToSave_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes saves and closes") << int(Answer::Yes) << true << true;
        QTest::newRow("No closes without saving") << int(Answer::No) << true << false;
        QTest::newRow("Cancel keeps running") << int(Answer::Cancel) << false << false;
    }
    void closingWithUnsavedEditsAsksWhetherToSave() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        auto form = Started(false);
        QVERIFY(form);
        Rename(*form, "Moved office");
        desktop.YesNoAnswers = {true};
        desktop.YesNoCancelAnswers = {Answer(answer)};
        QCOMPARE(CloseAccepted(*form), closes);
        QCOMPARE(desktop.Questions.size(), size_t(2));
        QVERIFY(desktop.Questions[1].Text.find("the plan") != std::string::npos);
        QCOMPARE(test::ReadFile(plan).find("Moved office") != std::string::npos, written);
        if (!closes) {
            QVERIFY(form->State().Shared.Plan.Unsaved);
            return;
        }
        form->FormDestroy();
        // Saved or thrown away: no copy is offered at the next start.
        QVERIFY(!FileExists(CopyPath(*form)));
    }

    void closingWithoutUnsavedEditsAsksOnlyTheFirstQuestion() {
        auto form = Started(false);
        QVERIFY(form);
        desktop.YesNoAnswers = {true};
        QVERIFY(CloseAccepted(*form));
        QCOMPARE(desktop.Questions.size(), size_t(1));
    }

    // The name box still open when the window is closed counts as an edit.
    void aNameStillBeingTypedAtCloseIsAskedAbout() {
        auto form = Started(false);
        QVERIFY(form);
        form->ProjectsView()->Edit1Enter(1);
        form->ProjectsView()->RowEdit(1)->setText(QStringLiteral("Web shop"));
        desktop.YesNoAnswers = {true};
        desktop.YesNoCancelAnswers = {Answer::Yes};
        QVERIFY(CloseAccepted(*form));
        QVERIFY(test::ReadFile(plan).find("Web shop") != std::string::npos);
    }

    void reloadWithUnsavedEditsAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<std::string>("name");
        QTest::addColumn<bool>("fileHasMine");
        QTest::newRow("Yes saves, then reloads") << int(Answer::Yes) << std::string("Moved office") << true;
        QTest::newRow("No reloads and drops them") << int(Answer::No) << std::string("Office move") << false;
        QTest::newRow("Cancel keeps them") << int(Answer::Cancel) << std::string("Moved office") << false;
    }
    void reloadWithUnsavedEditsAsksFirst() {
        QFETCH(int, answer);
        QFETCH(std::string, name);
        QFETCH(bool, fileHasMine);
        auto form = Started(false);
        QVERIFY(form);
        Rename(*form, "Moved office");
        desktop.YesNoCancelAnswers = {Answer(answer)};
        test::MenuAction(*form, "Reload1")->trigger();
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(form->State().ThePlan->Projects[0].Name, name);
        QCOMPARE(test::ReadFile(plan).find("Moved office") != std::string::npos, fileHasMine);
    }

    // Auto save on, and the save fails: the edit is marked, so the change watch asks
    // before another user's save replaces it.
    void aFailedSaveMarksItsEditUnsaved() {
        auto form = Started(true);
        QVERIFY(form);
        form->State().Shared.Plan.Faults.FailWriteWithErrno = ENOSPC;
        Rename(*form, "Moved office");
        form->State().Shared.Plan.Faults = {};
        QVERIFY(!desktop.Messages.empty());
        QVERIFY(form->State().Shared.Plan.Unsaved);
        form->Unsaved()->Refresh();
        QVERIFY(!test::UnsavedMark(*form)->isHidden());
        QVERIFY(FileExists(CopyPath(*form)));

        // Another user's save that changed the same project is not loaded over the edit:
        // the conflict is put to the user, and Cancel keeps the edit, still unsaved.
        QVERIFY(WriteFileAtomically(plan, kTheirs).Ok);
        int asked = 0;
        form->ResolveConflicts = [&](const std::string&, const std::vector<MergeConflict>&) {
            ++asked;
            return std::optional<std::vector<MergeChoice>>{};
        };
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(asked, 1);
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Moved office"));
        QVERIFY(form->State().Shared.Plan.Unsaved);
        QCOMPARE(test::ReadFile(plan), kTheirs);
    }

    // A reload inside a project stays there when the project is still at its place under
    // its name, and otherwise goes back to the overview, caption and buttons included.
    void reloadInsideAProjectKeepsOneView_data() {
        QTest::addColumn<std::string>("reloaded");
        QTest::addColumn<bool>("stays");
        QTest::newRow("unchanged") << kTwo << true;
        QTest::newRow("another project in its place") << kTheirs << false;
    }
    void reloadInsideAProjectKeepsOneView() {
        QFETCH(std::string, reloaded);
        QFETCH(bool, stays);
        auto form = Started(true);
        QVERIFY(form);
        ProjectsPage* page = form->ProjectsView();
        page->RowButton(0)->click();
        QVERIFY(form->State().View.SingleProjectView);
        QCOMPARE(form->windowTitle(), QStringLiteral("Veldrin - Office move"));
        QVERIFY(WriteFileAtomically(plan, reloaded).Ok);
        test::MenuAction(*form, "Reload1")->trigger();
        QCOMPARE(form->State().View.SingleProjectView, stays);
        if (stays) {
            QCOMPARE(form->windowTitle(), QStringLiteral("Veldrin - Office move"));
            QCOMPARE(page->RowEdit(0)->text(), QStringLiteral("Build"));
            QVERIFY(page->RowButton(1)->isHidden());
            return;
        }
        QCOMPARE(form->windowTitle(), QStringLiteral("Veldrin - Overview"));
        QCOMPARE(form->StatusPanel(0)->text(), QStringLiteral("Current view: All projects"));
        QCOMPARE(page->RowEdit(0)->text(), QStringLiteral("Theirs"));
        QVERIFY(!page->RowButton(1)->isHidden());
        // The leave button is an enter button again and enters the project of its row.
        page->RowButton(0)->click();
        QVERIFY(form->State().View.SingleProjectView);
        QCOMPARE(int(form->State().View.CurrentProject), 0);
        QCOMPARE(form->windowTitle(), QStringLiteral("Veldrin - Theirs"));
    }

    // File > Reload while a name is still being typed: the name is stored (and with Auto
    // save on, written) on its project before the plan is read again.
    void reloadDuringANameEditStoresTheNameFirst() {
        auto form = Started(true);
        QVERIFY(form);
        ProjectsPage* page = form->ProjectsView();
        page->Edit1Enter(1);
        page->RowEdit(1)->setText(QStringLiteral("Web shop"));
        page->RowEdit(1)->setModified(true);
        test::MenuAction(*form, "Reload1")->trigger();
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(form->State().ThePlan->Projects[1].Name, std::string("Web shop"));
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Office move"));
        QVERIFY(test::ReadFile(plan).find("Web shop") != std::string::npos);
        QCOMPARE(page->RowEdit(1)->text(), QStringLiteral("Web shop"));
    }

    // The change watch does not reload under a name being typed.
    void theChangeWatchWaitsWhileANameIsTyped() {
        auto form = Started(true);
        QVERIFY(form);
        ProjectsPage* page = form->ProjectsView();
        page->Edit1Enter(0);
        page->RowEdit(0)->setText(QStringLiteral("Moved office"));
        page->RowEdit(0)->setModified(true);
        QVERIFY(WriteFileAtomically(plan, kTheirs).Ok);
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Office move"));
        QCOMPARE(page->RowEdit(0)->text(), QStringLiteral("Moved office"));
    }

    // Killed with unsaved edits: the next start offers the copy; a restored plan is
    // unsaved, and its save still asks before writing over a later save by someone else.
    void theNextStartOffersTheCopyBack() {
        {
            auto form = Started(false);
            QVERIFY(form);
            Rename(*form, "Moved office");
            form->Unsaved()->Refresh();
            QVERIFY(FileExists(CopyPath(*form)));
            // No FormDestroy: the program was killed.
        }
        desktop = test::FakeDesktop();
        desktop.YesNoAnswers = {true};
        auto form = Started(false);
        QVERIFY(form);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QVERIFY(desktop.Questions[0].Text.find("the plan") != std::string::npos);
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Moved office"));
        QCOMPARE(form->ProjectsView()->RowEdit(0)->text(), QStringLiteral("Moved office"));
        QVERIFY(form->State().Shared.Plan.Unsaved);

        // Another user saves after the restart; saving the restored plan puts the clash to the user first.
        QVERIFY(WriteFileAtomically(plan, kTheirs).Ok);
        form->State().Shared.Plan.Stamp = ReadRecoveryCopy(form->State().AppDir).Content.PlanBase;
        int asked = 0;
        form->ResolveConflicts = [&](const std::string&, const std::vector<MergeConflict>&) {
            ++asked;
            return std::optional<std::vector<MergeChoice>>{};
        };
        form->SaveProjects(true);
        QCOMPARE(asked, 1);
        QCOMPARE(test::ReadFile(plan), kTheirs);
        QVERIFY(form->State().Shared.Plan.Unsaved);
    }

    // A name typed but not yet stored is in the copy at the copy's next round, while the
    // plan keeps the old name until the box is left; killed then, the next start offers it.
    void aNameBeingTypedIsKeptInTheCopy() {
        {
            auto form = Started(false);
            QVERIFY(form);
            QLineEdit* edit = form->ProjectsView()->RowEdit(1);
            form->ProjectsView()->Edit1Enter(1);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("Web shop"));
            QVERIFY(form->ProjectsView()->NameEditPending());
            QCOMPARE(form->State().ThePlan->Projects[1].Name, std::string("Web site"));
            QVERIFY(!form->State().Shared.Plan.Unsaved);
            QTRY_VERIFY_WITH_TIMEOUT(FileExists(CopyPath(*form)), 3 * UnsavedEdits::kCopyEveryMs);
            RecoveryLook look = ReadRecoveryCopy(form->State().AppDir);
            QVERIFY(look.Content.Plan && look.Content.Plan->find("Web shop") != std::string::npos);
            QCOMPARE(form->State().ThePlan->Projects[1].Name, std::string("Web site"));
            // More typing reaches the copy too.
            QTest::keyClicks(edit, QStringLiteral(" 2"));
            QTRY_VERIFY_WITH_TIMEOUT(ReadRecoveryCopy(form->State().AppDir).Content.Plan->find("Web shop 2") !=
                                         std::string::npos,
                                     3 * UnsavedEdits::kCopyEveryMs);
            QCOMPARE(test::ReadFile(plan), kTwo);
            // Killed: no end of the edit, no FormDestroy. The copy stays as it was written.
            form->Unsaved()->CopyTimer()->stop();
            QObject::disconnect(form->ProjectsView(), nullptr, form->Unsaved(), nullptr);
        }
        desktop = test::FakeDesktop();
        desktop.YesNoAnswers = {true};
        auto form = Started(false);
        QVERIFY(form);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QCOMPARE(form->State().ThePlan->Projects[1].Name, std::string("Web shop 2"));
        QVERIFY(form->State().Shared.Plan.Unsaved);
    }

    // SIGTERM while the event dialog is open: the session's end keeps its fields in the
    // copy, and the next start shows the dialog again with them, on the same event.
    void anOpenEventDialogIsKeptAtTheSessionsEnd() {
        Plan one;
        one.NrProjects = 1;
        one.Projects[0].Name = "Office move";
        one.Projects[0].NrProcesses = 1;
        one.Projects[0].Processes[0].Name = "Build";
        one.Projects[0].Processes[0].NrEvents = 1;
        one.Projects[0].Processes[0].Events[0] = Event{"Layout", 1, 46357, 46359};  // 12/01/26 - 12/03/26
        DateText dates(RegionalSettings::EnUs(), 2026);
        plan = test::OnlyThePlan(*dir, FormatProjectFile(one, dates));
        {
            auto form = Started(true);
            QVERIFY(form);
            TEventProperty* dialog = form->EventDialog();
            QVERIFY(dialog->PrepareModify(0, 0, 0));
            bool ended = false;
            dialog->RunModal = [&] {
                dialog->show();
                auto* description = dialog->findChild<QLineEdit*>(QStringLiteral("Description"));
                [&] { QVERIFY(description); }();
                if (description) description->setText(QStringLiteral("Layout, second round"));
                form->EndSession(false);  // the signal arrives while the dialog is open
                ended = true;
                dialog->hide();
                return int(QDialog::Rejected);
            };
            dialog->Open();
            QVERIFY(ended);
            RecoveryLook look = ReadRecoveryCopy(form->State().AppDir);
            QCOMPARE(look.Status, RecoveryLook::Status::Found);
            QVERIFY(look.Content.EventDialog);
            QCOMPARE(look.Content.EventDialog->Description, std::string("Layout, second round"));
            QVERIFY(look.Content.EventDialog->Modify);
            QCOMPARE(look.Content.EventDialog->Process, std::string("Build"));
            // Nothing of the plan was unsaved, so only the dialog is in the copy.
            QVERIFY(!look.Content.Plan);
            form->Unsaved()->CopyTimer()->stop();
        }
        desktop = test::FakeDesktop();
        desktop.YesNoAnswers = {true};
        auto form = Started(true);
        QVERIFY(form);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QVERIFY(desktop.Questions[0].Text.find("the event being edited") != std::string::npos);
        TEventProperty* dialog = form->EventDialog();
        std::optional<EventDialogFields> shown;
        dialog->RunModal = [&] {
            dialog->show();
            shown = dialog->OpenFields();
            dialog->hide();
            return int(QDialog::Rejected);
        };
        QTRY_VERIFY(shown.has_value());
        QCOMPARE(shown->Description, std::string("Layout, second round"));
        QVERIFY(shown->Modify);
        QCOMPARE(shown->Event, 0);
        QCOMPARE(shown->Start, std::string("12/01/26"));
    }

    void declinedCopyIsThrownAway() {
        {
            auto form = Started(false);
            QVERIFY(form);
            Rename(*form, "Moved office");
            form->Unsaved()->Refresh();
        }
        desktop = test::FakeDesktop();
        desktop.YesNoAnswers = {false};
        auto form = Started(false);
        QVERIFY(form);
        QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Office move"));
        QVERIFY(!form->State().Shared.Plan.Unsaved);
        QVERIFY(!FileExists(CopyPath(*form)));
    }

    // The session ends: with Auto save on the plan is written, with it off it stays in the
    // copy; no question either way.
    void theSessionsEndSavesWhatAutoSaveWouldAndKeepsTheRest_data() {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("Auto save on") << true;
        QTest::newRow("Auto save off") << false;
    }
    void theSessionsEndSavesWhatAutoSaveWouldAndKeepsTheRest() {
        QFETCH(bool, autoSave);
        auto form = Started(autoSave);
        QVERIFY(form);
        // Typed, not yet stored: the session's end stores it first.
        form->ProjectsView()->Edit1Enter(0);
        form->ProjectsView()->RowEdit(0)->setText(QStringLiteral("Moved office"));
        form->State().Shared.Catagories.Unsaved = true;
        form->State().Catagories[3].Name = "Kept aside";
        form->EndSession(false);
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(test::ReadFile(plan).find("Moved office") != std::string::npos, autoSave);
        RecoveryLook look = ReadRecoveryCopy(form->State().AppDir);
        if (autoSave) {
            QVERIFY(!look.Content.Plan);
            QVERIFY(!form->State().Shared.Catagories.Unsaved);
            QCOMPARE(look.Status, RecoveryLook::Status::None);
        } else {
            QCOMPARE(look.Status, RecoveryLook::Status::Found);
            QVERIFY(look.Content.Plan->find("Moved office") != std::string::npos);
            QVERIFY(look.Content.Catagories->find("Kept aside") != std::string::npos);
        }
    }

    // Minimising while a dialog waits for an answer leaves both in view until the dialog
    // is closed, then minimises.
    void minimisingWaitsForAnOpenDialog() {
        auto form = Started(true);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QDialog dialog(form.get());
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget() == &dialog);
        form->Minimize();
        QTest::qWait(500);
        QVERIFY(form->isVisible());
        QVERIFY(!form->isMinimized());
        QVERIFY(dialog.isVisible());
        dialog.accept();
        QTRY_VERIFY(form->isMinimized() || !form->isVisible());
    }

    // At the session's end another user's newer save is not written over unasked: the
    // plan stays in the copy.
    void theSessionsEndKeepsAConflictingPlanInTheCopy() {
        auto form = Started(true);
        QVERIFY(form);
        QVERIFY(WriteFileAtomically(plan, kTheirs).Ok);
        form->State().ThePlan->Projects[0].Name = "Moved office";
        form->State().Shared.Plan.Unsaved = true;
        form->EndSession(false);
        QVERIFY(desktop.Questions.empty());
        QCOMPARE(test::ReadFile(plan), kTheirs);
        QVERIFY(ReadRecoveryCopy(form->State().AppDir).Content.Plan->find("Moved office") != std::string::npos);
    }
};

VELDRIN_GUI_TEST_MAIN(UnsavedEditsTest)
#include "UnsavedEditsTest.moc"
