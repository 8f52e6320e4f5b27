/*
 * Drives the print options form through its widgets and compares captions, defaults, arrow steps
 * and the parsed font size with fixed values. Widgets are looked up by object name, so renaming
 * one in the form breaks the lookup here. The slots share no form, so they can run in any order.
 * Where the form is shown, a callback takes the place of the modal run and the test goes on
 * without a user.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/RequiredTexts.h"
#include "timemgmt/PrintTimeUsageFormUnit.h"

using namespace veldrin;

class PrintTimeUsageFormUnitTest : public QObject {
    Q_OBJECT
private slots:
    void startsAsTheUserExpects() {
        TPrintTimeUsageConfigureForm form;
        VELDRIN_REQUIRE_TEXTS({"title", form.windowTitle(), QStringLiteral("Print Time Usage")},
                              {"font size", test::Child<QLineEdit>(form, "FontSize")->text(), QStringLiteral("10")},
                              {"Print button", test::Child<QPushButton>(form, "PrintButton")->text(), QStringLiteral("&Print")},
                              {"Cancel button", test::Child<QPushButton>(form, "CancelButton")->text(), QStringLiteral("&Cancel")},
                              {"selection option", test::Child<QCheckBox>(form, "SelectedTextOnly")->text(), QStringLiteral("Selected only")});
        QVERIFY(test::Child<QRadioButton>(form, "Portrait")->isChecked());
        QVERIFY(!form.Landscape());
        // QLineEdit also cuts text set from code to this length, so the texts the other tests put
        // in the field have at most two characters.
        QCOMPARE(test::Child<QLineEdit>(form, "FontSize")->maxLength(), 2);
    }

    void arrowsStepTheFieldByOne() {
        struct Case {
            const char* before;
            bool up;
            const char* after;
        } cases[] = {
            {"10", false, "9"}, {"10", true, "11"}, {"x", true, "10"}, {"x", false, "10"},
            {"", true, "10"},   {"0", false, "-1"}, {"-5", false, "-6"},
        };
        // Text that is no number goes to 10 with either arrow instead of being stepped. A number
        // moves by one with no stop at zero: "0" down gives "-1".
        for (const Case& c : cases) {
            TPrintTimeUsageConfigureForm form;
            test::Child<QLineEdit>(form, "FontSize")->setText(QString::fromLatin1(c.before));
            test::Child<QToolButton>(form, c.up ? "UpDown1Up" : "UpDown1Down")->click();
            QCOMPARE(test::Child<QLineEdit>(form, "FontSize")->text(), QString::fromLatin1(c.after));
        }
        // The arrows' own position stops at its range; the field does not.
        TPrintTimeUsageConfigureForm form;
        test::Child<QLineEdit>(form, "FontSize")->setText(QStringLiteral("30"));
        // Forty steps from 30 bring the field to 70, while the position has stopped at kUpDownMax.
        for (int i = 0; i < 40; ++i) form.UpDown1Click(true);
        QCOMPARE(form.UpDownPosition(), TPrintTimeUsageConfigureForm::kUpDownMax);
        QCOMPARE(test::Child<QLineEdit>(form, "FontSize")->text(), QStringLiteral("70"));
    }

    void selectedOnlyFollowsTheSelectionAndKeepsItsTick() {
        TPrintTimeUsageConfigureForm form;
        bool anySelected = true;
        // The lambda captures by reference, so the later change of anySelected is what the second
        // ShowModal sees.
        form.AnyRowSelected = [&] { return anySelected; };
        form.RunModal = [&] { return int(QDialog::Accepted); };
        form.ShowModal();
        QVERIFY(test::Child<QCheckBox>(form, "SelectedTextOnly")->isEnabled());
        test::Child<QCheckBox>(form, "SelectedTextOnly")->setChecked(true);
        anySelected = false;
        form.ShowModal();
        QVERIFY(!test::Child<QCheckBox>(form, "SelectedTextOnly")->isEnabled());
        // The tick survives the disabling, so isChecked() alone does not tell that rows are
        // selected.
        QVERIFY(test::Child<QCheckBox>(form, "SelectedTextOnly")->isChecked());
    }

    void fontSizeIsReadAsAWholeNumber() {
        TPrintTimeUsageConfigureForm form;
        struct Case {
            const char* text;
            std::optional<int> value;
        } cases[] = {{"10", 10}, {"-3", -3}, {"0", 0}, {"x", std::nullopt}, {"", std::nullopt}, {"1.", std::nullopt}};
        // Zero and negative numbers are returned as they are; "1." counts as no whole number and
        // gives nullopt, as empty text does.
        for (const Case& c : cases) {
            test::Child<QLineEdit>(form, "FontSize")->setText(QString::fromLatin1(c.text));
            QCOMPARE(form.FontSizeValue(), c.value);
        }
    }
};

VELDRIN_GUI_TEST_MAIN(PrintTimeUsageFormUnitTest)
#include "PrintTimeUsageFormUnitTest.moc"
