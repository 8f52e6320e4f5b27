/*
 * Runs MoveClick() on a small plan in memory and checks which events shift, what is reported and
 * how often a redraw is asked for. Lambdas stand in for the modal runs of both dialogs: one picks
 * a row in the selection list, the other enters a date in the move form, so nothing waits for a
 * user. A test sets pick, typed and moveOk, calls MoveClick() with the result of Request(), then
 * reads the plan, the counters and the recorded texts. One fixture object serves all the tests, so
 * init() rebuilds the plan and the forms before each.
 */
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "dialogs/ChooseDate.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/MoveProjectOrProcessunit.h"
#include "plan/DayNumber.h"
#include "platform/MaskEdit.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;

namespace {

// A day in March 2026 as a date value. The result of EncodeDate() is dereferenced unchecked, so d
// must be from 1 to 31.
double Day(int d) { return *EncodeDate(2026, 3, d); }

RegionalSettings UsAdjusted() {
    RegionalSettings r;
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

}  // namespace

class MoveProjectOrProcessTest : public QObject {
    Q_OBJECT

    RegionalSettings regional = UsAdjusted();
    // Built from regional, so it has to be declared after it: members are initialised in the order
    // of declaration.
    DateText dates{regional, 2026};
    FakeDesktop desktop;
    std::unique_ptr<Plan> plan;
    std::unique_ptr<TDateForm> picker;
    std::unique_ptr<TDeleteForm> select;
    std::unique_ptr<TMoveProjectOrProcess> move;
    int redraws = 0;
    int selectShown = 0;
    int moveShown = 0;
    // The rows the selection dialog offered when it was last run, recorded even if the run is then
    // cancelled.
    QStringList listed;
    // The date the move form showed on opening, read before typed replaces it.
    QString proposed;

    // The line the user picks in the selection dialog (-1: Cancel) and the date typed.
    int pick = 0;
    QString typed;
    bool moveOk = true;
    // Passed on in Request(); a move that goes through sets it to true, a cancelled one leaves it
    // alone.
    bool unsaved = false;

    // Bundles the fixture's own objects, so the effects of a call can be read from its members
    // afterwards. With single false the list offers projects; with true it offers the processes of
    // currentProject.
    MoveRequest Request(bool single, int currentProject = 0) {
        return MoveRequest{*plan, single, currentProject, *select,
                           [this] {
                               ++selectShown;
                               listed.clear();
                               for (int i = 0; i < test::Child<QListWidget>(*select, "ListBox1")->count(); ++i)
                                   listed << test::Child<QListWidget>(*select, "ListBox1")->item(i)->text();
                               if (pick < 0) return int(QDialog::Rejected);
                               // pick must be a row that exists, because item() returns null for
                               // others. The row is selected before Button1Click(), which acts on
                               // the selection.
                               test::Child<QListWidget>(*select, "ListBox1")->item(pick)->setSelected(true);
                               select->Button1Click();
                               return select->result();
                           },
                           *move, dates, desktop, [this] { ++redraws; }, unsaved};
    }

private slots:
    // QtTest calls this before each test function. typed, listed and proposed are not reset here,
    // so a test that depends on typed sets it itself.
    void init() {
        plan = std::make_unique<Plan>();
        plan->NrProjects = 2;
        plan->Projects[0].Name = "Web site";
        plan->Projects[0].NrProcesses = 2;
        plan->Projects[0].Processes[0].Name = "Design";
        plan->Projects[0].Processes[0].NrEvents = 1;
        // The first process starts on the 10th and the second on the 3rd. The project's first date
        // can thus be found only by looking at every process, not by taking the first event.
        plan->Projects[0].Processes[0].Events[0] = {"late", 1, Day(10), Day(12)};
        plan->Projects[0].Processes[1].Name = "Build";
        plan->Projects[0].Processes[1].NrEvents = 1;
        plan->Projects[0].Processes[1].Events[0] = {"early", 2, Day(3), Day(4)};
        plan->Projects[1].Name = "Empty";
        // This project has a process but is given no events, for the case where there is nothing
        // to move.
        plan->Projects[1].NrProcesses = 1;
        picker = std::make_unique<TDateForm>(regional);
        select = std::make_unique<TDeleteForm>(desktop);
        move = std::make_unique<TMoveProjectOrProcess>(regional, dates, *picker, desktop);
        move->RunModal = [this] {
            ++moveShown;
            // The proposed date has to be read first, as the next line overwrites it.
            proposed = test::Child<TMaskEdit>(*move, "DateMask")->Text();
            test::Child<TMaskEdit>(*move, "DateMask")->SetText(typed);
            return moveOk ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        redraws = selectShown = moveShown = 0;
        desktop = FakeDesktop{};
        pick = 0;
        moveOk = true;
        unsaved = false;
    }

    void wholeProjectMovesByTheDifference() {
        // The 5th against a first date of the 3rd is a shift of +2 days: 10 to 12 and 12 to 14 in
        // one process, 3 to 5 in the other.
        typed = "03/05/26";
        QVERIFY(MoveClick(Request(false)));
        QCOMPARE(listed, (QStringList{"Web site", "Empty"}));
        QCOMPARE(select->windowTitle(), QStringLiteral("Select entire project to move"));
        QCOMPARE(test::Child<QPushButton>(*select, "Button1")->text(), QStringLiteral("OK"));
        QCOMPARE(proposed, QStringLiteral("03/03/26"));  // the earliest start, from the later process
        QCOMPARE(move->windowTitle(), QStringLiteral("Move entire project"));
        QCOMPARE(test::Child<QLabel>(*move, "Label1")->text(), QStringLiteral("First used date of entire project"));
        QCOMPARE(plan->Projects[0].Processes[0].Events[0].StartDate, Day(12));
        QCOMPARE(plan->Projects[0].Processes[0].Events[0].EndDate, Day(14));
        QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(5));
        QCOMPARE(redraws, 1);
    }

    void aMoveIsMarkedAsNotYetSaved() {
        // Nothing writes the move until the next save; another user's save must not drop it
        // unasked, so it counts as an edit not yet written.
        moveOk = false;
        QVERIFY(!MoveClick(Request(false)));
        QVERIFY(!unsaved);
        moveOk = true;
        typed = "03/05/26";
        QVERIFY(MoveClick(Request(false)));
        QVERIFY(unsaved);
    }

    void earlierDateMovesBackAndTheSameDateMovesNothing() {
        // Two days back from the 3rd: the early event starts on the 1st, and the late one now ends
        // on the 10th instead of the 12th.
        typed = "03/01/26";
        QVERIFY(MoveClick(Request(false)));
        QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(1));
        QCOMPARE(plan->Projects[0].Processes[0].Events[0].EndDate, Day(10));
        // The first date is now the 1st itself, so the difference is zero. MoveClick() still
        // returns true although no date changes.
        typed = "03/01/26";
        QVERIFY(MoveClick(Request(false)));
        QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(1));
    }

    void oneProcessInTheSingleProjectView() {
        pick = 0;  // "Design"
        // "Design" starts on the 10th, so it moves back seven days. "Build" began on the 3rd
        // already and must stay there.
        typed = "03/03/26";
        QVERIFY(MoveClick(Request(true, 0)));
        QCOMPARE(listed, (QStringList{"Design", "Build"}));
        QCOMPARE(select->windowTitle(), QStringLiteral("Select process to move"));
        QCOMPARE(move->windowTitle(), QStringLiteral("Move process"));
        QCOMPARE(test::Child<QLabel>(*move, "Label1")->text(), QStringLiteral("First used date of process"));
        QCOMPARE(plan->Projects[0].Processes[0].Events[0].StartDate, Day(3));
        QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(3));  // untouched
    }

    void onlyTheProcessesOfAProjectInUseAreListed() {
        // Slot 2 keeps the leftovers of a project that a reload dropped; it is not data.
        plan->Projects[2] = plan->Projects[0];
        // With no rows listed there is nothing to select, so the dialog has to be cancelled.
        pick = -1;
        // NrProjects is 2, so the slots in use are 0 and 1. Slot 2 is the first one past them and
        // does hold process names, -1 lies below the range, and kProjectSlots lies above it.
        for (int current : {2, -1, kProjectSlots}) {
            QVERIFY(!MoveClick(Request(true, current)));
            QVERIFY(listed.isEmpty());
        }
    }

    void noEventsSaysSoWithoutRedrawing() {
        pick = 1;  // "Empty"
        QVERIFY(!MoveClick(Request(false)));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(desktop.Messages[0].Text), QStringLiteral("No events in that project"));
        // The message comes before the move form would open. Unlike a cancel, this way out asks
        // for no redraw.
        QCOMPARE(moveShown, 0);
        QCOMPARE(redraws, 0);
    }

    void cancelEitherDialogRedrawsAndMovesNothing() {
        pick = -1;
        QVERIFY(!MoveClick(Request(false)));
        QCOMPARE(moveShown, 0);
        // Cancelling still asks for one redraw, in either dialog, which is why the count reaches 2
        // after the second call.
        QCOMPARE(redraws, 1);
        pick = 0;
        moveOk = false;
        typed = "03/20/26";
        QVERIFY(!MoveClick(Request(false)));
        QCOMPARE(redraws, 2);
        QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(3));
    }

    void invalidDateIsTheStandardErrorAndMovesNothing() {
        // A year digit left empty is no date either: "2_" is not the year 2002.
        const std::pair<const char*, const char*> cases[] = {{"02/30/26", "'02/30/26' is not a valid date"},
                                                             {"03/05/2", "'03/05/2 ' is not a valid date"}};
        for (const auto& [entered, message] : cases) {
            // A fresh desktop for each case, so that the count of one message below is not a
            // running total.
            desktop = FakeDesktop{};
            typed = entered;
            QVERIFY(!MoveClick(Request(false)));
            QCOMPARE(desktop.Messages.size(), size_t(1));
            QCOMPARE(QString::fromStdString(desktop.Messages[0].Text), QString::fromUtf8(message));
            QCOMPARE(plan->Projects[0].Processes[1].Events[0].StartDate, Day(3));
        }
    }
};

VELDRIN_GUI_TEST_MAIN(MoveProjectOrProcessTest)
#include "MoveProjectOrProcessTest.moc"
