#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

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
                              {"font size", form.FontSize->text(), QStringLiteral("10")},
                              {"Print button", form.PrintButton->text(), QStringLiteral("&Print")},
                              {"Cancel button", form.CancelButton->text(), QStringLiteral("&Cancel")},
                              {"selection option", form.SelectedTextOnly->text(), QStringLiteral("Selected only")});
        QVERIFY(form.Portrait->isChecked());
        QVERIFY(!form.Landscape());
        QCOMPARE(form.FontSize->maxLength(), 2);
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
        for (const Case& c : cases) {
            TPrintTimeUsageConfigureForm form;
            form.FontSize->setText(QString::fromLatin1(c.before));
            (c.up ? form.UpDown1Up : form.UpDown1Down)->click();
            QCOMPARE(form.FontSize->text(), QString::fromLatin1(c.after));
        }
        // The arrows' own position stops at its range; the field does not.
        TPrintTimeUsageConfigureForm form;
        form.FontSize->setText(QStringLiteral("30"));
        for (int i = 0; i < 40; ++i) form.UpDown1Click(true);
        QCOMPARE(form.UpDown1Position, TPrintTimeUsageConfigureForm::kUpDownMax);
        QCOMPARE(form.FontSize->text(), QStringLiteral("70"));
    }

    void selectedOnlyFollowsTheSelectionAndKeepsItsTick() {
        TPrintTimeUsageConfigureForm form;
        bool anySelected = true;
        form.AnyRowSelected = [&] { return anySelected; };
        form.RunModal = [&] { return int(QDialog::Accepted); };
        form.ShowModal();
        QVERIFY(form.SelectedTextOnly->isEnabled());
        form.SelectedTextOnly->setChecked(true);
        anySelected = false;
        form.ShowModal();
        QVERIFY(!form.SelectedTextOnly->isEnabled());
        QVERIFY(form.SelectedTextOnly->isChecked());
    }

    void fontSizeIsReadAsAWholeNumber() {
        TPrintTimeUsageConfigureForm form;
        struct Case {
            const char* text;
            std::optional<int> value;
        } cases[] = {{"10", 10}, {"-3", -3}, {"0", 0}, {"x", std::nullopt}, {"", std::nullopt}, {"1.", std::nullopt}};
        for (const Case& c : cases) {
            form.FontSize->setText(QString::fromLatin1(c.text));
            QCOMPARE(form.FontSizeValue(), c.value);
        }
    }
};

VELDRIN_GUI_TEST_MAIN(PrintTimeUsageFormUnitTest)
#include "PrintTimeUsageFormUnitTest.moc"
