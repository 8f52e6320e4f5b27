// The Options page on its own: every control reachable from the keyboard, in reading order.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "plan/RegionalSettings.h"
#include "shell/OptionsPage.h"
#include "state/AppState.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

class OptionsPageTest : public QObject {
    Q_OBJECT

private slots:
    void tabWalksEveryControlInReadingOrder() {
        test::FakeDesktop desktop;
        AppState state;
        state.Regional = RegionalSettings::EnUs();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* page = new OptionsPage(state, desktop, &window);
        layout->addWidget(page);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The view mode group is one stop, at its chosen item; then the Misc group, then
        // the file management group from top to bottom.
        const QWidget* expected[] = {page->RadioItem(2), page->CheckBox2(),  page->Edit9(),
                                     page->CreateNewPrjFile(), page->Edit10(), page->CheckBox1(),
                                     page->SharedDateFormEdit()};
        page->RadioItem(2)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), expected[0]);
        for (size_t i = 1; i < std::size(expected); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
        // And round again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[0]);
    }
};

VELDRIN_GUI_TEST_MAIN(OptionsPageTest)
#include "OptionsPageTest.moc"
