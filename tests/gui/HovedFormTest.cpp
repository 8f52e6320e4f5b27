#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "shell/HovedForm.h"
#include "shell/MemorySettingsStore.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

QStringList MenuTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace

class HovedFormTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;

    TForm1Services Services() { return {&desktop, &desktop, &desktop, &settings}; }

private slots:
    void framePagesInOrderWithContainers() {
        TForm1 form(Services());
        QCOMPARE(form.windowTitle(), QStringLiteral("Veldrin - Overview"));
        QTabWidget* pages = form.PageControl1();
        QCOMPARE(pages->count(), 5);
        const QStringList titles{"Projects", "Catagories", "Time management", "Appointments", "Options"};
        QWidget* containers[5] = {form.ProjectsPage(), form.CatagoriesPage(), form.TimeManagementPage(),
                                  form.AppointmentsPage(), form.OptionsPage()};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages->tabText(i), titles[i]);
            QCOMPARE(pages->widget(i), containers[i]);
            QCOMPARE(form.PageLayout(static_cast<TForm1::Page>(i)), containers[i]->layout());
        }
        // A subsystem's page widget goes into its container.
        auto* page = new QLabel(QStringLiteral("plan view"));
        form.PageLayout(TForm1::ProjectsPageIndex)->addWidget(page);
        QCOMPARE(page->parentWidget(), form.ProjectsPage());
        QCOMPARE(form.minimumSize(), QSize(538, 366));
    }

    void statusBarHasThreePanels() {
        TForm1 form(Services());
        const int widths[3] = {180, 180, 120};
        for (int i = 0; i < 3; ++i) {
            QLabel* panel = form.StatusPanel(i);
            QCOMPARE(panel->parentWidget(), form.statusBar());
            QCOMPARE(panel->width(), widths[i]);
        }
    }

    void menuBarItemsAndShortcuts() {
        TForm1 form(Services());
        QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
        QCOMPARE(menus[1]->text(), QStringLiteral("&View"));
        QCOMPARE(menus[2]->text(), QStringLiteral("&Help"));
        QCOMPARE(MenuTexts(menus[0]->menu()), (QStringList{"Reload", "Save", "-", "Print"}));
        QCOMPARE(MenuTexts(menus[1]->menu()),
                 (QStringList{"Scale smallest", "Scale 50%", "Scale 75%", "Scale 100%"}));
        QCOMPARE(MenuTexts(menus[2]->menu()), (QStringList{"Contents"}));
        QCOMPARE(form.Reload1()->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
        QCOMPARE(form.Save1()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(form.Print1()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QVERIFY(!form.Print1()->isEnabled());
        QVERIFY(form.Reload1()->isEnabled());
    }

    void optionsPageDefaults() {
        TForm1 form(Services());
        QCOMPARE(form.RadioGroup1()->title(), QStringLiteral("Initial view mode"));
        const QStringList items{"One week", "Two week", "One month", "Three monts"};
        for (int i = 0; i < 4; ++i) QCOMPARE(form.RadioItem(i)->text(), items[i]);
        QCOMPARE(form.RadioGroup1ItemIndex(), 2);
        QVERIFY(form.CheckBox1()->isChecked());
        QCOMPARE(form.CheckBox1()->text(), QStringLiteral("Auto save"));
        QVERIFY(!form.CheckBox2()->isChecked());
        QCOMPARE(form.CheckBox2()->text(), QStringLiteral("Start"));
        QVERIFY(form.Edit9()->isReadOnly());
        QCOMPARE(form.CreateNewPrjFile()->text(), QStringLiteral("New"));
    }
};

VELDRIN_GUI_TEST_MAIN(HovedFormTest)
#include "HovedFormTest.moc"
