#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

#include "categories/CategoriesPage.h"
#include "categories/ColorProperties.h"
#include "dialogs/EventProperty.h"
#include "dialogs/GoToDate.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/ProjectFile.h"
#include "planview/PaintBox.h"
#include "planview/PlanKeyboard.h"
#include "planview/ProjectsPage.h"
#include "platform/MaskEdit.h"
#include "shell/HovedForm.h"
#include "shell/OptionsPage.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/ReturningUser.h"
#include "support/TempDir.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/UsageListModel.h"

using namespace veldrin;

namespace {

const std::string kLongName = "Quarterly review of the regional distribution centres";

// One project of two processes; the first holds one event.
std::string PlanBytes(const std::string& project = "Website") {
    Plan plan;
    plan.NrProjects = 1;
    plan.Projects[0].Name = project;
    plan.Projects[0].NrProcesses = 2;
    Process& design = plan.Projects[0].Processes[0];
    design.Name = "Design";
    design.NrEvents = 1;
    design.Events[0] = Event{kLongName, 1, 46000, 46002};
    plan.Projects[0].Processes[1].Name = "Build";
    DateText dates(RegionalSettings::EnUs(), 2026);
    return FormatProjectFile(plan, dates);
}

void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, mods);
}

}  // namespace

// The main window from the keyboard alone: the focus after menus, the way through and out of
// every page's controls, and the shortcuts that make an event on a day.
class KeyboardTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    std::string planFile;

    std::unique_ptr<TForm1> Shown(const std::string& plan = PlanBytes()) {
        planFile = test::OnlyThePlan(*dir, plan);
        auto form = test::StartReturningUser(desktop, settings, planFile, false);
        if (!form) return nullptr;
        form->CreateDialogs();
        form->show();
        if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
        return form;
    }

    // Into the project of the first row, its processes on the rows.
    static void EnterProject(TForm1& form) {
        form.ProjectsView()->BitBtn1Click(0);
        QVERIFY(form.State().View.SingleProjectView);
    }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() { desktop = test::FakeDesktop(); }

    void theFirstBarOrNameBoxHasTheFocusAtStart() {
        {
            auto form = Shown();
            QVERIFY(form);
            QTRY_COMPARE(QApplication::focusWidget(), form->ProjectsView()->ProjectBar(0));
            // Coming with the window, the cursor shows but no hint pops up.
            QVERIFY(!form->ProjectsView()->Yellow()->isVisible());
        }
        {
            // On an empty plan the first name box, and a name typed there at once is kept.
            auto form = Shown("[Projects]\r\n0\r\n");
            QVERIFY(form);
            QLineEdit* first = form->ProjectsView()->RowEdit(0);
            QTRY_COMPARE(QApplication::focusWidget(), first);
            QTest::keyClicks(first, "Launch");
            Press(Qt::Key_Return);
            QCOMPARE(form->State().ThePlan->NrProjects, 1);
            QCOMPARE(form->State().ThePlan->Projects[0].Name, std::string("Launch"));
        }
    }

    // A menu left with Esc, whether opened with its letter or by a click, gives the focus
    // back; the next Esc is taken as leaving the menus, the one after it minimises.
    void escapeFromAMenuGivesTheFocusBack_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Alt+F") << true;
        QTest::newRow("click") << false;
    }
    void escapeFromAMenuGivesTheFocusBack() {
        QFETCH(bool, byKey);
        auto form = Shown();
        QVERIFY(form);
        QWidget* before = form->ProjectsView()->ProjectBar(0);
        QTRY_COMPARE(QApplication::focusWidget(), before);
        QAction* file = form->menuBar()->actions().at(0);
        if (byKey)
            Press(Qt::Key_F, Qt::AltModifier);
        else
            QTest::mouseClick(form->menuBar(), Qt::LeftButton, {},
                              form->menuBar()->actionGeometry(file).center());
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(file->menu()));
        QTest::keyClick(file->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The window's own focus: the offscreen platform leaves the closed menu as the
        // active window for a while, where a desktop gives the main window back at once.
        QTRY_COMPARE(form->focusWidget(), before);
        auto press = [&](Qt::Key key) { QTest::keyClick(form->focusWidget(), key); };

        press(Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(form->isVisible() && !form->isMinimized());
        // Tab goes on from the bar as it would without the menu.
        press(Qt::Key_Tab);
        QVERIFY(form->focusWidget() != before);
        QVERIFY(form->focusWidget() != form->menuBar());
        press(Qt::Key_Escape);
        QTRY_VERIFY(form->isMinimized() || !form->isVisible());
    }

    // The usage list is left with Tab and Shift+Tab; Ctrl+Tab there runs through the main
    // window's pages, not the inner ones of Time management.
    void theUsageListLetsTheKeysThrough() {
        auto form = Shown();
        QVERIFY(form);
        test::WriteFile(dir->File("TimeUse.txt"),
                        "\"Client\";\"web\";ID;02/01/26;\"kari\";\"Design\";\"01,00\";\"No\";\"\"\r\n"
                        "\"Client\";\"audit\";ID;02/02/26;\"kari\";\"Design\";\"02,00\";\"No\";\"\"\r\n");
        TimeManagementPage* time = form->TimePage();
        form->PageControl1()->setCurrentIndex(TForm1::TimeManagementPageIndex);
        time->PageControl2->setCurrentIndex(1);
        time->RefreshUsageList->click();
        QCOMPARE(time->UsageModel().rowCount(), 2);
        QTableView* list = time->TimeUsageList;
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentIndex(time->UsageModel().index(0, 0));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        Press(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != list);
        QCOMPARE(list->currentIndex().column(), 0);
        list->setFocus(Qt::OtherFocusReason);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != list);

        list->setFocus(Qt::OtherFocusReason);
        Press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->PageControl1()->currentIndex(), int(TForm1::AppointmentsPageIndex));
        QCOMPARE(time->PageControl2->currentIndex(), 1);
        Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->PageControl1()->currentIndex(), int(TForm1::TimeManagementPageIndex));
        // Round from the last page to the first.
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        form->OptionsView()->Edit10()->setFocus(Qt::OtherFocusReason);
        Press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->PageControl1()->currentIndex(), int(TForm1::ProjectsPageIndex));
    }

    void theCategoryEditorOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("F2") << int(Qt::Key_F2);
        QTest::newRow("menu key") << int(Qt::Key_Menu);
    }
    void theCategoryEditorOpensFromTheKeyboard() {
        QFETCH(int, key);
        auto form = Shown();
        QVERIFY(form);
        form->PageControl1()->setCurrentIndex(TForm1::CategoriesPageIndex);
        QListWidget* list = form->CategoriesView()->ListView1();
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentRow(3);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        int opened = 0;
        form->CategoriesView()->Editor()->RunModal = [&] {
            ++opened;
            return int(QDialog::Rejected);
        };
        Press(static_cast<Qt::Key>(key));
        QCOMPARE(opened, 1);
        // Nothing chosen: nothing to open.
        list->clearSelection();
        Press(static_cast<Qt::Key>(key));
        QCOMPARE(opened, 1);
    }

    void enterOnTheProjectFileChoosesOne() {
        auto form = Shown();
        QVERIFY(form);
        form->PageControl1()->setCurrentIndex(TForm1::OptionsPageIndex);
        int asked = 0;
        form->OptionsView()->RunFileDialog = [&](const FileDialogRequest& request) -> std::optional<QString> {
            ++asked;
            if (request.Mode != FileDialogRequest::Kind::Open) QTest::qFail("not the open dialog", __FILE__, __LINE__);
            return std::nullopt;
        };
        form->OptionsView()->Edit9()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->OptionsView()->Edit9()));
        Press(Qt::Key_Return);
        QCOMPARE(asked, 1);
        Press(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(asked, 2);
    }

    // Tab runs through the event dialog as it reads, "Delete event" before OK and Cancel.
    void theEventDialogsTabOrderFollowsItsLayout() {
        auto form = Shown();
        QVERIFY(form);
        EnterProject(*form);
        TEventProperty* dialog = form->EventDialog();
        QStringList order;
        dialog->RunModal = [&] {
            QWidget* start = test::Child<QWidget>(*dialog, "MaskDate1");
            start->setFocus(Qt::OtherFocusReason);
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == start; })) return int(QDialog::Rejected);
            // The description shows its beginning.
            auto* description = test::Child<QLineEdit>(*dialog, "Description");
            if (description->cursorPosition() != 0) order << QStringLiteral("description shows its end");
            for (int i = 0; i < 12; ++i) {
                order << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            dialog->reject();
            return int(QDialog::Rejected);
        };
        QVERIFY(dialog->PrepareModify(0, 0, 0));
        dialog->setModal(false);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->Open();
        QCOMPARE(order, (QStringList{"MaskDate1", "CalendarButton1", "MaskDate2", "CalendarButton2", "Description",
                                     "ComboBox1", "MoveEvents", "ShortLeaveEvent", "DeleteEvent", "okbutton",
                                     "CancelButton", "MaskDate1"}));
    }

    // Insert or N on a process's bar: "Create new event" on the cursor's day, ending that day.
    void insertOrNCreatesAnEventOnTheCursorsDay_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Insert") << int(Qt::Key_Insert);
        QTest::newRow("N") << int(Qt::Key_N);
    }
    void insertOrNCreatesAnEventOnTheCursorsDay() {
        QFETCH(int, key);
        auto form = Shown();
        QVERIFY(form);
        ProjectsPage* page = form->ProjectsView();
        // Outside a project nothing opens: a row is a project there.
        int opened = 0;
        TEventProperty* dialog = form->EventDialog();
        std::string start, end, title;
        dialog->RunModal = [&] {
            ++opened;
            title = dialog->windowTitle().toStdString();
            start = test::Child<TMaskEdit>(*dialog, "MaskDate1")->Text().toStdString();
            end = test::Child<TMaskEdit>(*dialog, "MaskDate2")->Text().toStdString();
            return int(QDialog::Rejected);
        };
        page->ProjectBar(0)->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->ProjectBar(0)));
        Press(static_cast<Qt::Key>(key));
        QCOMPARE(opened, 0);

        EnterProject(*form);
        page->ProjectBar(1)->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->ProjectBar(1)));
        Press(Qt::Key_Home);
        for (int i = 0; i < 4; ++i) Press(Qt::Key_Right);
        const double day = form->State().View.FirstDate + 4;
        Press(static_cast<Qt::Key>(key));
        QCOMPARE(opened, 1);
        QCOMPARE(title, std::string("Create new event"));
        const std::string expected = form->State().Dates->Format(day);
        QCOMPARE(start, expected);
        QCOMPARE(end, expected);
    }

    // Ctrl+G takes a date typed in the short date form and shows it, cursor on it; Insert
    // then makes the event there.
    void ctrlGGoesToATypedDate() {
        auto form = Shown();
        QVERIFY(form);
        EnterProject(*form);
        ProjectsPage* page = form->ProjectsView();
        page->ProjectBar(1)->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->ProjectBar(1)));
        TGoToDateForm& ask = page->GoToDateForm();
        int tried = 0;
        ask.RunModal = [&] {
            for (const char* typed : {"13/45/26", "09/14/27"}) {
                ++tried;
                ask.DateField()->SetText(QString::fromLatin1(typed));
                ask.OkClick();
                if (ask.result() == QDialog::Accepted) return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        Press(Qt::Key_G, Qt::ControlModifier);
        // The date that is none was told and the dialog stayed for the next one.
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QCOMPARE(tried, 2);
        const double wanted = *EncodeDate(2027, 9, 14);
        QCOMPARE(form->State().View.FirstDate, wanted - 3);
        QCOMPARE(page->Keyboard()->CursorDay(), 3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->ProjectBar(1)));

        int opened = 0;
        std::string end;
        form->EventDialog()->RunModal = [&] {
            ++opened;
            end = test::Child<TMaskEdit>(*form->EventDialog(), "MaskDate2")->Text().toStdString();
            return int(QDialog::Rejected);
        };
        Press(Qt::Key_Insert);
        QCOMPARE(opened, 1);
        QCOMPARE(end, std::string("09/14/27"));

        // Cancel leaves the view where it is; from another page the view comes to the plan.
        const double first = form->State().View.FirstDate;
        ask.RunModal = [] { return int(QDialog::Rejected); };
        form->PageControl1()->setCurrentIndex(TForm1::AppointmentsPageIndex);
        test::Child<QAction>(*form, "GoToDate1")->trigger();
        QCOMPARE(form->PageControl1()->currentIndex(), int(TForm1::ProjectsPageIndex));
        QCOMPARE(form->State().View.FirstDate, first);
    }

    // A long name shows its beginning in its box, also after it was left.
    void longNamesShowTheirBeginning() {
        auto form = Shown(PlanBytes(kLongName));
        QVERIFY(form);
        QLineEdit* box = form->ProjectsView()->RowEdit(0);
        box->resize(60, box->height());
        QCOMPARE(box->text().toStdString(), kLongName);
        QCOMPARE(box->cursorPosition(), 0);
        box->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        box->end(false);
        Press(Qt::Key_Tab);
        QCOMPARE(box->cursorPosition(), 0);
    }
};

VELDRIN_GUI_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
