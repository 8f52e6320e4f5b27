/*
 * Tests the date picker's month scrolling, its exchange of dates with a masked text field, and the
 * arithmetic that places it on the screen. PickDateIntoField reads the field, sets and moves the
 * picker, runs it, and writes the date back only when it was accepted. RunModal is replaced by
 * lambdas that scroll and return a result, so no modal loop runs.
 */
#include <QCalendarWidget>
#include <QLabel>
#include <QObject>
#include <QScrollBar>
#include <QTest>

#include "dialogs/ChooseDate.h"
#include "plan/DateText.h"
#include "platform/MaskEdit.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// United States settings with the short date pattern passed through AdjustDatePattern. The field
// tests depend on the resulting order of month, day and two-digit year, which has to fit their
// edit mask.
RegionalSettings Us() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

}  // namespace

class ChooseDateTest : public QObject {
    Q_OBJECT
    RegionalSettings regional_ = Us();
    // Built from regional_, so it must stay declared after it: members are initialised in order of
    // declaration.
    DateText dates_{regional_, 2026};

private slots:
    void scrollMovesOneMonthPerChange() {
        TDateForm picker(regional_);
        QScrollBar* scroll = test::Child<QScrollBar>(picker, "Scroll");
        QLabel* month = test::Child<QLabel>(picker, "CurMonth");
        QCOMPARE(picker.windowTitle(), QStringLiteral("Choose a date"));
        QCOMPARE(scroll->minimum(), -1000);
        QCOMPARE(scroll->maximum(), 1000);
        QCOMPARE(scroll->focusPolicy(), Qt::NoFocus);
        QCOMPARE(test::Child<QCalendarWidget>(picker, "Calendar1")->firstDayOfWeek(), Qt::Sunday);
        picker.SetDate(QDate(2028, 1, 31));
        // Only the direction of a change counts, not its size: a rise to 7 is one month forward.
        // 31 January becomes 29 February, the last day of that month in the leap year 2028.
        scroll->setValue(7);  // a drag of several positions in one change
        QCOMPARE(picker.SelectedDate(), QDate(2028, 2, 29));
        QCOMPARE(month->text(), QStringLiteral("February"));
        scroll->setValue(3);
        // The day stays 29 and does not return to 31, because each step starts from the date as
        // last shortened.
        QCOMPARE(picker.SelectedDate(), QDate(2028, 1, 29));
        QCOMPARE(month->text(), QStringLiteral("January"));
        scroll->setValue(2);
        QCOMPARE(picker.SelectedDate(), QDate(2027, 12, 29));
        QCOMPARE(month->text(), QStringLiteral("December"));
    }

    void openerShowsTheFieldsDateAndWritesThePickBack() {
        TDateForm picker(regional_);
        QScrollBar* scroll = test::Child<QScrollBar>(picker, "Scroll");
        QLabel* month = test::Child<QLabel>(picker, "CurMonth");
        // A leftover date that must not show through; the next opening has to start from the
        // field's date.
        picker.SetDate(QDate(2026, 2, 10));  // where it was left last time
        TMaskEdit field;
        field.SetEditMask(QStringLiteral("!99/99/00;1;_"), regional_);
        field.SetText(QStringLiteral("04/30/26"));
        test::FakeDesktop desktop;
        int shown = 0;
        picker.RunModal = [&] {
            ++shown;
            // A failing QCOMPARE executes a bare return, which a lambda returning int does not
            // allow. The inner void lambda gives the checks a place where it compiles.
            [&] {
                QCOMPARE(picker.SelectedDate(), QDate(2026, 4, 30));
                QCOMPARE(month->text(), QStringLiteral("April"));
                QCOMPARE(picker.pos(), QPoint(120, 340));
            }();
            // One step up turns 30 April into 30 May, the date expected in the field.
            scroll->setValue(scroll->value() + 1);
            return int(QDialog::Accepted);
        };
        QVERIFY(PickDateIntoField(picker, field, dates_, desktop, QPoint(120, 340)));
        QCOMPARE(shown, 1);
        QCOMPARE(field.Text(), QStringLiteral("05/30/26"));
        QVERIFY(desktop.Messages.empty());

        // Cancel leaves the field; the picker keeps its state for the next opening.
        picker.RunModal = [&] {
            scroll->setValue(scroll->value() + 1);
            return int(QDialog::Rejected);
        };
        QVERIFY(!PickDateIntoField(picker, field, dates_, desktop, QPoint(0, 0)));
        QCOMPARE(field.Text(), QStringLiteral("05/30/26"));
        // The first opening moved the bar from 0 to 1 and the cancelled one to 2, so it is not
        // reset in between.
        QCOMPARE(scroll->value(), 2);
    }

    void fieldWithoutADateKeepsThePickerClosed() {
        TDateForm picker(regional_);
        TMaskEdit field;
        field.SetEditMask(QStringLiteral("!99/99/00;1;_"), regional_);
        test::FakeDesktop desktop;
        bool shown = false;
        picker.RunModal = [&] {
            shown = true;
            return int(QDialog::Accepted);
        };
        // One text without any date and one with month and day out of range; both must stop before
        // RunModal.
        for (const char* text : {"", "13/45/26"}) {
            desktop.Messages.clear();
            field.SetText(QString::fromLatin1(text));
            QVERIFY(!PickDateIntoField(picker, field, dates_, desktop, QPoint(0, 0)));
            QVERIFY(!shown);
            QCOMPARE(desktop.Messages.size(), size_t(1));
            // Compares with field.Text() and not with the text set, since the mask may change how
            // it reads back.
            QCOMPARE(QString::fromStdString(desktop.Messages[0].Text),
                     QStringLiteral("'%1' is not a valid date").arg(field.Text()));
        }
    }

    void placementFormulas() {
        // Child positions are relative to their parent, so the button's place is the sum along the
        // chain of widgets. They are never shown, which keeps a window manager from moving them.
        QWidget window;
        window.move(300, 200);
        QWidget page(&window);
        page.move(4, 24);
        QWidget group(&page);
        group.move(8, 40);
        QWidget button(&group);
        button.setGeometry(150, 16, 21, 20);
        // top: 200 + 16 + 40 + 24 - 100 + 30; left: 300 + 150 + 8 + 4 + 21 + 10
        QCOMPARE(EventDialogPickerPlace(window, button, group, page, 200), QPoint(493, 210));

        // The window and field positions add up to (390, 260); the two expected points lie (70,
        // -40) and (80, 20) away from that.
        QWidget field(&window);
        field.move(90, 60);
        QCOMPARE(FieldPickerPlace(window, field, kMoveDialogPickerOffset.x(), kMoveDialogPickerOffset.y()),
                 QPoint(460, 220));
        QCOMPARE(FieldPickerPlace(window, field, kMainWindowPickerOffset.x(), kMainWindowPickerOffset.y()),
                 QPoint(470, 280));
    }
};

VELDRIN_GUI_TEST_MAIN(ChooseDateTest)
#include "ChooseDateTest.moc"
