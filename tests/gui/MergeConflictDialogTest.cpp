/*
 * Opens a dialog that asks which version of each clashing item to keep, and works it with mouse
 * and keyboard. SetConflicts() fills it, ChoiceButton(k, choice) gives the radio button for one
 * answer to item k, and Choices() returns one entry per item, Undecided until answered. OK follows
 * from those entries: it stays disabled while one is Undecided. Tests that need real focus, key
 * handling or geometry show the dialog first through ShowActive().
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogs/MergeConflictDialog.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// The last field decides whether an item offers Both: item 0 has two answers, item 1 has three.
// The tests rely on this order, and on "12/21/26 \"pour\"" appearing in item 1 alone.
std::vector<MergeConflict> TwoConflicts() {
    return {
        {"The name of project \"Bridge\"", "You and another user renamed it differently.", "Bridge North",
         "Bridge South", false},
        {"The events of process \"Piers\" of project \"Bridge\"", "Event changed by you and by another user.",
         "12/21/26 \"pour\"", "12/28/26 \"pour\"", true},
    };
}

// Compares the whole text and returns the first match at any depth, or nullptr. Hidden labels are
// found too, so a null result means that no such label exists under root. The label still belongs
// to its parent.
QLabel* LabelWithText(QWidget& root, const QString& text) {
    for (QLabel* l : root.findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

void ShowActive(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    // Qt reports no focus widget while none of the application's windows is active, so focus and
    // key checks have to wait for this. A failed QVERIFY returns from this helper only; the
    // calling test is marked failed but runs on.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

}  // namespace

class MergeConflictDialogTest : public QObject {
    Q_OBJECT
private slots:
    void okOnlyOnceEveryConflictHasAnAnswer() {
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", TwoConflicts());
        ShowActive(dialog);
        QVERIFY(!dialog.OkButton()->isEnabled());
        QCOMPARE(dialog.Choices(), (std::vector<MergeChoice>{MergeChoice::Undecided, MergeChoice::Undecided}));
        // No answer may be ticked in advance, or an item could be settled without the user having
        // looked at it.
        for (int k = 0; k < 2; ++k)
            for (MergeChoice c : {MergeChoice::Mine, MergeChoice::Theirs})
                QVERIFY(!dialog.ChoiceButton(k, c)->isChecked());
        QCOMPARE(dialog.ChoiceButton(0, MergeChoice::Both), nullptr);  // a name holds one text
        QVERIFY(dialog.ChoiceButton(1, MergeChoice::Both) != nullptr);

        QTest::mouseClick(dialog.ChoiceButton(0, MergeChoice::Theirs), Qt::LeftButton);
        // One of two items is answered, which is not enough for OK.
        QVERIFY(!dialog.OkButton()->isEnabled());
        QTest::mouseClick(dialog.ChoiceButton(1, MergeChoice::Both), Qt::LeftButton);
        QVERIFY(dialog.OkButton()->isEnabled());
        QCOMPARE(dialog.Choices(), (std::vector<MergeChoice>{MergeChoice::Theirs, MergeChoice::Both}));
        // One answer per item: a second pick replaces the first.
        QTest::mouseClick(dialog.ChoiceButton(1, MergeChoice::Mine), Qt::LeftButton);
        QCOMPARE(dialog.Choices(), (std::vector<MergeChoice>{MergeChoice::Theirs, MergeChoice::Mine}));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void enterNeverDropsWork() {
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", TwoConflicts());
        ShowActive(dialog);
        // QDialog turns Return and Enter into a click on its default button, so having no default
        // is what keeps these keys from closing the dialog.
        QVERIFY(!dialog.OkButton()->isDefault());
        QVERIFY(!dialog.CancelButton()->isDefault());
        dialog.ChoiceButton(0, MergeChoice::Mine)->setFocus();
        // Qt has separate codes for the main Return key and the keypad's Enter, so both are sent.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QVERIFY(dialog.isVisible());
        // Still nothing after every item has an answer: only a deliberate OK takes the merge.
        QTest::mouseClick(dialog.ChoiceButton(0, MergeChoice::Mine), Qt::LeftButton);
        QTest::mouseClick(dialog.ChoiceButton(1, MergeChoice::Theirs), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // The dialog is still open at this point, as the test requires, so it is closed by hand.
        dialog.reject();
    }

    void cancelAndEscapeKeepTheEditsUnsaved() {
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", TwoConflicts());
        ShowActive(dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Rejected is also the result of a dialog that was never closed, so it is this check that
        // shows Escape was taken.
        QVERIFY(!dialog.isVisible());
        // The same dialog is shown again, so it also has to work after an earlier reject.
        ShowActive(dialog);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.CancelButton()->text().contains(QStringLiteral("unsaved")));
    }

    void bothVersionsSideBySide() {
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", TwoConflicts());
        ShowActive(dialog);
        QVERIFY(LabelWithText(dialog, QStringLiteral("You and another user renamed it differently.")));
        QLabel* mine = LabelWithText(dialog, QStringLiteral("Bridge North"));
        QLabel* theirs = LabelWithText(dialog, QStringLiteral("Bridge South"));
        QVERIFY(mine && theirs);
        // The labels may have different parents, so both corners are mapped to the dialog before
        // they are compared. The positions mean something only after the dialog has been shown and
        // laid out.
        const QPoint m = mine->mapTo(&dialog, QPoint(0, 0));
        const QPoint t = theirs->mapTo(&dialog, QPoint(0, 0));
        QCOMPARE(m.y(), t.y());
        // The right edge of the user's version must not reach past the left edge of the other one;
        // with equal tops this means two columns, the user's on the left.
        QVERIFY(m.x() + mine->width() <= t.x());
        QVERIFY(LabelWithText(dialog, QStringLiteral("Your version")));
        QVERIFY(LabelWithText(dialog, QStringLiteral("Their version")));
        // Every answer is reachable from the keyboard.
        for (int k = 0; k < 2; ++k)
            QVERIFY(dialog.ChoiceButton(k, MergeChoice::Mine)->focusPolicy() & Qt::TabFocus);
    }

    void newConflictsReplaceTheOldOnes() {
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", TwoConflicts());
        // click() works on a dialog that has not been shown, so this test needs no active window.
        dialog.ChoiceButton(0, MergeChoice::Mine)->click();
        dialog.ChoiceButton(1, MergeChoice::Mine)->click();
        QVERIFY(dialog.OkButton()->isEnabled());
        // The list shrinks from two items to one, and that one was answered before. Its old answer
        // must not carry over, so OK has to go back to disabled.
        dialog.SetConflicts("/team/catagor.txt", {TwoConflicts()[0]});
        QCOMPARE(dialog.Choices(), std::vector<MergeChoice>{MergeChoice::Undecided});
        QVERIFY(!dialog.OkButton()->isEnabled());
        // The search also finds hidden labels, so the old rows must be gone from the widget tree,
        // not just out of sight.
        QCOMPARE(LabelWithText(dialog, QStringLiteral("12/21/26 \"pour\"")), nullptr);
    }

    // Fifty clashes: the first size shows a good part of the list, says how many there are
    // and how many are answered, and one button answers them all.
    void fiftyConflictsAreWorkableAtTheFirstSize() {
        // Items 0, 5, 10 and so on up to 45 also offer Both, so ten of the fifty have a third
        // button.
        std::vector<MergeConflict> many;
        for (int k = 0; k < 50; ++k)
            many.push_back({"The name of project \"P" + std::to_string(k) + "\"", "Renamed on both sides.",
                            "Mine " + std::to_string(k), "Theirs " + std::to_string(k), k % 5 == 0});
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", many);
        ShowActive(dialog);
        const QRect screen = dialog.screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, which must fit on the screen as
        // well.
        QVERIFY(dialog.frameGeometry().height() <= screen.height());
        // Whole items in view without scrolling.
        auto* area = dialog.findChild<QScrollArea*>();
        QVERIFY(area);
        // The visible part of the list in dialog coordinates, the same system the boxes are mapped
        // to below.
        const QRect view(area->viewport()->mapTo(&dialog, QPoint(0, 0)), area->viewport()->size());
        int whole = 0;
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
            const QRect at(box->mapTo(&dialog, QPoint(0, 0)), box->size());
            // A box cut off by the edge of the view does not count.
            if (view.contains(at)) ++whole;
        }
        QVERIFY2(whole >= 4, qPrintable(QString::number(whole)));
        QCOMPARE(dialog.Count()->text(), QStringLiteral("50 items changed on both sides; 0 answered."));

        // One item is answered alone first, to show that the button for all replaces an existing
        // answer: item 3 goes from Mine to Theirs.
        QTest::mouseClick(dialog.ChoiceButton(3, MergeChoice::Mine), Qt::LeftButton);
        QCOMPARE(dialog.Count()->text(), QStringLiteral("50 items changed on both sides; 1 answered."));
        QTest::mouseClick(dialog.KeepTheirsForAll(), Qt::LeftButton);
        QCOMPARE(dialog.Choices(), std::vector<MergeChoice>(50, MergeChoice::Theirs));
        QVERIFY(dialog.OkButton()->isEnabled());
        QTest::mouseClick(dialog.KeepMineForAll(), Qt::LeftButton);
        QCOMPARE(dialog.Choices(), std::vector<MergeChoice>(50, MergeChoice::Mine));
        // Answering everything a second time must leave the count at 50, since it counts answered
        // items and not clicks.
        QCOMPARE(dialog.Count()->text(), QStringLiteral("50 items changed on both sides; 50 answered."));
    }

    // Tab from the first answer runs through every answer of every item, each in view when
    // it has the focus, then the buttons, and nothing unseen takes the focus on the way.
    void tabReachesEveryChoice() {
        std::vector<MergeConflict> many;
        // Item 4 alone offers Both, which makes 12 * 2 + 1 = 25 radio buttons. With the four push
        // buttons the round has 29 stops.
        for (int k = 0; k < 12; ++k) many.push_back({"Item " + std::to_string(k), "Both changed it.", "a", "b", k == 4});
        MergeConflictDialog dialog;
        dialog.SetConflicts("/team/Projects.txt", many);
        ShowActive(dialog);
        std::vector<QWidget*> expected;
        // ChoiceButton() returns null for an answer that an item does not offer, and such answers
        // are left out of the expected order.
        for (int k = 0; k < 12; ++k)
            for (MergeChoice c : {MergeChoice::Mine, MergeChoice::Theirs, MergeChoice::Both})
                if (QRadioButton* b = dialog.ChoiceButton(k, c)) expected.push_back(b);
        for (QWidget* b : std::initializer_list<QWidget*>{dialog.KeepMineForAll(), dialog.KeepTheirsForAll(),
                                                          dialog.OkButton(), dialog.CancelButton()})
            expected.push_back(b);
        dialog.OkButton()->setEnabled(true);  // a disabled OK takes no focus; reached once answered
        expected.front()->setFocus(Qt::TabFocusReason);
        auto* area = dialog.findChild<QScrollArea*>();
        for (size_t i = 0; i < expected.size(); ++i) {
            QWidget* now = QApplication::focusWidget();
            // The focus widget can be null; the check then fails and returns before it is used
            // below, and the message prints "none".
            QVERIFY2(now == expected[i], qPrintable(QStringLiteral("stop %1: %2 \"%3\"").arg(i).arg(
                                             now ? now->metaObject()->className() : "none",
                                             qobject_cast<QAbstractButton*>(now) ? qobject_cast<QAbstractButton*>(now)->text() : QString())));
            // The last four stops are the push buttons, which are not held to the list's view. The
            // 25 before them must have been scrolled fully into it.
            if (i < expected.size() - 4) {
                const QRect shown(now->mapTo(area->viewport(), QPoint(0, 0)), now->size());
                QVERIFY2(area->viewport()->rect().contains(shown), qPrintable(QString::number(i)));
            }
            QTest::keyClick(now, Qt::Key_Tab);
        }
        // Round again to the first answer.
        QCOMPARE(QApplication::focusWidget(), expected.front());
        // Space on an answer in focus chooses it.
        QTest::keyClick(expected.front(), Qt::Key_Space);
        // The first stop is the Mine button of item 0, hence the expected answer.
        QCOMPARE(dialog.Choices()[0], MergeChoice::Mine);
    }
};

VELDRIN_GUI_TEST_MAIN(MergeConflictDialogTest)
#include "MergeConflictDialogTest.moc"
