#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>
#include <vector>

#include "dialogs/ChooseDate.h"
#include "dialogs/DeleteUnit.h"
#include "dialogs/EventProperty.h"
#include "plan/DayNumber.h"
#include "plan/ProjectFile.h"
#include "planview/PaintBox.h"
#include "planview/PlanKeyboard.h"
#include "planview/ProjectsPage.h"
#include "planview/ViewGeometry.h"
#include "platform/MaskEdit.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

const double kMarch1 = *EncodeDate(2026, 3, 1);

// Events of one process as days of the view: first and last.
using Spans = std::vector<std::pair<double, double>>;

// The page with its dialogs and a real save into a temporary project file.
struct Fixture {
    test::TempDir dir;
    test::FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    AppState state;
    QTabWidget tabs;
    ProjectsPage* page = nullptr;
    std::unique_ptr<TDateForm> picker;
    std::unique_ptr<TDeleteForm> names;
    std::unique_ptr<TEventProperty> event;
    int saves = 0;
    int dialogsShown = 0;
    QString shownTitle, shownStart, shownEnd, shownDescription;

    Fixture() {
        desktop.NowValue = kMarch1 + 10.4;
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.Dates = std::make_unique<DateText>(state.Regional, 2026);
        state.ProjectFile = dir.File("Projects.txt");
        state.DataDir = dir.Path();
        lock.SetDataDir(dir.Path());
        PreparePlanView(state.View, desktop.Now());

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
        event->RunModal = [this] {
            ++dialogsShown;
            shownTitle = event->windowTitle();
            shownStart = test::Child<TMaskEdit>(*event, "MaskDate1")->Text();
            shownEnd = test::Child<TMaskEdit>(*event, "MaskDate2")->Text();
            shownDescription = test::Child<QLineEdit>(*event, "Description")->text();
            return int(QDialog::Rejected);
        };
        page->SetDialogs(names.get(), event.get(), nullptr);
        page->SaveProjects = [this](bool force) {
            ++saves;
            veldrin::SaveProjects(*state.ThePlan, force, true, state.ProjectFile, lock, *state.Dates);
        };
        tabs.show();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
    }
    void AddProjects(int n) {
        Plan& plan = *state.ThePlan;
        // Named P1, P2, ...: project index i is "P" followed by i + 1.
        for (int i = 0; i < n; ++i, ++plan.NrProjects)
            plan.Projects[plan.NrProjects].Name = "P" + std::to_string(plan.NrProjects + 1);
        page->SetScrollBarValues();
        page->DrawEverything();
    }
    Process& ProcessOf(int project, int process) { return state.ThePlan->Projects[project].Processes[process]; }
    // Column of the middle of day k on a row's bar.
    int DayX(int row, int k) const {
        int pitch = DayPitch(page->ProjectBar(row)->width(), state.View.ViewDays);
        return CellLeft(k, pitch) + pitch / 2 + 1;
    }
    void Hover(int row, int k) {
        QTest::mouseMove(page->ProjectBar(row), QPoint(DayX(row, k), 5));
        QApplication::processEvents();
    }
    void Click(int row, int k, Qt::MouseButton button = Qt::LeftButton) {
        Hover(row, k);
        QTest::mouseClick(page->ProjectBar(row), button, {}, QPoint(DayX(row, k), 5));
    }
    // Enters the single-project view of project p (shown in row p at the top).
    void EnterProjectRow(int row) { page->RowButton(row)->click(); }
    // One process "Build" in one project, holding the given events, with the view inside it
    // and every save recorded as an undo step, as the main window does.
    void OneProcessWith(const Spans& spans) {
        AddProjects(1);
        state.ThePlan->Projects[0].NrProcesses = 1;
        Process& build = ProcessOf(0, 0);
        build.Name = "Build";
        for (size_t i = 0; i < spans.size(); ++i)
            build.Events[i] = {"E" + std::to_string(i), 1, state.View.FirstDate + spans[i].first,
                               state.View.FirstDate + spans[i].second};
        build.NrEvents = static_cast<int>(spans.size());
        EnterProjectRow(0);
        state.Undo.Clear(*state.ThePlan, state.Catagories);
        auto save = page->SaveProjects;
        page->SaveProjects = [this, save](bool force) {
            state.Undo.Record(*state.ThePlan);
            save(force);
        };
    }
    // The events of that process as days of the view.
    Spans Days() {
        Spans out;
        const Process& build = ProcessOf(0, 0);
        for (int i = 0; i < build.NrEvents; ++i)
            out.emplace_back(build.Events[i].StartDate - state.View.FirstDate, build.Events[i].EndDate - state.View.FirstDate);
        return out;
    }
    void Press(int row, int k) {
        Hover(row, k);
        QTest::mousePress(page->ProjectBar(row), Qt::LeftButton, {}, QPoint(DayX(row, k), 5));
    }
    void DragOver(int row, int k) {
        QTest::mouseMove(page->ProjectBar(row), QPoint(DayX(row, k), 5));
        QApplication::processEvents();
    }
    void Release(int row, int k) { QTest::mouseRelease(page->ProjectBar(row), Qt::LeftButton, {}, QPoint(DayX(row, k), 5)); }
};

}  // namespace

class PlanViewEditingTest : public QObject {
    Q_OBJECT
private slots:
    void TypingANameIntoTheFirstEmptyRowAppendsAndSavesIt() {
        Fixture f;
        f.AddProjects(2);
        QSignalSpy status(f.page, &ProjectsPage::StatusTextChanged);
        QTest::mouseClick(f.page->RowEdit(2), Qt::LeftButton);
        QCOMPARE(f.page->Mode(), EditMode::Creating);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Creating new project"));
        QTest::keyClicks(f.page->RowEdit(2), "Alpha");
        QTest::keyClick(f.page->RowEdit(2), Qt::Key_Return);
        QCOMPARE(f.state.ThePlan->NrProjects, 3);
        QCOMPARE(f.state.ThePlan->Projects[2].Name, std::string("Alpha"));
        QCOMPARE(f.state.ThePlan->Projects[2].NrProcesses, 0);
        QCOMPARE(f.page->Mode(), EditMode::Idle);
        QVERIFY(f.page->AddProject()->hasFocus());
        QVERIFY(test::ReadFile(f.state.ProjectFile).find("\r\nAlpha\r\n[NrProcesses]\r\n0\r\n") != std::string::npos);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Current view: All projects"));
    }

    void TheSecondEmptyRowRefusesWithAMessage() {
        Fixture f;
        f.AddProjects(1);
        QTest::mouseClick(f.page->RowEdit(2), Qt::LeftButton);
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QCOMPARE(f.desktop.Messages[0].Text, std::string(kEmptySlotMessage));
        QVERIFY(f.page->AddProject()->hasFocus());
        QCOMPARE(f.state.ThePlan->NrProjects, 1);
        QCOMPARE(f.saves, 0);
    }

    void RenamingKeepsTheNameWhenTheBoxIsCleared() {
        Fixture f;
        f.AddProjects(2);
        QTest::mouseClick(f.page->RowEdit(1), Qt::LeftButton);
        QCOMPARE(f.page->Mode(), EditMode::Renaming);
        f.page->RowEdit(1)->clear();
        QTest::keyClick(f.page->RowEdit(1), Qt::Key_Return);
        QCOMPARE(f.state.ThePlan->Projects[1].Name, std::string("P2"));
        QCOMPARE(f.saves, 0);
        // The box shows the kept name again at the next redraw.
        f.page->DrawEverything();
        QCOMPARE(f.page->RowEdit(1)->text(), QStringLiteral("P2"));
        QTest::mouseClick(f.page->RowEdit(1), Qt::LeftButton);
        QCOMPARE(f.page->Mode(), EditMode::Renaming);
        f.page->RowEdit(1)->selectAll();
        QTest::keyClicks(f.page->RowEdit(1), "Beta");
        // A redraw ends the edit and stores it.
        f.page->ScrollBar2()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.state.ThePlan->Projects[1].Name, std::string("Beta"));
        QCOMPARE(f.saves, 1);
    }

    // A name from a single-byte file shows readably, and entering and leaving its box
    // neither renames nor saves it; an edit is stored in the file's own encoding, and a
    // letter that encoding lacks is refused.
    void SingleByteNamesKeepTheirBytes() {
        Fixture f;
        f.AddProjects(1);
        f.state.Shared.Plan.Encoding = TextEncoding::SingleByte;
        f.state.ThePlan->Projects[0].Name = "Caf\xE9 M\xFCller";
        f.page->DrawEverything();
        QCOMPARE(f.page->RowEdit(0)->text(), QString::fromUtf8("Caf\xC3\xA9 M\xC3\xBCller"));
        QTest::mouseClick(f.page->RowEdit(0), Qt::LeftButton);
        QTest::keyClick(f.page->RowEdit(0), Qt::Key_Return);
        QCOMPARE(f.state.ThePlan->Projects[0].Name, std::string("Caf\xE9 M\xFCller"));
        QCOMPARE(f.saves, 0);

        QTest::mouseClick(f.page->RowEdit(0), Qt::LeftButton);
        f.page->RowEdit(0)->end(false);
        f.page->RowEdit(0)->insert(QString::fromUtf8("s \xC3\xA9t\xC3\xA9"));
        QTest::keyClick(f.page->RowEdit(0), Qt::Key_Return);
        QCOMPARE(f.state.ThePlan->Projects[0].Name, std::string("Caf\xE9 M\xFCllers \xE9t\xE9"));
        QCOMPARE(f.saves, 1);

        QTest::mouseClick(f.page->RowEdit(0), Qt::LeftButton);
        f.page->RowEdit(0)->setText(QString::fromUtf8("\xC5\x81\xC3\xB3""d\xC5\xBA"));
        QTest::keyClick(f.page->RowEdit(0), Qt::Key_Return);
        QCOMPARE(f.state.ThePlan->Projects[0].Name, std::string("Caf\xE9 M\xFCllers \xE9t\xE9"));
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QVERIFY(f.desktop.Messages[0].Text.find("cannot be stored") != std::string::npos);
        QCOMPARE(f.saves, 1);
    }

    void AddButtonAsksForTheNameAndKnowsTheLimit() {
        Fixture f;
        f.desktop.TextAnswers = {std::string("Gamma"), std::nullopt, std::string("")};
        for (int i = 0; i < 3; ++i) f.page->AddProject()->click();
        QCOMPARE(f.desktop.TextPrompts.size(), size_t(3));
        QCOMPARE(f.state.ThePlan->NrProjects, 1);
        QCOMPARE(f.state.ThePlan->Projects[0].Name, std::string("Gamma"));
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.page->ScrollBar1()->maximum(), 1);

        f.state.ThePlan->NrProjects = 100;
        f.desktop.TextAnswers = {std::string("One too many")};
        f.page->AddProject()->click();
        QCOMPARE(f.desktop.Messages.back().Text, std::string("Maximum number of projects is: 100"));
        QCOMPARE(f.state.ThePlan->NrProjects, 100);
    }

    void DeleteMovesTheRestDownAndSavesAlsoAfterCancel() {
        Fixture f;
        f.AddProjects(3);
        f.page->RunNameList = [&](TDeleteForm& form) {
            if (form.windowTitle() != QStringLiteral("Delete entire project") ||
                test::Child<QPushButton>(form, "Button1")->text() != "Delete")
                return int(QDialog::Rejected);
            test::Child<QListWidget>(form, "ListBox1")->setCurrentRow(1);
            f.desktop.YesNoCancelAnswers.push_back(Answer::Yes);
            form.Button1Click();
            return form.result();
        };
        f.page->DeleteProject()->click();
        QCOMPARE(f.state.ThePlan->NrProjects, 2);
        QCOMPARE(f.state.ThePlan->Projects[1].Name, std::string("P3"));
        QCOMPARE(f.page->RowEdit(1)->text(), QStringLiteral("P3"));
        QCOMPARE(f.saves, 1);
        f.page->RunNameList = [](TDeleteForm&) { return int(QDialog::Rejected); };
        f.page->DeleteProject()->click();
        QCOMPARE(f.state.ThePlan->NrProjects, 2);
        QCOMPARE(f.saves, 2);
    }

    void EnteringProjectTwelveFromPositionNineAndLeavingReturnsThere() {
        Fixture f;
        f.AddProjects(20);
        f.page->ScrollBar1()->setValue(9);
        QCOMPARE(f.page->RowEdit(3)->text(), QStringLiteral("P13"));
        QSignalSpy captions(f.page, &ProjectsPage::CaptionChanged);
        f.EnterProjectRow(3);
        QVERIFY(f.state.View.SingleProjectView);
        QCOMPARE(int(f.state.View.CurrentProject), 12);
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("Veldrin - P13"));
        QCOMPARE(f.page->ScrollBar1()->value(), 0);
        for (int r = 1; r < kRowCount; ++r) QVERIFY(f.page->RowButton(r)->isHidden());
        QVERIFY(!f.page->RowButton(0)->isHidden());
        QCOMPARE(f.page->RowButton(0)->icon().actualSize(QSize(10, 10)), QSize(10, 10));
        f.page->RowButton(0)->click();
        QVERIFY(!f.state.View.SingleProjectView);
        QCOMPARE(f.page->ScrollBar1()->value(), 9);
        QCOMPARE(int(f.state.View.TopProject), 9);
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("P10"));
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("Veldrin - Overview"));
        for (int r = 1; r < kRowCount; ++r) QVERIFY(!f.page->RowButton(r)->isHidden());
        // The button of an empty row enters nothing.
        f.page->ScrollBar1()->setValue(13);
        f.EnterProjectRow(7);
        QVERIFY(!f.state.View.SingleProjectView);
    }

    void HoverOverAnEventShowsItsCategoryAndDescription() {
        Fixture f;
        f.AddProjects(1);
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        f.ProcessOf(0, 0).Name = "Build";
        const double first = f.state.View.FirstDate;
        f.ProcessOf(0, 0).Events[0] = {"Design", 0, first + 4, first + 5};
        f.ProcessOf(0, 0).NrEvents = 1;
        f.EnterProjectRow(0);
        QSignalSpy status(f.page, &ProjectsPage::StatusTextChanged);
        f.Hover(0, 4);
        QVERIFY(f.page->Yellow()->isVisible());
        QCOMPARE(f.page->YellowLabel()->text(), QStringLiteral("Programming - Design"));
        QCOMPARE(int(f.state.View.CurrentEvent), 0);
        QCOMPARE(f.state.View.PointerDate, first + 4);
        QCOMPARE(status.last().at(0).toInt(), 1);
        QCOMPARE(status.last().at(1).toString(),
                 QStringLiteral("Date: ") + QString::fromStdString(LongDateText(first + 4, f.state.Regional)));
        // Centred under the day, just below the row.
        const QRect hint = f.page->Yellow()->geometry();
        const QPoint cell = f.page->ProjectBar(0)->mapTo(f.page, QPoint(f.DayX(0, 4), 0));
        QVERIFY(qAbs(hint.center().x() - cell.x()) <= 2);
        QVERIFY(hint.top() >= f.page->RowPanel(0)->geometry().bottom());
        // An empty day of the row leaves it; the date line hides it.
        f.Hover(0, 9);
        QVERIFY(f.page->Yellow()->isVisible());
        QCOMPARE(int(f.state.View.CurrentEvent), -1);
        // Another bar never hides it (away from the hint, which would: it lies over row 1).
        f.Hover(2, 20);
        QVERIFY(f.page->Yellow()->isVisible());
        QTest::mouseMove(f.page->DateLine(), QPoint(20, 4));
        QApplication::processEvents();
        QVERIFY(!f.page->Yellow()->isVisible());
    }

    void HintShowsDescriptionsAsTypedAndGoesWhenThePointerLeavesThePage() {
        Fixture f;
        f.AddProjects(1);
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        f.ProcessOf(0, 0).Name = "Build";
        const double first = f.state.View.FirstDate;
        f.ProcessOf(0, 0).Events[0] = {"<s>Draft</s>", 0, first + 2, first + 2};
        f.ProcessOf(0, 0).Events[1] = {"Review <draft> & <b>sign</b>", 0, first + 6, first + 6};
        f.ProcessOf(0, 0).NrEvents = 2;
        f.EnterProjectRow(0);
        for (int day : {2, 6}) {
            f.Hover(0, day);
            QVERIFY(f.page->Yellow()->isVisible());
            const QString text = QStringLiteral("Programming - ") +
                                 QString::fromStdString(f.ProcessOf(0, 0).Events[day == 2 ? 0 : 1].Description);
            QCOMPARE(f.page->YellowLabel()->text(), text);
            // Laid out as rich text, the tags would vanish and the label come out narrower.
            const int whole = f.page->YellowLabel()->fontMetrics().horizontalAdvance(text);
            QVERIFY2(f.page->YellowLabel()->width() >= whole,
                     qPrintable(QStringLiteral("%1 < %2").arg(f.page->YellowLabel()->width()).arg(whole)));
            QVERIFY(f.page->Yellow()->width() >= whole + 10);
        }
        // Onto the tab bar: off the page, so off the day the hint spoke of.
        QTest::mouseMove(f.tabs.tabBar(), f.tabs.tabBar()->rect().center());
        QApplication::processEvents();
        QVERIFY(!f.page->Yellow()->isVisible());
        // Back on the bar it comes again, and leaving the window takes it away too.
        f.Hover(0, 6);
        QVERIFY(f.page->Yellow()->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.page, &leave);
        QVERIFY(!f.page->Yellow()->isVisible());
    }

    void TheEventDialogIsPlacedFromItsShownSizeOnItsFirstOpening() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The window high on the screen, and low, where the dialog must be lifted.
        for (int windowTop : {area.top() + 20, area.bottom() - 250}) {
            Fixture f;
            f.tabs.move(area.left() + 20, windowTop);
            QTest::qWait(50);
            f.AddProjects(1);
            f.state.ThePlan->Projects[0].NrProcesses = 1;
            f.ProcessOf(0, 0).Name = "Build";
            f.EnterProjectRow(0);
            std::vector<QRect> placed;
            bool whole = true;
            f.event->RunModal = [&]() -> int {
                f.event->show();
                if (!QTest::qWaitForWindowExposed(f.event.get())) qWarning("the event dialog was not exposed");
                placed.push_back(f.event->frameGeometry());
                whole = whole && f.event->width() >= f.event->sizeHint().width() &&
                        f.event->height() >= f.event->sizeHint().height();
                f.event->hide();
                return QDialog::Rejected;
            };
            f.Click(0, 3);
            f.Click(0, 3);
            QCOMPARE(placed.size(), size_t(2));
            QVERIFY(whole);
            // The first opening lands where the later ones do, whole on the screen.
            QCOMPARE(placed[0], placed[1]);
            QVERIFY2(area.contains(placed[0]), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                              .arg(placed[0].x()).arg(placed[0].y())
                                                              .arg(placed[0].width()).arg(placed[0].height())
                                                              .arg(area.width()).arg(area.height())));
        }
    }

    void TabReachesTheRowsNameBoxesButtonsAndBars() {
        Fixture f;
        f.AddProjects(2);
        f.page->RowEdit(0)->setFocus(Qt::TabFocusReason);
        QStringList order;
        for (QWidget* w = QApplication::focusWidget(); w && order.size() < 12; w = QApplication::focusWidget()) {
            order << w->objectName();
            if (w == f.page->AddProject()) break;
            QTest::keyClick(w, Qt::Key_Tab);
        }
        // Two projects, then the empty row where a third would go; the boxes under it,
        // which would only say that empty slots cannot exist, are left to the mouse.
        QCOMPARE(order, (QStringList{"Edit1", "BitBtn1", "ProjectBar1", "Edit2", "BitBtn2", "ProjectBar2", "Edit3",
                                     "AddProject"}));
        QVERIFY(f.desktop.Messages.empty());
    }

    void PlanningAnEventFromTheKeyboard() {
        Fixture f;
        f.AddProjects(1);
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        f.ProcessOf(0, 0).Name = "Build";
        const double first = f.state.View.FirstDate;
        f.ProcessOf(0, 0).Events[0] = {"Design", 0, first + 2, first + 2};
        f.ProcessOf(0, 0).NrEvents = 1;
        PaintBox* bar = f.page->ProjectBar(0);
        // By Tab, through the name box and the row's button, as a keyboard user comes.
        f.page->RowEdit(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.page->RowEdit(0), Qt::Key_Tab);
        QTest::keyClick(f.page->RowButton(0), Qt::Key_Tab);
        QVERIFY(bar->hasFocus());
        // Alt+Right enters the project: the row is now its process.
        QTest::keyClick(bar, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(f.state.View.SingleProjectView);
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("Build"));
        QVERIFY(bar->hasFocus());
        QFrame* cursor = bar->findChild<QFrame*>(QStringLiteral("DayCursor"));
        QVERIFY(cursor && cursor->isVisible());

        // Two days on: the cursor frames day 2, whose event the hint and the status bar show.
        QSignalSpy status(f.page, &ProjectsPage::StatusTextChanged);
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(f.page->Keyboard()->CursorDay(), 2);
        const int pitch = DayPitch(bar->width(), f.state.View.ViewDays);
        QCOMPARE(cursor->x(), CellLeft(2, pitch));
        QCOMPARE(f.state.View.PointerDate, first + 2);
        QVERIFY(f.page->Yellow()->isVisible());
        QCOMPARE(f.page->YellowLabel()->text(), QStringLiteral("Programming - Design"));
        QCOMPARE(status.last().at(1).toString(),
                 QStringLiteral("Date: ") + QString::fromStdString(LongDateText(first + 2, f.state.Regional)));
        // Enter on the event opens it, as a click does.
        QTest::keyClick(bar, Qt::Key_Return);
        QCOMPARE(f.dialogsShown, 1);
        QCOMPARE(f.shownTitle, QStringLiteral("Modify event"));
        // One day on, an empty day: Enter creates there.
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Return);
        QCOMPARE(f.dialogsShown, 2);
        QCOMPARE(f.shownTitle, QStringLiteral("Create new event"));
        QCOMPARE(f.shownStart, QString::fromStdString(f.state.Dates->Format(first + 3)));

        // Past the last day the plan scrolls on under the cursor.
        QTest::keyClick(bar, Qt::Key_End);
        const int last = f.page->Keyboard()->CursorDay();
        QVERIFY(last > 20);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(f.state.View.FirstDate, first + 1);
        QCOMPARE(f.page->Keyboard()->CursorDay(), last);
        QCOMPARE(f.state.View.PointerDate, first + 1 + last);
        QTest::keyClick(bar, Qt::Key_Home);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(f.state.View.FirstDate, first);
        QCOMPARE(f.page->Keyboard()->CursorDay(), 0);

        // Alt+Left leaves the project again.
        QTest::keyClick(bar, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(!f.state.View.SingleProjectView);
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("P1"));
        // Leaving the bar takes the cursor and the hint with it.
        f.page->AddProject()->setFocus(Qt::TabFocusReason);
        QVERIFY(!cursor->isVisible());
        QVERIFY(!f.page->Yellow()->isVisible());
    }

    void AllProjectsHintListsTheCategoriesInProcessOrder() {
        Fixture f;
        f.AddProjects(1);
        const double first = f.state.View.FirstDate;
        f.state.ThePlan->Projects[0].NrProcesses = 2;
        f.ProcessOf(0, 0).Events[0] = {"a", 1, first + 2, first + 2};
        f.ProcessOf(0, 0).NrEvents = 1;
        f.ProcessOf(0, 1).Events[0] = {"b", 2, first, first + 6};
        f.ProcessOf(0, 1).NrEvents = 1;
        f.Hover(0, 2);
        QCOMPARE(f.page->YellowLabel()->text(), QStringLiteral("Graphics\nDebugging"));
        QCOMPARE(int(f.state.View.CurrentProject), 0);
        // A click in the overview opens nothing.
        f.Click(0, 2);
        QCOMPARE(f.dialogsShown, 0);
    }

    void ClicksOpenTheEventDialogInTheSingleProjectView() {
        Fixture f;
        f.AddProjects(1);
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        f.ProcessOf(0, 0).Name = "Build";
        const double first = f.state.View.FirstDate;
        Process& build = f.ProcessOf(0, 0);
        for (int e = 0; e < 9; ++e) build.Events[e] = {"E" + std::to_string(e), 1, first + 20 + e, first + 20 + e};
        build.NrEvents = 9;
        f.EnterProjectRow(0);

        f.Click(0, 3);
        QCOMPARE(f.dialogsShown, 1);
        QCOMPARE(f.shownTitle, QStringLiteral("Create new event"));
        QCOMPARE(f.shownStart, QString::fromStdString(f.state.Dates->Format(first + 3)));
        QCOMPARE(f.shownEnd, QString::fromStdString(f.state.Dates->Format(first + 4)));
        QCOMPARE(f.shownDescription, QString());

        f.Click(0, 22);
        QCOMPARE(f.dialogsShown, 2);
        QCOMPARE(f.shownTitle, QStringLiteral("Modify event"));
        QCOMPARE(f.shownDescription, QStringLiteral("E2"));
        QCOMPARE(f.shownStart, QString::fromStdString(f.state.Dates->Format(first + 22)));

        // With ten events an empty day opens nothing, and says nothing.
        build.Events[9] = {"E9", 1, first + 29, first + 29};
        build.NrEvents = 10;
        f.Click(0, 3);
        QCOMPARE(f.dialogsShown, 2);
        QVERIFY(f.desktop.Messages.empty());
        // An empty row opens nothing; a right click there leaves the project.
        f.Click(0 + 1, 3);
        QCOMPARE(f.dialogsShown, 2);
        QVERIFY(f.state.View.SingleProjectView);
        f.Click(1, 3, Qt::RightButton);
        QVERIFY(!f.state.View.SingleProjectView);
    }

    // The middle of an event moves it whole, its first or last day moves that end; each
    // drag is one undo step, saved as any edit, and no dialog opens.
    void DraggingAnEventReschedulesIt() {
        Fixture f;
        f.OneProcessWith({{5, 7}, {20, 21}});
        PaintBox* bar = f.page->ProjectBar(0);
        f.Hover(0, 6);
        QCOMPARE(bar->cursor().shape(), Qt::SizeAllCursor);
        f.Hover(0, 7);
        QCOMPARE(bar->cursor().shape(), Qt::SizeHorCursor);

        f.Press(0, 6);
        f.DragOver(0, 8);
        f.DragOver(0, 9);
        // While dragging the hint gives the dates the event would take.
        QVERIFY(f.page->Yellow()->isVisible());
        QCOMPARE(f.page->YellowLabel()->text(),
                 QString::fromStdString(f.state.Dates->Format(f.state.View.FirstDate + 8) + " - " +
                                        f.state.Dates->Format(f.state.View.FirstDate + 10)));
        QCOMPARE(f.Days(), (Spans{{5, 7}, {20, 21}}));
        f.Release(0, 9);
        QCOMPARE(f.Days(), (Spans{{8, 10}, {20, 21}}));
        QCOMPARE(f.dialogsShown, 0);
        QCOMPARE(f.saves, 1);
        QVERIFY(test::ReadFile(f.state.ProjectFile).find(f.state.Dates->Format(f.state.View.FirstDate + 8)) !=
                std::string::npos);
        QCOMPARE(f.state.Undo.UndoText(), std::string("Undo move event 'E0'"));

        // The last day, dragged onto the next event, slides it as the dialog would.
        f.Press(0, 10);
        f.DragOver(0, 20);
        f.Release(0, 20);
        QCOMPARE(f.Days(), (Spans{{8, 20}, {21, 22}}));
        QCOMPARE(f.state.Undo.UndoText(), std::string("Undo change event 'E0'"));
        QCOMPARE(f.saves, 2);

        f.state.Undo.Undo(*f.state.ThePlan, f.state.Catagories);
        f.state.Undo.Undo(*f.state.ThePlan, f.state.Catagories);
        QCOMPARE(f.Days(), (Spans{{5, 7}, {20, 21}}));
        // A press and release on the same day is still a click that opens the event.
        f.Click(0, 6);
        QCOMPARE(f.dialogsShown, 1);
        QCOMPARE(f.shownTitle, QStringLiteral("Modify event"));
    }

    void EscapeOrARefusalLeavesTheEventWhereItWas() {
        Fixture f;
        f.OneProcessWith({{5, 7}, {20, 21}});
        f.Press(0, 5);
        f.DragOver(0, 2);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.page, Qt::Key_Escape);
        f.DragOver(0, 1);
        f.Release(0, 1);
        QCOMPARE(f.Days(), (Spans{{5, 7}, {20, 21}}));
        QCOMPARE(f.saves, 0);
        QCOMPARE(f.dialogsShown, 0);
        QVERIFY(!f.page->Yellow()->isVisible());

        // With the dialog's "Do not create event" choice a collision is refused, saying why.
        test::Child<QRadioButton>(*f.event, "Donotmove")->setChecked(true);
        f.Press(0, 6);
        f.DragOver(0, 19);
        f.Release(0, 19);
        QCOMPARE(f.Days(), (Spans{{5, 7}, {20, 21}}));
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QCOMPARE(f.desktop.Messages[0].Text, std::string(kCollision));
        QCOMPARE(f.saves, 0);
    }

    // Ctrl+arrows move the event under the day cursor, Ctrl+Shift+arrows its last day; the
    // cursor goes along so that the next chord moves the same event.
    void ChordsRescheduleTheEventUnderTheDayCursor() {
        Fixture f;
        f.OneProcessWith({{2, 3}});
        PaintBox* bar = f.page->ProjectBar(0);
        bar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar, Qt::Key_Home);
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right);
        QTest::keyClick(bar, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(bar, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(f.Days(), (Spans{{4, 5}}));
        QTest::keyClick(bar, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(bar, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.Days(), (Spans{{4, 7}}));
        QCOMPARE(f.page->Keyboard()->CursorDay(), 7);
        QTest::keyClick(bar, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.Days(), (Spans{{4, 6}}));
        QCOMPARE(f.saves, 5);
        // On an empty day the chord moves nothing.
        QTest::keyClick(bar, Qt::Key_End);
        QTest::keyClick(bar, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(f.Days(), (Spans{{4, 6}}));
        QCOMPARE(f.saves, 5);
    }

    void TheBoxFramesTheDaysBeingEdited() {
        Fixture f;
        f.AddProjects(1);
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        f.ProcessOf(0, 0).Name = "Build";
        const double first = f.state.View.FirstDate;
        f.ProcessOf(0, 0).Events[0] = {"later", 0, first + 6, first + 9};
        f.ProcessOf(0, 0).NrEvents = 1;
        f.EnterProjectRow(0);
        QImage seen;
        f.event->RunModal = [&] {
            seen = f.page->RenderBar(0);
            return int(QDialog::Rejected);
        };
        f.Click(0, 5);
        const int pitch = DayPitch(seen.width(), 31);
        QCOMPARE(QColor(seen.pixel(5 * pitch, seen.height() / 2)), QColor(Qt::white));
        QCOMPARE(QColor(seen.pixel(7 * pitch, seen.height() / 2)), QColor(Qt::white));
        // The box's right edge lies inside the event's cell of day 7, and is gone once the
        // dialog has closed.
        QImage after = f.page->RenderBar(0);
        QCOMPARE(QColor(after.pixel(7 * pitch, after.height() / 2)), QColor(255, 0, 0));
    }
};

VELDRIN_GUI_TEST_MAIN(PlanViewEditingTest)
#include "PlanViewEditingTest.moc"
