#include <QApplication>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "dialogs/ChooseDate.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/EventProperty.h"
#include "dialogs/MoveProjectOrProcessunit.h"
#include "plan/DayNumber.h"
#include "planview/PaintBox.h"
#include "planview/ProjectsPage.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

const double kMarch1 = *EncodeDate(2026, 3, 1);

// The Projects page with ten projects ("P1".."P10"), the first with two processes
// ("Build", "Test"); saves are counted, not written.
struct Fixture {
    test::FakeDesktop desktop;
    AppState state;
    QTabWidget tabs;
    ProjectsPage* page = nullptr;
    std::unique_ptr<TDateForm> picker;
    std::unique_ptr<TDeleteForm> names;
    std::unique_ptr<TEventProperty> event;
    std::unique_ptr<TMoveProjectOrProcess> move;
    int saves = 0;

    Fixture() {
        desktop.NowValue = kMarch1 + 10.4;
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.Dates = std::make_unique<DateText>(state.Regional, 2026);
        PreparePlanView(state.View, desktop.Now());
        Plan& plan = *state.ThePlan;
        for (int i = 0; i < 10; ++i) plan.Projects[i].Name = "P" + std::to_string(i + 1);
        plan.NrProjects = 10;
        plan.Projects[0].Processes[0].Name = "Build";
        plan.Projects[0].Processes[1].Name = "Test";
        plan.Projects[0].NrProcesses = 2;

        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ProjectsPage(state, desktop, desktop, holder);
        layout->addWidget(page);
        tabs.addTab(holder, QStringLiteral("Projects"));
        tabs.resize(536, 297);
        picker = std::make_unique<TDateForm>(state.Regional);
        names = std::make_unique<TDeleteForm>(desktop);
        event = std::make_unique<TEventProperty>(state, desktop, desktop, *picker);
        event->RunModal = [] { return int(QDialog::Rejected); };
        move = std::make_unique<TMoveProjectOrProcess>(state.Regional, *state.Dates, *picker, desktop);
        page->SetDialogs(names.get(), event.get(), move.get());
        page->RunNameList = [](TDeleteForm&) { return int(QDialog::Rejected); };
        page->SaveProjects = [this](bool) { ++saves; };
        page->SetScrollBarValues();
        page->DrawEverything();
        tabs.show();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
    }
    const std::string& ProjectName(int p) const { return state.ThePlan->Projects[p].Name; }
    const std::string& ProcessName(int q) const { return state.ThePlan->Projects[0].Processes[q].Name; }
    // Clicks into the name box of a row, clears it and types a name, leaving the box open.
    void Type(int row, const char* text) {
        QLineEdit* edit = page->RowEdit(row);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QVERIFY(page->NameEditPending());
    }
};

}  // namespace

class PendingNameEditTest : public QObject {
    Q_OBJECT
private slots:
    // Each control that changes what the rows show, with a rename typed into row 0 of
    // the overview just before it: the name lands on project 1 and on nothing else.
    void aRenameIsStoredOnItsProjectBeforeTheViewChanges_data() {
        QTest::addColumn<int>("control");
        QTest::newRow("vertical scroll arrow") << 0;
        QTest::newRow("horizontal scroll bar") << 1;
        QTest::newRow("enter button of the row") << 2;
        QTest::newRow("right click on another row") << 3;
        QTest::newRow("view length") << 4;
        QTest::newRow("Today") << 5;
        QTest::newRow("Move") << 6;
        QTest::newRow("Modify") << 7;
    }
    void aRenameIsStoredOnItsProjectBeforeTheViewChanges() {
        QFETCH(int, control);
        Fixture f;
        f.Type(0, "Office move");
        const std::function<void()> actions[] = {
            [&] { f.page->ScrollBar1()->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
            [&] { f.page->ScrollBar2()->triggerAction(QAbstractSlider::SliderPageStepAdd); },
            [&] { f.page->RowButton(0)->click(); },
            [&] { QTest::mouseClick(f.page->ProjectBar(3), Qt::RightButton, {}, QPoint(20, 5)); },
            [&] { f.page->ScaleViewUp()->click(); },
            [&] { f.page->TodayJump()->click(); },
            [&] { f.page->MoveProject()->click(); },
            [&] { f.page->ModifyProject()->click(); },
        };
        actions[control]();
        QCOMPARE(f.ProjectName(0), std::string("Office move"));
        for (int p = 1; p < 10; ++p) QCOMPARE(f.ProjectName(p), "P" + std::to_string(p + 1));
        QVERIFY(!f.page->NameEditPending());
        QVERIFY(f.saves >= 1);
        QVERIFY(f.desktop.Messages.empty());
    }

    // The first report: renaming process "Build", then the row's leave button.
    void renamingAProcessAndLeavingRenamesTheProcessNotTheProject() {
        Fixture f;
        f.page->RowButton(0)->click();
        QVERIFY(f.state.View.SingleProjectView);
        f.Type(0, "Build all");
        f.page->RowButton(0)->click();
        QVERIFY(!f.state.View.SingleProjectView);
        QCOMPARE(f.ProcessName(0), std::string("Build all"));
        QCOMPARE(f.ProjectName(0), std::string("P1"));
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("P1"));
    }

    // A new project typed into the first empty row, then its enter button: the project is
    // appended and entered, without the process limit message.
    void aNewNameAndItsEnterButtonAppendsAndEntersTheProject() {
        Fixture f;
        f.page->ScrollBar1()->setValue(3);  // rows 0..6 show P4..P10, row 7 is empty
        QCOMPARE(f.page->RowEdit(7)->text(), QString());
        f.Type(7, "New one");
        f.page->RowButton(7)->click();
        QVERIFY(f.desktop.Messages.empty());
        QCOMPARE(f.state.ThePlan->NrProjects, 11);
        QCOMPARE(f.ProjectName(10), std::string("New one"));
        QVERIFY(f.state.View.SingleProjectView);
        QCOMPARE(int(f.state.View.CurrentProject), 10);
    }

    // A new process typed in the single view, then the page is left for the overview
    // before the box: the process goes to the project that was shown.
    void aNewProcessGoesToTheProjectThatWasShown() {
        Fixture f;
        f.page->RowButton(0)->click();
        f.Type(2, "Ship");
        QTest::mouseClick(f.page->ProjectBar(5), Qt::RightButton, {}, QPoint(20, 5));
        QVERIFY(!f.state.View.SingleProjectView);
        QCOMPARE(f.state.ThePlan->Projects[0].NrProcesses, 3);
        QCOMPARE(f.ProcessName(2), std::string("Ship"));
        QCOMPARE(f.state.ThePlan->NrProjects, 10);
    }

    // Even where something moves the view before the box is left, the name stays with
    // the item it was typed beside.
    void aNameLeftAfterTheViewMovedStaysWithItsItem() {
        Fixture f;
        f.Type(1, "Second");
        ScrollVertical(f.state.View, 2);  // P3 is now in row 1
        f.page->DrawEverything();
        QCOMPARE(f.ProjectName(1), std::string("Second"));
        QCOMPARE(f.ProjectName(3), std::string("P4"));
    }

    void aBoxClickedWithoutTypingIsNoPendingEdit() {
        Fixture f;
        QTest::mouseClick(f.page->RowEdit(0), Qt::LeftButton);
        QVERIFY(!f.page->NameEditPending());
        f.page->ScrollBar1()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.ProjectName(0), std::string("P1"));
        QCOMPARE(f.saves, 0);
    }
};

VELDRIN_GUI_TEST_MAIN(PendingNameEditTest)
#include "PendingNameEditTest.moc"
