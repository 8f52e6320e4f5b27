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
