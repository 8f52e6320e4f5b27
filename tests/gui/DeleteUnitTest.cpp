#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "dialogs/DeleteUnit.h"
#include "dialogs/NameListRules.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

std::unique_ptr<Plan> OneProjectThreeProcesses() {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1;
    plan->Projects[0].Name = "Bridge";
    plan->Projects[0].NrProcesses = 3;
    plan->Projects[0].Processes[0].Name = "Survey";
    plan->Projects[0].Processes[1].Name = "Piers";
    plan->Projects[0].Processes[2].Name = "Deck";
    return plan;
}

void Prepare(TDeleteForm& form, const char* title, const char* caption,
             const std::vector<std::string>& names) {
    form.SetNames(names);
    form.setWindowTitle(QString::fromLatin1(title));
    form.Button1->setText(QString::fromLatin1(caption));
    form.setResult(0);
    form.show();
}

void Select(TDeleteForm& form, int line) { form.ListBox1->setCurrentRow(line); }

}  // namespace

class DeleteUnitTest : public QObject {
    Q_OBJECT
private slots:
    void actionWithoutSelectionDoesNothing() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        for (const char* caption : {"OK", "Delete", "Modify"}) {
            Prepare(form, "Select process to move", caption, {"Survey", "Piers"});
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QVERIFY(form.isVisible());
            QCOMPARE(form.SelectedIndex, -1);
        }
        Prepare(form, "Delete entire project", "Delete", {});
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(desktop.Questions.empty());
        form.reject();
    }

    void selectModeReportsTheLine() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, "Select entire project to move", "OK", {"Bridge", "Tunnel", "Road"});
        Select(form, 2);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedIndex, 2);
        QVERIFY(desktop.Questions.empty());
    }

    void deletionAsksAndOnlyYesCloses() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, "Delete process", "Delete", {"Survey", "Piers", "Deck"});
        Select(form, 1);
        desktop.YesNoCancelAnswers = {Answer::No, Answer::Cancel, Answer::Yes};
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QCOMPARE(form.ListBox1->currentRow(), 1);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.isVisible());
        Select(form, 2);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedIndex, 2);
        QCOMPARE(desktop.Questions.size(), size_t(3));
        QCOMPARE(QString::fromStdString(desktop.Questions[0].Text),
                 QStringLiteral("Please confirm deletion of: \rPiers"));
        QCOMPARE(QString::fromStdString(desktop.Questions[2].Text),
                 QStringLiteral("Please confirm deletion of: \rDeck"));
        QVERIFY(desktop.Questions[0].Icon == MessageIcon::Warning);
    }

    void renameChangesOnlyThatProcess() {
        auto plan = OneProjectThreeProcesses();
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        form.SetRenameTarget(plan.get(), true, 0);
        Prepare(form, "Modify process name", "Modify", ListedNames(*plan, true, 0));
        Select(form, 2);
        desktop.TextAnswers = {std::string(), std::string("Deck and rails")};
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(desktop.TextPrompts.size(), size_t(2));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Processes[2].Name), QStringLiteral("Deck and rails"));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Processes[1].Name), QStringLiteral("Piers"));
        QCOMPARE(QString::fromStdString(plan->Projects[0].Name), QStringLiteral("Bridge"));

        // Cancel in the input box keeps the name and still closes with OK.
        form.SetRenameTarget(plan.get(), false, 0);
        Prepare(form, "Modify project name", "Modify", ListedNames(*plan, false, 0));
        Select(form, 0);
        desktop.TextAnswers = {std::nullopt};
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedIndex, 0);
        QCOMPARE(QString::fromStdString(plan->Projects[0].Name), QStringLiteral("Bridge"));
    }

    void doubleClickIsTheAction() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        Prepare(form, "Select process to move", "OK", {"Survey", "Piers"});
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QListWidgetItem* item = form.ListBox1->item(1);
        const QPoint at = form.ListBox1->visualItemRect(item).center();
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedIndex, 1);
    }

    void enterAndEscapeCancel() {
        test::FakeDesktop desktop;
        TDeleteForm form(desktop);
        for (int focus = 0; focus < 3; ++focus) {
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                Prepare(form, "Delete entire project", "Delete", {"Bridge"});
                QVERIFY(QTest::qWaitForWindowActive(&form));
                Select(form, 0);
                QWidget* target = focus == 0 ? static_cast<QWidget*>(form.ListBox1)
                                  : focus == 1 ? static_cast<QWidget*>(form.Button1)
                                               : static_cast<QWidget*>(form.Button2);
                target->setFocus();
                QTest::keyClick(target, key);
                QVERIFY2(!form.isVisible(), qPrintable(QStringLiteral("focus %1").arg(focus)));
                QCOMPARE(form.result(), int(QDialog::Rejected));
            }
        }
        QVERIFY(desktop.Questions.empty());
    }
};

VELDRIN_GUI_TEST_MAIN(DeleteUnitTest)
#include "DeleteUnitTest.moc"
