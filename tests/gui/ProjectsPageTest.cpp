/*
 * Puts the projects page into a tab widget under a fixed clock and compares its pixels, positions
 * and view state with worked-out numbers. A test writes straight into the plan inside AppState,
 * then calls DrawEverything or SetScrollBarValues, because the page does not learn of such a
 * change by itself. Scroll bars and buttons work the other way: they change the view in AppState,
 * which the test reads back. Colours are sampled from the image RenderBar returns. The last test
 * needs no page and checks the scaling of a plain window.
 */
#include <QImage>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "plan/DayNumber.h"
#include "planview/PaintBox.h"
#include "planview/ProjectsPage.h"
#include "planview/QtCanvas.h"
#include "planview/ViewGeometry.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// 1 March 2026, a Sunday.
const double kMarch1 = *EncodeDate(2026, 3, 1);

// Fills the slot after the last used one and then raises the count, so Projects must have room for
// one more.
void AddProject(Plan& plan, const std::string& name) { plan.Projects[plan.NrProjects++].Name = name; }

// Both days are included: an event from day 7 to day 8 colours two cells. The process count of the
// project is not touched, so a test sets NrProcesses itself.
void AddEvent(Process& p, int catagory, double start, double end) {
    p.Events[p.NrEvents++] = {"e", static_cast<std::int8_t>(catagory), start, end};
}

// The page in a page control of the main window's start size, as it sits there.
struct Fixture {
    // The order of the members matters: they are destroyed from the last to the first, so tabs
    // goes first and takes the page with it while the state and desktop given to the page still
    // exist. The page pointer owns nothing.
    AppState state;
    test::FakeDesktop desktop;
    QTabWidget tabs;
    ProjectsPage* page = nullptr;

    Fixture() {
        // This is 11 March at about 09:36. It has to be set before PreparePlanView, which takes
        // its first date from the clock: 11 - 3 = 8 March, with the time of day dropped.
        desktop.NowValue = kMarch1 + 10.4;
        PreparePlanView(state.View, desktop.Now());
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ProjectsPage(state, desktop, desktop, holder);
        layout->addWidget(page);
        tabs.addTab(holder, QStringLiteral("Projects"));
        tabs.resize(536, 297);
        tabs.show();
        // One turn of the event loop lets the pending layout and resize events run; sizes read
        // earlier could be out of date.
        QTest::qWait(0);
    }
    // Samples one pixel just right of the middle of a day's cell, clear of lines at its edges. Day
    // 0 is the leftmost day, and a negative y means half the bar's height. With a pitch of 10 the
    // pixel lies 6 to the right of CellLeft.
    QRgb Cell(int row, int day, int y = -1) {
        QImage image = page->RenderBar(row);
        int pitch = DayPitch(image.width(), state.View.ViewDays);
        return image.pixel(CellLeft(day, pitch) + pitch / 2 + 1, y < 0 ? image.height() / 2 : y);
    }
    QRgb Window() const { return page->palette().color(QPalette::Base).rgb(); }
};

QRgb Rgb32(std::int32_t catagoryColor) { return ToQColor(RgbOfColor(catagoryColor)).rgb(); }

}  // namespace

class ProjectsPageTest : public QObject {
    Q_OBJECT
private slots:
    void RendersThePlanOnTheRealPage() {
        Fixture f;
        Plan& plan = *f.state.ThePlan;
        AddProject(plan, "Web site");
        AddProject(plan, "Shop");
        plan.Projects[0].NrProcesses = 2;
        // The view starts at kMarch1 + 7, so this event covers days 0 and 1, and the next one day
        // 1 alone.
        AddEvent(plan.Projects[0].Processes[0], 0, kMarch1 + 7, kMarch1 + 8);
        AddEvent(plan.Projects[0].Processes[1], 1, kMarch1 + 8, kMarch1 + 8);
        f.page->DrawEverything();

        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("Web site"));
        QCOMPARE(f.page->RowEdit(1)->text(), QStringLiteral("Shop"));
        QCOMPARE(f.page->RowEdit(2)->text(), QString());
        // The view starts at today - 3 = 8 March: day 0 holds the first event alone,
        // day 1 both, process 0's colour on top.
        QCOMPARE(f.Cell(0, 0), Rgb32(255));
        // The two samples of day 1 lie two rows inside the bar, from the top here and from the
        // bottom below, so the exact row where the colours meet does not matter.
        QCOMPARE(f.Cell(0, 1, 2), Rgb32(255));
        QImage bar = f.page->RenderBar(0);
        QCOMPARE(f.Cell(0, 1, bar.height() - 3), Rgb32(16711680));
        QCOMPARE(f.Cell(0, 2), f.Window());
        QCOMPARE(f.Cell(1, 0), f.Window());
        // Today, day 3, has its double frame: two black columns at the cell's left.
        int pitch = DayPitch(bar.width(), 31);
        QCOMPARE(QColor(bar.pixel(CellLeft(3, pitch) + 1, bar.height() / 2)), QColor(Qt::black));
        // The background begins at this column, so the frame reaches no further into the cell.
        QCOMPARE(QColor(bar.pixel(CellLeft(3, pitch) + 2, bar.height() / 2)).rgb(), f.Window());
        // The bar fills its panel inside the one-pixel border.
        QCOMPARE(f.page->ProjectBar(0)->width(), f.page->RowPanel(0)->width() - 2);
    }

    void BoxStaysUntilTheNextFullRedraw() {
        Fixture f;
        AddProject(*f.state.ThePlan, "Web site");
        f.state.ThePlan->Projects[0].NrProcesses = 1;
        const double first = f.state.View.FirstDate;
        // The event runs under the whole box, so without the box both sampled columns would have
        // the event's colour.
        AddEvent(f.state.ThePlan->Projects[0].Processes[0], 0, first, first + 5);
        f.page->DrawEverything();
        f.page->DrawBox(0, first + 1, first + 2);
        QImage bar = f.page->RenderBar(0);
        int pitch = DayPitch(bar.width(), 31);
        // The box includes both its days: its left line is at 1 * pitch, where day 1 begins, and
        // its right line at 3 * pitch, where day 2 ends.
        QCOMPARE(QColor(bar.pixel(pitch, bar.height() / 2)), QColor(Qt::white));
        QCOMPARE(QColor(bar.pixel(3 * pitch, bar.height() / 2)), QColor(Qt::white));
        f.page->DrawEverything();
        bar = f.page->RenderBar(0);
        QCOMPARE(bar.pixel(pitch, bar.height() / 2), Rgb32(255));
    }

    void HorizontalBarMovesTheViewByOneAndSevenDays() {
        Fixture f;
        const double start = f.state.View.FirstDate;
        QScrollBar* bar = f.page->ScrollBar2();
        QCOMPARE(bar->minimum(), -200);
        QCOMPARE(bar->maximum(), 200);
        QCOMPARE(bar->value(), 0);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.state.View.FirstDate, start + 1);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A single step of 1 and a page step of 7 add up to 8.
        QCOMPARE(f.state.View.FirstDate, start + 8);
        bar->setValue(-200);
        bar->setValue(200);
        QCOMPARE(f.state.View.FirstDate, start + 200);
        // "Today" leaves the bar where it is.
        f.page->TodayJump()->click();
        // This is today - 3 again, the same date as start. From here on the bar's value no longer
        // tells how far the view has moved.
        QCOMPARE(f.state.View.FirstDate, kMarch1 + 7);
        QCOMPARE(bar->value(), 200);
    }

    void ScaleButtonsStepAndStop() {
        Fixture f;
        const double first = f.state.View.FirstDate;
        f.page->ScaleViewDown()->click();
        QCOMPARE(f.state.View.ViewDays, 21);
        f.page->ScaleViewUp()->click();
        f.page->ScaleViewUp()->click();
        // The scale goes from 21 through 31 to 93 days, and a further click changes nothing. The
        // first date stays, so the view grows and shrinks at its right end.
        QCOMPARE(f.state.View.ViewDays, 93);
        f.page->ScaleViewUp()->click();
        QCOMPARE(f.state.View.ViewDays, 93);
        QCOMPARE(f.state.View.FirstDate, first);
    }

    void VerticalRangeFollowsThePlanAndAShrinkMovesTheRows() {
        Fixture f;
        Plan& plan = *f.state.ThePlan;
        for (int i = 0; i < 9; ++i) AddProject(plan, "P" + std::to_string(i));
        f.page->SetScrollBarValues();
        QScrollBar* bar = f.page->ScrollBar1();
        QCOMPARE(bar->minimum(), 0);
        // Nine projects less the page step of 7 give 2. At that end P2 to P8 fill rows 0 to 6 and
        // row 7 stays empty.
        QCOMPARE(bar->maximum(), 2);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 7);
        bar->setValue(2);
        QCOMPARE(int(f.state.View.TopProject), 2);
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("P2"));
        QCOMPARE(f.page->RowEdit(6)->text(), QStringLiteral("P8"));
        QCOMPARE(f.page->RowEdit(7)->text(), QString());
        plan.NrProjects = 3;
        // Three projects would fit without scrolling, yet the maximum stays at 1. The old value 2
        // is now out of range, so the top project moves to 1 and row 0 shows P1.
        f.page->SetScrollBarValues();
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(int(f.state.View.TopProject), 1);
        QCOMPARE(f.page->RowEdit(0)->text(), QStringLiteral("P1"));
    }

    void AWiderWindowStretchesTheBarsAndMovesToday() {
        Fixture f;
        const int bar = f.page->ProjectBar(0)->width();
        const int dateLine = f.page->DateLine()->width();
        // The position is taken in page coordinates, so it holds even if the button sits inside
        // another widget.
        const QPoint today = f.page->TodayJump()->mapTo(f.page, QPoint(0, 0));
        // The date line is as wide as a row panel, which is the bar plus one border pixel on
        // either side.
        QCOMPARE(dateLine, bar + 2);
        f.tabs.resize(f.tabs.width() + 20, f.tabs.height());
        QTest::qWait(0);
        for (int r = 0; r < kRowCount; ++r) QCOMPARE(f.page->ProjectBar(r)->width(), bar + 20);
        QCOMPARE(f.page->DateLine()->width(), dateLine + 20);
        QCOMPARE(f.page->TodayJump()->mapTo(f.page, QPoint(0, 0)), today + QPoint(20, 0));
    }

    void RowsTakeTheirHeightFromThePageControl() {
        Fixture f;
        // The row height is what the tab widget's height leaves after 151, shared by 8 rows: (351
        // - 151) / 8 = 25. The rows then lie 25 + 4 = 29 apart.
        f.tabs.resize(600, 151 + 8 * 25);
        QTest::qWait(0);
        for (int r = 0; r < kRowCount; ++r) {
            QCOMPARE(f.page->RowPanel(r)->y(), 14 + 29 * r);
            QCOMPARE(f.page->RowPanel(r)->height(), 25);
            QCOMPARE(f.page->RowEdit(r)->y(), f.page->RowPanel(r)->y());
            QCOMPARE(f.page->RowEdit(r)->height(), 25);
        }
        QCOMPARE(f.page->DateLine()->y(), 14 - f.page->DateLine()->height() - 1);
        // The last row starts at 14 + 203 = 217 and ends at 242; the bar follows 3 pixels below,
        // at 245.
        QCOMPARE(f.page->ScrollBar2()->y(), 14 + 29 * 7 + 25 + 3);
        QCOMPARE(f.page->ScrollBar1()->y(), 14);
        // QRect's bottom() is the last row inside the rectangle, hence the + 1.
        QCOMPARE(f.page->ScrollBar1()->geometry().bottom() + 1, f.page->ScrollBar2()->y());
        // Too low for the formula: every row keeps one pixel, in order.
        f.tabs.resize(600, 120);
        QTest::qWait(0);
        for (int r = 0; r < kRowCount; ++r) QCOMPARE(f.page->RowPanel(r)->height(), 1);
        QVERIFY(f.page->RowPanel(7)->y() > f.page->RowPanel(6)->y());
    }

    void WindowScaleIsAFractionOfTheScreenCentred() {
        QWidget window;
        window.resize(300, 200);
        window.show();
        QTest::qWait(0);
        ScaleWindowFixed(&window, 0.5);
        QRect screen = window.screen()->geometry();
        Rect expected = FixedWindowGeometry(screen.width(), screen.height(), 0.5);
        QCOMPARE(window.frameGeometry().size(), QSize(expected.Width, expected.Height));
        // FixedWindowGeometry knows just the screen's size, so the screen's own origin is added;
        // it is not zero on each screen of a desktop with several. Size and position are those of
        // the window with its frame.
        QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft() + QPoint(expected.Left, expected.Top));
        QVERIFY(window.isVisible());
    }
};

VELDRIN_GUI_TEST_MAIN(ProjectsPageTest)
#include "ProjectsPageTest.moc"
