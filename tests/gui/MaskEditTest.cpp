/*
 * Feeds a masked line edit with simulated keys, clipboard text and mouse clicks, then checks its
 * contents and state. Contents are read in two ways: Text() gives an empty place as a space, while
 * text() gives what is on screen, with the mask's blank character. Tests that use a mask set it
 * before the value, and they care whether contents came from SetText or from the keyboard, because
 * typing treats the two differently. Modified() and the Changed signal show whether an action
 * counted as an edit.
 */
#include <QApplication>
#include <QClipboard>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include "platform/MaskEdit.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

class MaskEditTest : public QObject {
    Q_OBJECT
private slots:
    void typingMarksModifiedAndSettingDoesNot() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), RegionalSettings::EnUs());
        // The spy is attached after the mask is set, so the count of 1 below belongs to SetText
        // alone.
        QSignalSpy changed(&edit, &TMaskEdit::Changed);
        edit.SetText(QStringLiteral("12/21/26"));
        QCOMPARE(edit.Text(), QStringLiteral("12/21/26"));
        QVERIFY(!edit.Modified());
        QCOMPARE(changed.count(), 1);

        edit.setFocus();
        edit.setCursorPosition(0);
        // The cursor steps over the slash by itself: 01 fills the month, 01 the day, and the year
        // that was not typed stays 26.
        QTest::keyClicks(&edit, QStringLiteral("0101"));
        QCOMPARE(edit.Text(), QStringLiteral("01/01/26"));
        QVERIFY(edit.Modified());
        // One signal came from SetText and at least one from the four keys; how many signals the
        // keys give is left open.
        QVERIFY(changed.count() >= 2);

        edit.SetText(QString());
        // An empty value blanks the digit places but keeps the literals, and it clears Modified
        // even after typing.
        QCOMPARE(edit.Text(), QStringLiteral("  /  /  "));
        QCOMPARE(edit.text(), QStringLiteral("__/__/__"));
        QVERIFY(!edit.Modified());
    }

    void refusedKeysChangeNothing() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!90,00;1;_"), RegionalSettings::EnUs());
        edit.SetText(QStringLiteral("00,00"));
        QSignalSpy changed(&edit, &TMaskEdit::Changed);
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        // The line edit's own word and line deletions would shift the literals.
        QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
        // Position 5 is the end of "00,00", so a word deletion to the left would have something to
        // remove.
        edit.setCursorPosition(5);
        QTest::keyClick(&edit, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(edit.Text(), QStringLiteral("00,00"));
        QVERIFY(!edit.Modified());
        QCOMPARE(changed.count(), 0);
    }

    // The value the program put there is replaced by what is typed, not overwritten place
    // by place: "1,5" over "00,00" is one and a half hours.
    void typingOverTheProgramsValueReplacesIt_data() {
        // Column names and types must match the QFETCH calls in the test of the same name without
        // _data; a mismatch shows up only at run time.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The comma ends the hours after one digit, so 1 becomes 01; the 5 stays in the first
        // place after the comma and gives 50.
        QTest::newRow("hours from the start") << "!90,00;1;_" << "00,00" << false << "1,5" << "01,50";
        QTest::newRow("hours over a selection") << "!90,00;1;_" << "00,00" << true << "1,5" << "01,50";
        QTest::newRow("date over today") << "!99/99/00;1;_" << "12/21/26" << true << "1/5/27" << "01/05/27";
    }
    void typingOverTheProgramsValueReplacesIt() {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(bool, selectAll);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TMaskEdit edit;
        edit.SetEditMask(mask, RegionalSettings::EnUs());
        edit.SetText(value);
        // Moving the cursor drops a selection, so this comes before selectAll().
        edit.setCursorPosition(0);
        if (selectAll) edit.selectAll();
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.Text(), expected);
        QVERIFY(edit.Modified());
        QVERIFY(edit.Complete());
    }

    // Once the user has clicked elsewhere in the field, keys overwrite in place as before.
    void aClickInsideEndsTheReplacing() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), RegionalSettings::EnUs());
        edit.SetText(QStringLiteral("12/21/26"));
        // Position 3 is the first digit of the day. The typed 3 turns 21 into 31 and leaves month
        // and year alone.
        edit.setCursorPosition(3);
        QTest::keyClicks(&edit, QStringLiteral("3"));
        QCOMPARE(edit.Text(), QStringLiteral("12/31/26"));
    }

    void aRefusedKeyOverASelectionLeavesTheField() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), RegionalSettings::EnUs());
        edit.SetText(QStringLiteral("12/21/26"));
        edit.SetModified(true);
        edit.setCursorPosition(3);
        QTest::keyClick(&edit, Qt::Key_1);  // no longer the program's value
        edit.selectAll();
        // A plain line edit removes the selected text before it inserts. Here the refused letter
        // must leave both the text and the selection as they were.
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.Text(), QStringLiteral("12/11/26"));
        QVERIFY(edit.hasSelectedText());
        QCOMPARE(edit.selectedText(), QStringLiteral("12/11/26"));
    }

    void erasingLeavesSpacesAndKeepsLiterals() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), RegionalSettings::EnUs());
        edit.SetText(QStringLiteral("12/21/26"));
        edit.setCursorPosition(3);
        // The cursor stands just behind the slash. Backspace passes over that literal and blanks
        // the 2 of 12, which leaves the cursor at 1.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.Text(), QStringLiteral("1 /21/26"));
        QCOMPARE(edit.cursorPosition(), 1);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.Text(), QStringLiteral("  /  /  "));
        QVERIFY(edit.Modified());
    }

    void pasteGoesThroughTheMask() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!90:00 >LL;1;_"), RegionalSettings::EnUs());
        // The field starts empty, so the one-digit hour gets a space in front, not a zero, and the
        // mask turns pm into capitals.
        QApplication::clipboard()->setText(QStringLiteral("7:15 pm"));
        edit.setCursorPosition(0);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.Text(), QStringLiteral(" 7:15 PM"));
        QVERIFY(edit.Modified());
    }

    void regionalSeparatorShown() {
        RegionalSettings dotted;
        // The mask is still written with slashes; the separator set here is what appears on
        // screen, what Text() returns and what ends a part when typed.
        dotted.DateSeparator = ".";
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), dotted);
        QCOMPARE(edit.text(), QStringLiteral("__.__.__"));
        QTest::keyClicks(&edit, QStringLiteral("1.2.26"));
        QCOMPARE(edit.Text(), QStringLiteral(" 1. 2.26"));
    }

    void withoutMaskIsAPlainLineEdit() {
        TMaskEdit edit;
        edit.SetText(QStringLiteral("abc"));
        QVERIFY(!edit.Modified());
        // Without a mask the key is inserted at the cursor, so it must stand at the end for
        // "abcd".
        edit.setCursorPosition(3);
        QTest::keyClicks(&edit, QStringLiteral("d"));
        QCOMPARE(edit.Text(), QStringLiteral("abcd"));
        QVERIFY(edit.Modified());
        edit.SetModified(false);
        QVERIFY(!edit.Modified());
    }

    void doubleClickIsSignalled() {
        TMaskEdit edit;
        edit.SetEditMask(QStringLiteral("!99/99/00;1;_"), RegionalSettings::EnUs());
        QSignalSpy clicked(&edit, &TMaskEdit::DoubleClicked);
        QTest::mouseDClick(&edit, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }
};

VELDRIN_GUI_TEST_MAIN(MaskEditTest)
#include "MaskEditTest.moc"
