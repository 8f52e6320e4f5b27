/*
 * Drives the dialog that adds and changes a time project, from its keyboard order to the rates it
 * writes. The second test replaces RunModal with scripts that fill the fields and call OKClick,
 * and Open then returns a script's result as if the user had closed the dialog. Refusals come out
 * as messages in FakeDesktop, accepted input in AppState and the rates file. Its runs build on
 * each other: the project added first is renamed, loses its rate and is still counted at the end.
 */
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
#include "timemgmt/TimeRates.h"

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
        // Qt reports no focus widget until the window is active, so the wait has to come before
        // the first check.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), test::Child<QLineEdit>(form, "Edit1"));
        QWidget* expected[] = {test::Child<QLineEdit>(form, "Edit2"),          test::Child<QLineEdit>(form, "Edit4"),
                               test::Child<QLineEdit>(form, "RateEdit"),       test::Child<QLineEdit>(form, "ClientRateEdit"),
                               test::Child<QPushButton>(form, "OK"),           test::Child<QPushButton>(form, "Cancel")};
        for (QWidget* next : expected) {
            // Sent to whatever has the focus now, so a wrong tab order shows at the first field
            // out of place.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }

        test::Child<QLineEdit>(form, "Edit1")->setText(QStringLiteral("typed"));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(test::Child<QLineEdit>(form, "Edit1")->text().isEmpty());  // emptied on closing
        // The typed name is neither kept in the field nor added as a project.
        QVERIFY(state.TimeManagement.Projects.Empty());
    }

    // The rates are set in the dialog, checked before anything changes, and written to
    // TimeRates.txt; a renamed project takes its rate along, a client's rate serves every
    // project of that client.
    void setsRatesAndRefusesBadOnes() {
        TempDir dir;
        FakeDesktop desktop;
        SharedFileLock lock(desktop, desktop);
        lock.SetDataDir(dir.Path());
        AppState state;
        state.DataDir = dir.Path();
        // Nothing below saves explicitly. With AutoSave on, the rates file must be on disk when
        // Open returns.
        state.AutoSave = true;
        TAddTimeProjectForm form(state, lock, desktop);
        auto* name = test::Child<QLineEdit>(form, "Edit1");
        auto* client = test::Child<QLineEdit>(form, "Edit2");
        auto* id = test::Child<QLineEdit>(form, "Edit4");
        auto* rate = test::Child<QLineEdit>(form, "RateEdit");
        auto* clientRate = test::Child<QLineEdit>(form, "ClientRateEdit");
        const std::string ratesFile = dir.File(kTimeRatesFileName);

        // A bad rate: the message names the field and the text, nothing is added or written.
        bool refusedOpen = false;
        QString typedAfterRefusal;
        // Starts at a value other than the expected 0, so a script that never ran cannot pass.
        size_t projectsAfterRefusal = 99;
        form.RunModal = [&] {
            name->setText(QStringLiteral("Web"));
            client->setText(QStringLiteral("Acme"));
            id->setText(QStringLiteral("P-1"));
            rate->setText(QStringLiteral("85,50 EUR"));
            form.OKClick();
            // Read between the two calls of OKClick, because the second one closes with Accepted
            // and replaces the result.
            refusedOpen = form.result() != QDialog::Accepted;
            typedAfterRefusal = name->text();
            projectsAfterRefusal = state.TimeManagement.Projects.Size();
            rate->setText(QStringLiteral("85.50 EUR"));
            clientRate->setText(QStringLiteral("100 USD"));
            // QLineEdit::setText clears the modified flag, so it is raised by hand to make this
            // pass for a typed rate.
            clientRate->setModified(true);
            form.OKClick();
            return form.result();
        };
        QCOMPARE(form.Open(TAddTimeProjectForm::Mode::Add), int(QDialog::Accepted));
        QVERIFY(refusedOpen);
        QCOMPARE(typedAfterRefusal, QStringLiteral("Web"));  // what was typed stays
        QCOMPARE(projectsAfterRefusal, size_t{0});
        QCOMPARE(desktop.Messages.size(), size_t{1});
        QVERIFY(QString::fromStdString(desktop.Messages[0].Text).startsWith(QStringLiteral("The rate \"85,50 EUR\"")));
        // Amount and currency take a line each under their key, the amount with two decimals, so
        // 100 is written 100.00. The prefix client: sets a client's key apart from a project's
        // name.
        QCOMPARE(test::ReadFile(ratesFile),
                 std::string("[Rates]\r\nWeb\r\n85.50\r\nEUR\r\nclient:Acme\r\n100.00\r\nUSD\r\n"));
        QVERIFY(rate->text().isEmpty());  // emptied on closing

        // Modify shows the rates; a rename takes the project's rate to the new name.
        QString shownRate, shownClientRate;
        form.RunModal = [&] {
            shownRate = rate->text();
            shownClientRate = clientRate->text();
            name->setText(QStringLiteral("Website"));
            rate->setText(QStringLiteral("90 EUR"));
            form.OKClick();
            return form.result();
        };
        QCOMPARE(form.Open(TAddTimeProjectForm::Mode::Modify, 0,
                           {QStringLiteral("Web"), QStringLiteral("Acme"), QStringLiteral("P-1")}),
                 int(QDialog::Accepted));
        QCOMPARE(shownRate, QStringLiteral("85.50 EUR"));
        QCOMPARE(shownClientRate, QStringLiteral("100.00 USD"));
        QCOMPARE(test::ReadFile(ratesFile),
                 std::string("[Rates]\r\nWebsite\r\n90.00\r\nEUR\r\nclient:Acme\r\n100.00\r\nUSD\r\n"));
        QCOMPARE(state.TimeRateBase, state.TimeRates);

        // Emptied, the project's rate goes; the client's stays for its other projects.
        form.RunModal = [&] {
            rate->clear();
            form.OKClick();
            return form.result();
        };
        form.Open(TAddTimeProjectForm::Mode::Modify, 0,
                  {QStringLiteral("Website"), QStringLiteral("Acme"), QStringLiteral("P-1")});
        QCOMPARE(test::ReadFile(ratesFile), std::string("[Rates]\r\nclient:Acme\r\n100.00\r\nUSD\r\n"));
        // An empty rate is no error: the count still stands at the one message from the first run.
        QCOMPARE(desktop.Messages.size(), size_t{1});

        // A project named like a client's key gets no rate of its own, and is not added.
        form.RunModal = [&] {
            // This name is the very key under which the rate of client Acme is stored, so a rate
            // for the project would land on the client's entry.
            name->setText(QStringLiteral("client:Acme"));
            client->setText(QStringLiteral("Birk"));
            id->setText(QStringLiteral("P-2"));
            rate->setText(QStringLiteral("1 EUR"));
            form.OKClick();
            // The refused OK leaves the dialog without an accepted result, so the script closes it
            // itself.
            form.reject();
            return form.result();
        };
        form.Open(TAddTimeProjectForm::Mode::Add);
        QCOMPARE(desktop.Messages.size(), size_t{2});
        QVERIFY(desktop.Messages[1].Text.find("cannot have a rate of its own") != std::string::npos);
        QCOMPARE(state.TimeManagement.Projects.Size(), size_t{1});
        QCOMPARE(test::ReadFile(ratesFile), std::string("[Rates]\r\nclient:Acme\r\n100.00\r\nUSD\r\n"));
    }
};

VELDRIN_GUI_TEST_MAIN(AddTimeProjectUnitTest)
#include "AddTimeProjectUnitTest.moc"
