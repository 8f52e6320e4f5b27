#include <QApplication>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTest>

#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"
#include "timemgmt/AddTimeProjectUnit.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

class AddTimeProjectUnitTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheNameAndTabsInOrder() {
        TempDir dir;
        FakeDesktop desktop;
        SharedFileLock lock(desktop, desktop);
        lock.SetDataDir(dir.Path());
        AppState state;
        state.DataDir = dir.Path();
        TAddTimeProjectForm form(state, lock, desktop);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), test::Child<QLineEdit>(form, "Edit1"));
        QWidget* expected[] = {test::Child<QLineEdit>(form, "Edit2"), test::Child<QLineEdit>(form, "Edit4"),
                               test::Child<QPushButton>(form, "OK"), test::Child<QPushButton>(form, "Cancel")};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }

        test::Child<QLineEdit>(form, "Edit1")->setText(QStringLiteral("typed"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(test::Child<QLineEdit>(form, "Edit1")->text().isEmpty());  // emptied on closing
        QVERIFY(state.TimeManagement.Projects.Empty());
    }
};

VELDRIN_GUI_TEST_MAIN(AddTimeProjectUnitTest)
#include "AddTimeProjectUnitTest.moc"
