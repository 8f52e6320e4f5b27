/*
 * Starts the main window on a small plan file and measures whether its texts fit: controls on the
 * tab pages, list columns and dialog title bars. A needed width is worked out from the widget's
 * font, or from its size hint, and compared with the width the widget really has. Findings are
 * gathered as strings and checked in one go, so a failing run names each control that is too
 * small. Measuring works only on a window that has been shown and laid out, which is why the tests
 * wait for exposure and process events first. Fake desktop and settings objects are renewed before
 * each test, while the scratch directory serves the whole run.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "dialogs/DialogPlacement.h"
#include "appointments/AppointmentsPage.h"
#include "appointments/Appointments.h"
#include "plan/DayNumber.h"
#include "planview/ProjectsPage.h"
#include "planview/ViewGeometry.h"
#include "shell/HovedForm.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/AddTimeProjectUnit.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// A text as the widget draws it: mnemonics out.
QString Shown(QString text) { return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))); }

// Each qobject_cast picks the branch that makes the static_cast beside it valid. A widget of
// another kind gets an empty text, so only its class and object name identify it.
QString Where(const QWidget* w) {
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             qobject_cast<const QLabel*>(w)      ? static_cast<const QLabel*>(w)->text()
             : qobject_cast<const QAbstractButton*>(w) ? static_cast<const QAbstractButton*>(w)->text()
             : qobject_cast<const QLineEdit*>(w)  ? static_cast<const QLineEdit*>(w)->text()
             : qobject_cast<const QGroupBox*>(w)  ? static_cast<const QGroupBox*>(w)->title()
                                                  : QString());
}

// What the widget needs across to show its text whole, from its font's metrics.
int NeededWidth(const QWidget* w) {
    const QFontMetrics m = w->fontMetrics();
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // Zero tells CutTexts to leave the widget alone. A word-wrapped label has no single needed
        // width, since it can break its text over more lines.
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) return 0;
        int widest = 0;
        // Lines are measured one by one and the widest counts. Shown turns "&Save" into "Save" and
        // "A && B" into "A & B", so the marks add no width.
        for (const QString& line : Shown(label->text()).split(u'\n')) widest = std::max(widest, m.horizontalAdvance(line));
        return widest + 2 * label->frameWidth() + 2 * label->margin() + label->contentsMargins().left() +
               label->contentsMargins().right() - 2 * label->frameWidth();
    }
    // The size hint covers the indicator and its spacing as well as the text, which font metrics
    // alone would miss.
    if (auto* check = qobject_cast<const QCheckBox*>(w)) return check->text().isEmpty() ? 0 : check->sizeHint().width();
    if (auto* radio = qobject_cast<const QRadioButton*>(w)) return radio->sizeHint().width();
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return button->text().isEmpty() ? 0 : m.horizontalAdvance(Shown(button->text())) + 8;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // What the field shows: its text, or the mask's room when empty.
        const QString text = edit->text().isEmpty() ? QString() : edit->text();
        // An empty field needs nothing. Otherwise 8 pixels are allowed on top of the text, so a 60
        // pixel text asks for 68.
        return text.isEmpty() ? 0 : m.horizontalAdvance(text) + 8;
    }
    if (auto* box = qobject_cast<const QGroupBox*>(w)) return box->title().isEmpty() ? 0 : m.horizontalAdvance(Shown(box->title())) + 16;
    return 0;
}

// Every text-bearing control of the window on the current page: whole, and not cut off
// by what holds it.
QStringList CutTexts(QWidget& window) {
    QStringList problems;
    const QList<QWidget*> all = window.findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Widgets on tab pages that are not current are invisible, so one call covers one page;
        // CheckEveryPage turns the pages. The second test drops children of dialogs, which
        // findChildren also reaches through their parent.
        if (!w->isVisible() || w->window() != &window) continue;
        if (w->objectName() == QStringLiteral("YellowLabel")) continue;  // the hint sizes itself
        const int need = NeededWidth(w);
        // A need of zero skips the height and clipping checks below too, not just the width.
        if (need == 0) continue;
        if (w->width() < need)
            problems << QStringLiteral("%1: %2 wide, needs %3").arg(Where(w)).arg(w->width()).arg(need);
        // One line of the font is the least height asked for, also for a label with several lines.
        const int tall = w->fontMetrics().height();
        if (w->height() < tall) problems << QStringLiteral("%1: %2 high, needs %3").arg(Where(w)).arg(w->height()).arg(tall);
        // Cut by a parent: the part of the widget its ancestors leave visible.
        QRect visible = w->rect();
        // Each step moves the rectangle into the parent's coordinates and trims it to the parent.
        // A widget 40 wide at x 90 in a parent 100 wide keeps 10 pixels. The loop ends in window
        // coordinates, so the result can be compared with the untrimmed rectangle below.
        for (QWidget* p = w; p != &window && p->parentWidget(); p = p->parentWidget()) {
            visible.translate(p->pos());
            visible &= p->parentWidget()->rect();
        }
        const QRect whole(w->mapTo(&window, QPoint(0, 0)), w->size());
        // Whole rectangles are compared, so a cut in height is reported as well; the two widths in
        // the message are then equal.
        if (visible != whole)
            problems << QStringLiteral("%1: only %2 of %3 pixels across shown")
                            .arg(Where(w)).arg(visible.width()).arg(whole.width());
    }
    return problems;
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    // Forms are locals of the tests, so they are gone before init replaces this object and the
    // desktop.
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;

    // Writes the plan file afresh and replaces the settings map as a whole, so a test gets the
    // same single project whatever ran before. The result can be null, and callers check it before
    // use.
    std::unique_ptr<TForm1> Started() {
        const std::string plan = dir->File("Projects.txt");
        test::WriteFile(plan, "[Projects]\r\n1\r\n\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n");
        settings.Values = {{"Version info", "Version 1.0"}, {"Autosave", "Yes"},
                           {"User name", "Ann Marie Johansson"}, {"Project File", plan},
                           {"View mode", "Three months"}};
        return test::StartMainWindow(desktop, settings);
    }

    // Collects from each page before judging. A failed QVERIFY2 returns only from this helper, not
    // from the calling test, so the tests call it as their last step.
    void CheckEveryPage(TForm1& form) {
        QStringList problems;
        for (int page = 0; page < form.PageControl1()->count(); ++page) {
            form.PageControl1()->setCurrentIndex(page);
            // Lets the layout of the page just shown settle; without it the old sizes could be
            // measured.
            QApplication::processEvents();
            for (const QString& p : CutTexts(form))
                problems << form.PageControl1()->tabText(page) + QStringLiteral(": ") + p;
        }
        // Goes before the check because a failing QVERIFY2 returns at once and would leave the
        // last page in front.
        form.PageControl1()->setCurrentIndex(TForm1::ProjectsPageIndex);
        QApplication::processEvents();
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("\n") + problems.join(u'\n')));
    }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        desktop = test::FakeDesktop();
        settings = MemorySettingsStore();
    }

    void everyTextShowsWholeAtTheFirstSize() {
        auto form = Started();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        qInfo() << "first size" << form->size();
        CheckEveryPage(*form);
    }

    void everyTextShowsWholeMaximised() {
        auto form = Started();
        QVERIFY(form);
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window system may apply the maximised size some time after exposure, so the width is
        // polled. Up to 20 pixels less than the available screen width is accepted.
        QTRY_VERIFY(form->width() >= form->screen()->availableGeometry().width() - 20);
        CheckEveryPage(*form);
    }

    void aTallWindowKeepsTheRowsReadableAndTheButtonsUnderThem() {
        auto form = Started();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->resize(form->width(), 1100);
        QTRY_COMPARE(form->height(), 1100);
        QApplication::processEvents();
        ProjectsPage* page = form->ProjectsView();
        for (int r = 0; r < 8; ++r) QCOMPARE(page->RowEdit(r)->height(), kMaxRowHeight);
        // Both edges are mapped to the page, since the bar and the button may have different
        // parents. A gap of 1 to 39 pixels passes; touching or overlapping fails.
        const int barBottom = page->ScrollBar2()->mapTo(page, QPoint(0, page->ScrollBar2()->height())).y();
        const int addTop = page->AddProject()->mapTo(page, QPoint(0, 0)).y();
        QVERIFY2(addTop > barBottom && addTop - barBottom < 40,
                 qPrintable(QStringLiteral("Add stands %1 pixels below the bar").arg(addTop - barBottom)));
        CheckEveryPage(*form);
    }

    void listColumnsAreAsWideAsWhatTheyHold() {
        auto form = Started();
        QVERIFY(form);
        // The longest date of the year and a usage record with long fields.
        AppointmentTable& table = form->State().Appointments;
        TAppointment a;
        // Added to a day number, 0.75 is three quarters of a day, or 18:00.
        a.AppointmentTime = *EncodeDate(2026, 9, 30) + 0.75;
        a.Description = "Review";
        QVERIFY(AddAppointment(table, a));
        test::WriteFile(dir->File("TimeUse.txt"),
                        "\"Northern Consolidated Holdings\";\"Website relaunch phase two\";PRJ-2026-00417;09/30/26;"
                        "\"Ann Marie Johansson\";\"Programming and review\";\"10,50\";\"Yes\";\"Long comment\"\r\n");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The appointment went straight into the table, so the list is refreshed here before its
        // first row is read below.
        form->AppointmentsPageWidget()->UpdateAppointments();
        form->PageControl1()->setCurrentIndex(TForm1::TimeManagementPageIndex);
        form->TimePage()->RefreshUsageList->click();
        // Guards the column loop further down: without a row, index(0, k) would give empty texts
        // and the cells would go unmeasured.
        QCOMPARE(form->TimePage()->UsageModel().rowCount(), 1);

        QStringList problems;
        QTreeWidget* appointments = form->AppointmentsPageWidget()->AppointMentList;
        for (int k = 0; k < 2; ++k) {
            QTreeWidgetItem* row = appointments->topLevelItem(0);
            // Only column 0 is given room for an icon. With a 16 pixel icon and a 60 pixel text it
            // needs 80 pixels, while column 1 needs its text alone.
            const int icon = k == 0 ? appointments->iconSize().width() + 4 : 0;
            const int need = appointments->fontMetrics().horizontalAdvance(row->text(k)) + icon;
            if (appointments->columnWidth(k) < need)
                problems << QStringLiteral("appointments %1 \"%2\": %3 < %4").arg(k).arg(row->text(k))
                                .arg(appointments->columnWidth(k)).arg(need);
        }
        QTableView* usage = form->TimePage()->TimeUsageList;
        for (int k = 0; k < usage->model()->columnCount(); ++k) {
            const QString cell = usage->model()->index(0, k).data().toString();
            const QString head = usage->model()->headerData(k, Qt::Horizontal).toString();
            // Cell and heading can have different fonts, so each is measured with its own and the
            // wider one sets the need.
            const int need = std::max(usage->fontMetrics().horizontalAdvance(cell),
                                      usage->horizontalHeader()->fontMetrics().horizontalAdvance(head));
            if (usage->columnWidth(k) < need)
                problems << QStringLiteral("usage %1 \"%2\": %3 < %4").arg(k).arg(cell).arg(usage->columnWidth(k)).arg(need);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void dialogTitlesFitTheirTitleBars() {
        auto form = Started();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        struct Case {
            QString title;
            int width;
        } const cases[] = {
            {QString::fromLatin1(kAddProjectCaption), 260},
            {QStringLiteral("Modify catagory"), 400},  // already wide enough: left as it is
        };
        for (const Case& c : cases) {
            // The dialog lives for one pass of the loop, so it is destroyed before the form that
            // is its parent.
            QDialog dialog(form.get());
            dialog.setWindowTitle(c.title);
            dialog.resize(c.width, 120);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY2(dialog.width() >= TitleWidth(dialog),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(c.title).arg(dialog.width()).arg(TitleWidth(dialog))));
            // Stricter than the check above: the width may grow to the title's need but no
            // further. If a title needs 300, a dialog of 260 must end at exactly 300 and one of
            // 400 must stay at 400.
            QVERIFY(dialog.width() == std::max(c.width, TitleWidth(dialog)));
            dialog.hide();
        }
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
VELDRIN_GUI_TEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
