/*
 * Drives TDeleteForm with simulated clicks and keys in its three modes and checks the window
 * state, the result code, the chosen line and the questions recorded by FakeDesktop. A test builds
 * its own desktop and form, and the Prepare helper fills and shows the dialog without blocking, so
 * the test keeps control while it is open. Answers are queued on the desktop before the click that
 * uses them, because the form asks during the click. The rename test also edits a real Plan,
 * handed to the form before it is prepared.
 */
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "dialogs/DeleteUnit.h"
#include "dialogs/NameListRules.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// NrProjects and NrProcesses are set by hand beside the names, so a name added here without
// raising its count would lie outside the used part of the plan.
std::unique_ptr<Plan> OneProjectThreeProcesses() {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1;
    plan->Projects[0].Name = "Bridge";
    plan->Projects[0].NrProcesses = 3;
    plan->Projects[0].Processes[0].Name = "Survey";
    plan->Projects[0].Processes[1].Name = "Piers";
    plan->Projects[0].Processes[2].Name = "Deck";
    return plan;
}

using Mode = TDeleteForm::Mode;

// setResult(0) clears an Accepted left by an earlier use of the same form, so a later check for
// Accepted can only pass through a new action. Zero equals QDialog::Rejected, so a test for
// rejection must also check that the window has closed. show() returns at once, unlike exec().
void Prepare(TDeleteForm& form, Mode mode, bool processes, const std::vector<std::string>& names) {
    form.Prepare(mode, processes, names);
    form.setResult(0);
    form.show();
}

QListWidget* List(TDeleteForm& form) { return test::Child<QListWidget>(form, "ListBox1"); }
QPushButton* Action(TDeleteForm& form) { return test::Child<QPushButton>(form, "Button1"); }
// Rows count from 0. The row is set in code, so no mouse event reaches the list.
void Select(TDeleteForm& form, int line) { List(form)->setCurrentRow(line); }

}  // namespace

class DeleteUnitTest : public QObject {
    Q_OBJECT
private slots:
    // One form goes through the three modes with two names listed and no row current. The Rename
    // pass sets no rename target, so only its no-selection path is exercised here.
    void actionWithoutSelectionDoesNothing() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        for (Mode mode : {Mode::Select, Mode::ConfirmDeletion, Mode::Rename}) {
            Prepare(form, mode, true, {"Survey", "Piers"});
            QTest::mouseClick(Action(form), Qt::LeftButton);
            QVERIFY(form.isVisible());
            QVERIFY(!form.Chosen());
        }
        // With an empty list there is no row to choose at all. The empty Questions check below
        // also covers the ConfirmDeletion pass of the loop, since both share one desktop.
        Prepare(form, Mode::ConfirmDeletion, false, {});
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(desktop.Questions.empty());
        form.reject();
    }

    void selectModeReportsTheLine() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, Mode::Select, false, {"Bridge", "Tunnel", "Road"});
        QCOMPARE(form.windowTitle(), QStringLiteral("Select entire project to move"));
        QCOMPARE(Action(form)->text(), QStringLiteral("OK"));
        Select(form, 2);
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Chosen gives the row index counted from 0, so "Road", the third name, is 2.
        QCOMPARE(form.Chosen(), std::optional<int>(2));
        QVERIFY(desktop.Questions.empty());
    }

    void deletionAsksAndOnlyYesCloses() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, Mode::ConfirmDeletion, true, {"Survey", "Piers", "Deck"});
        QCOMPARE(form.windowTitle(), QStringLiteral("Delete process"));
        QCOMPARE(Action(form)->text(), QStringLiteral("Delete"));
        Select(form, 1);
        // Three clicks use these in order. No and Cancel leave the form open on row 1, so
        // questions 0 and 1 are about Piers; the row then moves to 2, and Yes accepts Deck.
        desktop.YesNoCancelAnswers = {Answer::No, Answer::Cancel, Answer::Yes};
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QVERIFY(form.isVisible());
        // A refusal must keep the selection, or the second click would have nothing to ask about.
        QCOMPARE(List(form)->currentRow(), 1);
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QVERIFY(form.isVisible());
        Select(form, 2);
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Chosen(), std::optional<int>(2));
        QCOMPARE(desktop.Questions.size(), size_t(3));
        QCOMPARE(QString::fromStdString(desktop.Questions[0].Text),
                 QStringLiteral("Please confirm deletion of: \rPiers"));
        QCOMPARE(QString::fromStdString(desktop.Questions[2].Text),
                 QStringLiteral("Please confirm deletion of: \rDeck"));
        QVERIFY(desktop.Questions[0].Icon == MessageIcon::Warning);
    }

    void renameChangesOnlyThatProcess() {
        auto plan = OneProjectThreeProcesses();
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        form.SetRenameTarget(plan.get(), true, 0);
        // ListedNames gets the same flag and project index as SetRenameTarget, so that row 2 of
        // the list stands for Processes[2] of project 0.
        Prepare(form, Mode::Rename, true, ListedNames(*plan, true, 0));
        QCOMPARE(form.windowTitle(), QStringLiteral("Modify process name"));
        QCOMPARE(Action(form)->text(), QStringLiteral("Modify"));
        Select(form, 2);
        // The empty answer is refused and the form asks again within the same click, which is why
        // two prompts are counted below.
        desktop.TextAnswers = {std::string(), std::string("Deck and rails")};
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(desktop.TextPrompts.size(), size_t(2));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Processes[2].Name), QStringLiteral("Deck and rails"));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Processes[1].Name), QStringLiteral("Piers"));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Name), QStringLiteral("Bridge"));

        // Cancel in the input box keeps the name and still closes with OK.
        form.SetRenameTarget(plan.get(), false, 0);
        Prepare(form, Mode::Rename, false, ListedNames(*plan, false, 0));
        Select(form, 0);
        desktop.TextAnswers = {std::nullopt};
        QTest::mouseClick(Action(form), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Chosen(), std::optional<int>(0));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Name), QStringLiteral("Bridge"));
    }

    void doubleClickIsTheAction() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, Mode::Select, true, {"Survey", "Piers"});
        // Item positions depend on the laid-out list, so the window has to be on screen before the
        // rectangle is read.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QListWidgetItem* item = List(form)->item(1);
        const QPoint at = List(form)->visualItemRect(item).center();
        // Item views take mouse input on their viewport, and visualItemRect is in viewport
        // coordinates, so the point needs no mapping.
        QTest::mouseClick(List(form)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List(form)->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Chosen(), std::optional<int>(1));
    }

    void enterAndEscapeCancel() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        // Three focus places times two keys gives six runs. Return must cancel even with the focus
        // on the Delete button, so a stray key cannot start a deletion.
        for (int focus = 0; focus < 3; ++focus) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                Prepare(form, Mode::ConfirmDeletion, false, {"Bridge"});
                // Keyboard focus only takes effect in an active window.
                QVERIFY(QTest::qWaitForWindowActive(&form));
                Select(form, 0);
                QWidget* target = focus == 0 ? static_cast<QWidget*>(List(form))
                                  : focus == 1 ? static_cast<QWidget*>(Action(form))
                                               : static_cast<QWidget*>(test::Child<QPushButton>(form, "Button2"));
                target->setFocus();
                QTest::keyClick(target, key);
                // This is the check that carries weight: Prepare already left the result at
                // Rejected, so only the closed window shows that the key worked.
                QVERIFY2(!form.isVisible(), qPrintable(QStringLiteral("focus %1").arg(focus)));
                QCOMPARE(form.result(), int(QDialog::Rejected));
            }
        }
        QVERIFY(desktop.Questions.empty());
    }
};

VELDRIN_GUI_TEST_MAIN(DeleteUnitTest)
#include "DeleteUnitTest.moc"
