#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/QtDesktop.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

// The boxes the program asks with.
class QtDesktopTest : public QObject {
    Q_OBJECT
private slots:
    // Text a shared file gave (who holds the lock, a line of the plan) is shown as it is:
    // markup in it is never drawn, in a box or in the status panel.
    void sharedTextIsShownAsPlainText() {
        QMainWindow main;
        QLabel panel;
        QtDesktop desktop;
        desktop.SetParentWidget(&main);
        desktop.SetStatusPanel(&panel);
        desktop.SetStatusText("Waiting for <h1>Bo</h1><img src=x>");
        QCOMPARE(panel.textFormat(), Qt::PlainText);
        QCOMPARE(desktop.StatusText(), std::string("Waiting for <h1>Bo</h1><img src=x>"));
        Qt::TextFormat shown = Qt::RichText;
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->textFormat();
            text = box->text();
            box->accept();
        });
        desktop.ShowMessage("Projects.txt, line 5: '<b>x</b>' is not a date.", MessageIcon::Warning);
        QCOMPARE(shown, Qt::PlainText);
        QCOMPARE(text, QStringLiteral("Projects.txt, line 5: '<b>x</b>' is not a date."));
    }

    // While a box waits, a window of its own (as the notification-area icon is) still takes
    // clicks; the main window and a dialog of it do not.
    void aWaitingBoxBlocksTheMainWindowButNotTheIcon() {
        QMainWindow main;
        auto* mainButton = new QPushButton(QStringLiteral("main"), &main);
        main.setCentralWidget(mainButton);
        main.show();
        QPushButton icon(QStringLiteral("icon"));  // a top-level window like the icon's
        icon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        QtDesktop desktop;
        desktop.SetParentWidget(&main);
        int iconClicks = 0, mainClicks = 0;
        connect(&icon, &QPushButton::clicked, this, [&] { ++iconClicks; });
        connect(mainButton, &QPushButton::clicked, this, [&] { ++mainClicks; });
        bool checked = false;
        QTimer::singleShot(100, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            // Through the windows, as the display delivers clicks, so that modality applies.
            QTest::mouseClick(icon.windowHandle(), Qt::LeftButton, {}, icon.rect().center());
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                              mainButton->mapTo(&main, mainButton->rect().center()));
            checked = true;
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        QVERIFY(desktop.AskYesNo("A reminder", MessageIcon::Information));
        QVERIFY(checked);
        QCOMPARE(iconClicks, 1);
        QCOMPARE(mainClicks, 0);
    }
};

VELDRIN_GUI_TEST_MAIN(QtDesktopTest)
#include "QtDesktopTest.moc"
