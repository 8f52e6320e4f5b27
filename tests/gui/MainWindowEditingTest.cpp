#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QStatusBar>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/ProjectFile.h"
#include "planview/ProjectsPage.h"
#include "shell/HistoryForm.h"
#include "shell/HovedForm.h"
#include "shell/OptionsPage.h"
#include "shell/SharedFilesSync.h"
#include "shell/StatusPanels.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/ReturningUser.h"
#include "support/TempDir.h"
#include "support/WindowParts.h"

using namespace veldrin;

namespace {

// A plan file of projects without processes, in the order given.
std::string PlanOf(const std::vector<std::string>& names) {
    std::string bytes = "[Projects]\r\n" + std::to_string(names.size()) + "\r\n";
    for (const std::string& n : names) bytes += "\r\n[Name]\r\n" + n + "\r\n[NrProcesses]\r\n0\r\n";
    return bytes;
}

std::vector<std::string> NamesIn(const Plan& plan) {
    std::vector<std::string> names;
    for (int p = 0; p < plan.NrProjects; ++p) names.push_back(plan.Projects[static_cast<size_t>(p)].Name);
    return names;
}

// Another user's save: other bytes, and a time stamp of its own even within the same tick.
void TheyWrite(const std::string& path, const std::string& bytes) {
    const auto before = std::filesystem::last_write_time(path);
    test::WriteFile(path, bytes);
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
}

}  // namespace

// The main window around the edits under way: a name still being typed, a box clicked into,
// the close question, the status bar's panels, Esc.
class MainWindowEditingTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    MemorySettingsStore settings;
    std::unique_ptr<test::TempDir> dir;
    std::string plan;

    std::unique_ptr<TForm1> Shown(bool autoSave) {
        auto form = test::StartReturningUser(desktop, settings, plan, autoSave);
        if (!form) return nullptr;
        form->CreateDialogs();
        form->show();
        if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
        return form;
    }
    // Clicks into a row's name box and types over its name, leaving the box open.
    static void TypeInto(TForm1& form, int row, const char* text) {
        QLineEdit* box = form.ProjectsView()->RowEdit(row);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
    static std::vector<std::string> Names(TForm1& form) { return NamesIn(*form.State().ThePlan); }
    std::vector<std::string> NamesOnDisk() {
        Plan onDisk;
        DateText dates(RegionalSettings::EnUs(), 2026);
        std::string bytes = test::ReadFile(plan);
        if (!ParseProjectFile(bytes, onDisk, dates)) return {};
        return NamesIn(onDisk);
    }
    static bool CloseAccepted(TForm1& form) {
        QCloseEvent close;
        QCoreApplication::sendEvent(&form, &close);
        return close.isAccepted();
    }

private slots:
    void initTestCase() {
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
    }
    void init() {
        desktop = test::FakeDesktop();
        plan = test::OnlyThePlan(*dir, PlanOf({"Alpha", "Beta", "Gamma"}));
    }
    void cleanup() { std::filesystem::remove_all(dir->File("data")); }

    // Ctrl+S with a name still being typed saves the name too, merged with another user's
    // save, and on the project it was typed for.
    void saveStoresTheNameBeingTypedFirst() {
        auto form = Shown(false);
        QVERIFY(form);
        TypeInto(*form, 1, "Beta typed");
        QVERIFY(form->ProjectsView()->NameEditPending());
        TheyWrite(plan, PlanOf({"Alpha", "Beta", "Gamma", "Delta"}));
        QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!form->ProjectsView()->NameEditPending());
        QCOMPARE(NamesOnDisk(), (std::vector<std::string>{"Alpha", "Beta typed", "Gamma", "Delta"}));
        QCOMPARE(Names(*form), NamesOnDisk());
        QVERIFY(!form->State().Shared.Plan.Unsaved);
    }

    // Edit > Undo and Redo from the menu: the name being typed is the edit they take back
    // and bring again; the edit before it stays.
    void undoAndRedoFromTheMenuTakeTheNameBeingTyped() {
        auto form = Shown(false);
        QVERIFY(form);
        TypeInto(*form, 2, "Gamma 2");
        form->ProjectsView()->EndNameEdit();
        TypeInto(*form, 1, "Beta typed");
        test::MenuAction(*form, "Undo1")->trigger();
        QCOMPARE(Names(*form), (std::vector<std::string>{"Alpha", "Beta", "Gamma 2"}));
        QCOMPARE(form->ProjectsView()->RowEdit(1)->text(), QStringLiteral("Beta"));
        test::MenuAction(*form, "Redo1")->trigger();
        QCOMPARE(Names(*form), (std::vector<std::string>{"Alpha", "Beta typed", "Gamma 2"}));
        QVERIFY(desktop.Messages.empty());
    }

    // File > History...: the name is stored before the versions are listed, so a restore
    // replaces a plan that holds it.
    void historyStoresTheNameBeingTypedFirst() {
        auto form = Shown(false);
        QVERIFY(form);
        TypeInto(*form, 0, "Alpha typed");
        std::vector<std::string> whenListed;
        bool pending = true;
        form->RunHistory = [&](THistoryForm&) {
            whenListed = Names(*form);
            pending = form->ProjectsView()->NameEditPending();
        };
        test::MenuAction(*form, "History1")->trigger();
        QVERIFY(!pending);
        QCOMPARE(whenListed, (std::vector<std::string>{"Alpha typed", "Beta", "Gamma"}));
    }

    // The change watch reloads another user's save under a name box the user has clicked
    // into: the box keeps the focus, and the name typed next goes to what the row shows.
    void theChangeWatchLeavesTheFocusInANameBox() {
        auto form = Shown(false);
        QVERIFY(form);
        QLineEdit* box = form->ProjectsView()->RowEdit(0);
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        TheyWrite(plan, PlanOf({"Zero", "Alpha", "Beta", "Gamma"}));
        form->Sync()->CheckForChangesTimerTimer();
        QCOMPARE(Names(*form), (std::vector<std::string>{"Zero", "Alpha", "Beta", "Gamma"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        QCOMPARE(box->text(), QStringLiteral("Zero"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("Zero typed"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(Names(*form), (std::vector<std::string>{"Zero typed", "Alpha", "Beta", "Gamma"}));
    }

    // With Auto save on, No to "Save them before Veldrin closes?" closes without writing
    // the plan, as it says; Yes writes it.
    void theCloseQuestionDoesWhatItSays_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("No") << int(Answer::No) << false;
        QTest::newRow("Yes") << int(Answer::Yes) << true;
    }
    void theCloseQuestionDoesWhatItSays() {
        QFETCH(int, answer);
        QFETCH(bool, written);
        auto form = Shown(false);
        QVERIFY(form);
        TypeInto(*form, 0, "Not for the team");
        form->ProjectsView()->EndNameEdit();
        // Auto save turned on later saves nothing by itself: the rename is still unsaved.
        form->OptionsView()->CheckBox1()->click();
        QVERIFY(form->State().AutoSave);
        const std::string before = test::ReadFile(plan);
        desktop.YesNoAnswers = {true};  // the time management question
        desktop.YesNoCancelAnswers = {static_cast<Answer>(answer)};
        QVERIFY(CloseAccepted(*form));
        form->FormDestroy();
        QCOMPARE(desktop.Questions.size(), size_t(2));
        QVERIFY(desktop.Questions[1].Text.find("No closes without saving them.") != std::string::npos);
        if (written)
            QCOMPARE(NamesOnDisk(), (std::vector<std::string>{"Not for the team", "Beta", "Gamma"}));
        else
            QCOMPARE(test::ReadFile(plan), before);
    }

    // What a save or a load came to stands in its own panel: the view, the date under the
    // pointer and today's date stay in view, at their places.
    void messagesLeaveTheThreePanelsInView() {
        auto form = Shown(true);
        QVERIFY(form);
        std::vector<QRect> places;
        for (int i = 0; i < 3; ++i) places.push_back(form->StatusPanel(i)->geometry());
        TypeInto(*form, 0, "Saved now");
        form->ProjectsView()->EndNameEdit();
        QTRY_VERIFY(form->statusBar()->currentMessage().startsWith(QStringLiteral("Saved Projects.txt at ")));
        auto* feedback = form->statusBar()->findChild<FeedbackPanel*>(QStringLiteral("FeedbackPanel"));
        QVERIFY(feedback);
        QCOMPARE(feedback->Line(), form->statusBar()->currentMessage());
        QVERIFY(feedback->isVisible());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(form->StatusPanel(i)->isVisible());
            QCOMPARE(form->StatusPanel(i)->geometry(), places[static_cast<size_t>(i)]);
            QVERIFY(!form->StatusPanel(i)->geometry().intersects(feedback->geometry()));
        }
        QVERIFY(form->StatusPanel(2)->text().startsWith(QStringLiteral("Todays date: ")));
        // A long line does not widen the window; the panel shows what fits and the rest
        // on hovering.
        const int width = form->width();
        form->statusBar()->showMessage(QString(300, QLatin1Char('x')));
        QCOMPARE(form->width(), width);
        QCOMPARE(feedback->toolTip(), QString(300, QLatin1Char('x')));
        form->statusBar()->clearMessage();
        QVERIFY(feedback->Line().isEmpty());
    }

    // Esc in a name box with typing in it puts the window away; the typing is still there
    // when it comes back, and leaving the box stores it.
    void escapeInANameBoxMinimisesAndKeepsTheText() {
        auto form = Shown(false);
        QVERIFY(form);
        TypeInto(*form, 1, "Half a name");
        QTest::keyClick(form->ProjectsView()->RowEdit(1), Qt::Key_Escape);
        QTRY_VERIFY(form->isMinimized() || !form->isVisible());
        QCOMPARE(form->ProjectsView()->RowEdit(1)->text(), QStringLiteral("Half a name"));
        QVERIFY(form->ProjectsView()->NameEditPending());
        form->BringForward();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->ProjectsView()->EndNameEdit();
        QCOMPARE(Names(*form), (std::vector<std::string>{"Alpha", "Half a name", "Gamma"}));
    }

    // The end of the session asked for before the start is done (a message of the start,
    // the wizard): the program ends at once, writing nothing.
    void anEndDuringTheStartEndsAtOnce() {
        settings = MemorySettingsStore();
        auto form = std::make_unique<TForm1>(TForm1Services{&desktop, &desktop, &desktop, &settings});
        std::vector<int> ended;
        form->EndProgram = [&](int code) { ended.push_back(code); };
        const std::string before = test::ReadFile(plan);
        form->EndSession(true);
        QCOMPARE(ended, std::vector<int>{EXIT_SUCCESS});
        QCOMPARE(test::ReadFile(plan), before);
        QVERIFY(settings.Values.empty());
    }
};

VELDRIN_GUI_TEST_MAIN(MainWindowEditingTest)
#include "MainWindowEditingTest.moc"
