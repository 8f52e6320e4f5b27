/*
 * Opens the guide in the help window and checks where it stands by the text at the top of the
 * view. Guide makes the address, with the topic number as its fragment, and TopLine reads the
 * heading back. One test goes through a table of topics, the other follows a link, Back, Contents
 * and Escape in a single window.
 */
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include "shell/HelpWindow.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// VELDRIN_GUIDE_SOURCE must be a string literal set by the build, as QStringLiteral accepts
// nothing else. Without a fragment the guide opens at its top.
QUrl Guide(const QString& fragment = {}) {
    QUrl url = QUrl::fromLocalFile(QStringLiteral(VELDRIN_GUIDE_SOURCE));
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return url;
}

// The text of the first line in view.
QString TopLine(const THelpWindow& window) {
    // The point is in the view's own coordinates, a little in from the corner. The whole paragraph
    // is returned, so a wrapped heading still compares equal.
    QTextCursor cursor = window.Browser->cursorForPosition(QPoint(4, 4));
    return cursor.block().text();
}

}  // namespace

// The guide in the program's own window: it opens at the topic, moves within itself, and
// needs no browser.
class HelpWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this table with the test by the _data suffix, and QFETCH finds the columns by
    // name, so both must be renamed together.
    void opensAtTheTopicsSection_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("heading");
        QTest::newRow("reports") << "60" << "The Reports menu";
        QTest::newRow("CSV") << "61" << "CSV files for a spreadsheet";
        QTest::newRow("iCalendar") << "62" << "iCalendar files";
        QTest::newRow("print") << "63" << "Printing the plan, PDF and PNG";
        QTest::newRow("Plan.ics") << "64" << "Plan.ics for a calendar program";
        QTest::newRow("totals") << "65" << "Totals";
        QTest::newRow("again") << "66" << "Remind me again";
        QTest::newRow("options") << "21" << "The project file, your name and Auto save";
    }
    void opensAtTheTopicsSection() {
        QFETCH(QString, topic);
        QFETCH(QString, heading);
        THelpWindow window;
        // Kept small so that the sections lie below the first screen and the scroll position has
        // to change.
        window.resize(700, 400);
        window.ShowTopic(Guide(topic));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Browser->document()->toPlainText().contains(QStringLiteral("Veldrin user guide")));
        QVERIFY(window.Browser->verticalScrollBar()->value() > 0);
        QCOMPARE(TopLine(window), heading);
    }

    void linksMoveWithinTheGuideAndBackAgain() {
        THelpWindow window;
        window.resize(700, 400);
        window.ShowTopic(Guide());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.Browser->verticalScrollBar()->value(), 0);
        QVERIFY(!window.BackButton->isEnabled());
        // Emitting the signal does what a click on a link would, without having to find the link
        // on screen.
        emit window.Browser->anchorClicked(QUrl(QStringLiteral("#62")));
        QCOMPARE(window.Browser->source().fragment(), QStringLiteral("62"));
        QCOMPARE(TopLine(window), QStringLiteral("iCalendar files"));
        QVERIFY(window.BackButton->isEnabled());
        window.BackButton->click();
        QCOMPARE(window.Browser->verticalScrollBar()->value(), 0);
        // A second topic reuses the window and only scrolls.
        window.ShowTopic(Guide(QStringLiteral("65")));
        QCOMPARE(TopLine(window), QStringLiteral("Totals"));
        window.ContentsButton->click();
        QCOMPARE(window.Browser->verticalScrollBar()->value(), 0);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

VELDRIN_GUI_TEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
