/*
 * Walks the setup wizard with mouse and keys through its four pages: welcome, user name, project
 * file location and congratulations. Settings go to a store in memory, messages to a fake desktop,
 * and files to a temporary directory. The location is checked, and a plan file created in a given
 * directory, when Next leaves its page, while the settings are written only by Finish. The tests
 * therefore look at the page index and the files midway, and at the stored values at the end.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <deque>
#include <filesystem>
#include <vector>
#include <memory>

#include "shell/ConfigureUnit.h"
#include "support/MemorySettingsStore.h"
#include "shell/Settings.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

using namespace veldrin;

class ConfigureUnitTest : public QObject {
    Q_OBJECT

    test::FakeDesktop desktop;
    // Both this store and the desktop are handed to the wizard, so they have to outlive it. The
    // tests keep the wizard in a local variable, which is gone before init() resets them.
    MemorySettingsStore settings;
    // Held by pointer so that init() can put a new directory in its place.
    std::unique_ptr<test::TempDir> dir;

    // Returns null when the window is not exposed in time, because QVERIFY cannot be used in a
    // function that returns a value. Callers must check the pointer before using it. The path
    // given here is the program directory, where the project file goes when no location is typed.
    std::unique_ptr<TInitiateForm> Wizard() {
        auto form = std::make_unique<TInitiateForm>(settings, "/home/ann/.local/share/Quillmere/Veldrin", desktop);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        return form;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row. All of them share
    // one test object, so messages and settings would otherwise carry over from one to the next.
    void init() {
        desktop = test::FakeDesktop();
        settings = MemorySettingsStore();
        dir = std::make_unique<test::TempDir>();
    }

    void opensOnTheWelcomePage() {
        auto w = Wizard();
        QVERIFY(w);
        VELDRIN_REQUIRE_TEXTS(
            {"title", w->windowTitle(), QStringLiteral("Configuring Veldrin")},
            {"Back button", w->Button1()->text(), QStringLiteral("< Back")},
            {"Quit button", w->Button2()->text(), QStringLiteral("Quit")},
            {"Next button", w->NextButton()->text(), QStringLiteral("Next >")},
            {"Browse button", w->Button3()->text(), QStringLiteral("&Browse")},
            {"welcome page", w->PageText(0)->toPlainText(),
             QStringLiteral("To begin organizing your projects, you need to answer a few questions.\n\nClick "
                            "Next to begin.")},
            {"last page", w->PageText(3)->toPlainText(),
             QStringLiteral("Congratulations - Veldrin has now been configured.\n\nClick Finish to begin "
                            "organizing your projects.")});
        // Only the opening of this long text is compared.
        QVERIFY(w->PageText(2)->toPlainText().startsWith(QStringLiteral("Single user usage:\nIf you are using")));
        QCOMPARE(w->size(), QSize(447, 353));
        // Only a close box.
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        // Checked apart from the close box, as a window could offer all three.
        QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w->PageIndex(), 0);
        QCOMPARE(w->Notebook1()->count(), 4);
        QVERIFY(!w->Button1()->isEnabled());
        QVERIFY(w->NextButton()->isEnabled());
        QVERIFY(w->PageText(0)->isReadOnly());
        QCOMPARE(w->PageText(2)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void nextNeedsAName() {
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 1);
        QVERIFY(w->Button1()->isEnabled());
        QVERIFY(!w->NextButton()->isEnabled());
        // The focus change may arrive through the event loop, so this retries for a while instead
        // of testing once.
        QTRY_VERIFY(w->Edit1()->hasFocus());
        QTest::keyClicks(w->Edit1(), QStringLiteral("An"));
        QVERIFY(w->NextButton()->isEnabled());
        // Two backspaces remove both letters typed above; an emptied name has to close the way
        // forward just as an untouched one does.
        QTest::keyClick(w->Edit1(), Qt::Key_Backspace);
        QTest::keyClick(w->Edit1(), Qt::Key_Backspace);
        QVERIFY(!w->NextButton()->isEnabled());
        // A disabled button ignores the click, so the page must not change.
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 1);
        // Back on the welcome page the way forward is open again.
        QTest::mouseClick(w->Button1(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 0);
        QVERIFY(!w->Button1()->isEnabled());
        QVERIFY(w->NextButton()->isEnabled());
    }

    void walksToFinishAndBack() {
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 2);
        QCOMPARE(w->NextButton()->text(), QStringLiteral("Next >"));
        // The location was left empty, which is accepted here and does not hold up the walk.
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 3);
        QCOMPARE(w->NextButton()->text(), QStringLiteral("Finish"));
        QTest::mouseClick(w->Button1(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 2);
        // The caption has to change back when the last page is left, or the button would promise
        // to finish from the location page.
        QCOMPARE(w->NextButton()->text(), QStringLiteral("Next >"));
        // Even a visit to the last page stores nothing until Finish is pressed.
        QVERIFY(settings.Values.empty());
    }

    void finishWritesTheFirstSettings_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty: program directory") << QString()
                                                  << QStringLiteral("/home/ann/.local/share/Quillmere/Veldrin/Projects.txt");
        // "@" stands for the test's own directory.
        QTest::newRow("typed, in a directory that is there") << QStringLiteral("@/plan.txt") << QStringLiteral("@/plan.txt");
    }
    void finishWritesTheFirstSettings() {
        QFETCH(QString, location);
        QFETCH(QString, stored);
        // The data rows are built before init() makes the directory for this run, so its path can
        // only be filled in here.
        location.replace(QLatin1Char('@'), QString::fromStdString(dir->Path()));
        stored.replace(QLatin1Char('@'), QString::fromStdString(dir->Path()));
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // For the row with the empty location this types nothing, and the stored path must then be
        // Projects.txt in the program directory.
        QTest::keyClicks(w->Edit2(), location);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // The click before this one left the location page; this one presses the same button under
        // its caption Finish.
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(w->Finished());
        QVERIFY(!w->isVisible());
        // The whole map is compared, so an extra key fails the test as surely as a missing or
        // wrong one.
        QCOMPARE(settings.Values, (std::map<std::string, std::string>{{"Version info", "Version 1.0"},
                                                                      {"User name", "Ann"},
                                                                      {"Project File", stored.toStdString()},
                                                                      {"Autosave", "No"},
                                                                      {"View mode", "One month"}}));
    }

    void finishSaysSoWhenTheSettingsCannotBeWritten() {
        settings.FailFlush = true;
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        // The three clicks leave the name page, leave the location page and press Finish.
        for (int i = 0; i < 3; ++i) QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // The wizard still closes as accepted when the store cannot be flushed; the user learns of
        // it from the one message.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        QCOMPARE(desktop.Messages[0].Text, SettingsNotSavedMessage("memory"));
    }

    void leavingWithoutFinishingLeavesNoSettings_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("quit") << false;
        QTest::newRow("close box") << true;
    }
    void leavingWithoutFinishingLeavesNoSettings() {
        QFETCH(bool, closeBox);
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // This reaches the last page, so all the questions are answered and only Finish is missing
        // when the wizard is left.
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // Both ways out must end the same: rejected, not finished and nothing stored.
        if (closeBox)
            w->close();
        else
            QTest::mouseClick(w->Button2(), Qt::LeftButton);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(!w->Finished());
        QVERIFY(settings.Values.empty());
    }

    void browseAcceptsTheHeaderInAnyCaseAndCreatesANewFile() {
        std::string bad = dir->File("notes.txt");
        std::string lower = dir->File("lower.txt");
        test::WriteFile(bad, "Shopping\r\n");
        test::WriteFile(lower, "[projects]\r\n0\r\n");
        const std::string fresh = dir->File("team plan.txt");
        auto w = Wizard();
        QVERIFY(w);
        // The answers in the order they are used. The first Browse takes the file with a wrong
        // header and then the lower-case one; the second takes the path in a directory that does
        // not exist and then the new file. A refused answer makes the wizard ask again, so two
        // clicks use up all four. A fifth request would call front() on an empty deque.
        std::deque<std::optional<QString>> answers{QString::fromStdString(bad), QString::fromStdString(lower),
                                                   QString::fromStdString(dir->File("no/such/dir/x.txt")),
                                                   QString::fromStdString(fresh)};
        std::vector<FileDialogRequest> asked;
        w->RunFileDialog = [&](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
            // Requests are kept so that the starting directory of each can be checked later.
            asked.push_back(request);
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        w->Edit2()->setText(QStringLiteral("typed"));
        w->Button3()->click();
        // Two requests for one click: the file without a project header was refused and the dialog
        // came up again.
        QCOMPARE(asked.size(), size_t(2));
        // A dialog in which a new name can be typed as well as a file picked; "typed" is
        // no place, so it opens in the documents, never in the working directory.
        QCOMPARE(asked[0].Mode, FileDialogRequest::Kind::Save);
        QCOMPARE(asked[0].InitialDirectory, UserDocumentsDirectory());
        QVERIFY(QDir::isAbsolutePath(asked[0].InitialDirectory));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        // The text contains a bare carriage return as its line break, which the comparison needs
        // exactly.
        QCOMPARE(desktop.Messages[0].Text, std::string("The project file you have specified does not appear to "
                                                       "be a valid Veldrin file.\rTry again."));
        QCOMPARE(w->Edit2()->text(), QString::fromStdString(lower));
        QCOMPARE(test::ReadFile(lower), std::string("[projects]\r\n0\r\n"));  // picked, not rewritten

        w->Button3()->click();
        // The total over both clicks; the failed creation also led to another request.
        QCOMPARE(asked.size(), size_t(4));
        QCOMPARE(asked[2].InitialDirectory, QString::fromStdString(dir->Path()));  // where Edit2 points
        QCOMPARE(desktop.Messages.size(), size_t(2));
        QCOMPARE(desktop.Messages[1].Text, std::string("Unable to create a new file on the specified drive."));
        QCOMPARE(w->Edit2()->text(), QString::fromStdString(fresh));
        // A file that did not exist is created at once as a plan with zero projects, before the
        // wizard is finished.
        QCOMPARE(test::ReadFile(fresh), std::string("[Projects]\r\n0\r\n"));
    }

    void aSharedDirectoryMeansProjectsTxtInIt_data() {
        QTest::addColumn<bool>("alreadyThere");
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("new team directory") << false << false;
        QTest::newRow("a member joining") << true << false;
        QTest::newRow("typed with a slash") << false << true;
    }
    void aSharedDirectoryMeansProjectsTxtInIt() {
        QFETCH(bool, alreadyThere);
        QFETCH(bool, trailingSlash);
        const std::string team = dir->File("team");
        std::filesystem::create_directory(team);
        const std::string plan = team + "/Projects.txt";
        // Holds one project, so replacing it with a fresh empty plan would show in the comparison
        // below.
        const std::string theirs = "[Projects]\r\n1\r\n\r\n[Name]\r\nTheirs\r\n[NrProcesses]\r\n0\r\n";
        if (alreadyThere) test::WriteFile(plan, theirs);
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // With the slash typed, the path must still come out with a single one, as plan is built
        // without it.
        QTest::keyClicks(w->Edit2(), QString::fromStdString(team + (trailingSlash ? "/" : "")));
        // Leaving the page turns the directory into the full file path in Edit2 and creates the
        // file if it is absent.
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 3);
        QCOMPARE(w->Edit2()->text(), QString::fromStdString(plan));
        // A member who joins must find the team's plan byte for byte as it was; a new directory
        // gets an empty plan.
        QCOMPARE(test::ReadFile(plan), alreadyThere ? theirs : std::string("[Projects]\r\n0\r\n"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QVERIFY(w->Finished());
        QCOMPARE(settings.Values["Project File"], plan);
        QVERIFY(desktop.Messages.empty());
    }

    void aDirectoryThatRefusesTheFileKeepsTheWizardOnItsPage() {
        // Something other than a file already holds the name (as root, a directory
        // without write rights would not refuse anything).
        const std::string team = dir->File("odd");
        // Creates a directory with the name the plan file needs, so the file cannot be created
        // there.
        std::filesystem::create_directories(team + "/Projects.txt");
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit2(), QString::fromStdString(team));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(w->PageIndex(), 2);
        // The typed directory stays as it was and is not replaced by a file path that could not be
        // used.
        QCOMPARE(w->Edit2()->text(), QString::fromStdString(team));
        QCOMPARE(desktop.Messages.size(), size_t(1));
        const std::string& said = desktop.Messages[0].Text;
        // The message has to give the full path followed by a colon and the reason; the text is
        // printed if the check fails.
        QVERIFY2(said.find(team + "/Projects.txt: ") != std::string::npos, said.c_str());
        QVERIFY(said.find("Choose a directory") != std::string::npos);
        QVERIFY(settings.Values.empty());
    }

    void aPlaceThatCannotHoldTheFileIsSaidOnThePage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing directory") << QStringLiteral("/nowhere/at/all/plan.txt")
                                           << QStringLiteral("The directory /nowhere/at/all does not exist.");
        // "@" stands for the test's own directory.
        QTest::newRow("a file as directory") << QStringLiteral("@/afile/plan.txt")
                                             << QStringLiteral("@/afile is not a directory.");
        // The expected text is only a fragment, which is enough because the test looks for it
        // inside the note.
        QTest::newRow("relative") << QStringLiteral("plan.txt") << QStringLiteral("is not a full path");
    }
    void aPlaceThatCannotHoldTheFileIsSaidOnThePage() {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        typed.replace(QLatin1Char('@'), QString::fromStdString(dir->Path()));
        said.replace(QLatin1Char('@'), QString::fromStdString(dir->Path()));
        // Needed by the row that uses a file as a directory, and harmless for the others.
        test::WriteFile(dir->File("afile"), "x");
        auto w = Wizard();
        QVERIFY(w);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QTest::keyClicks(w->Edit1(), QStringLiteral("Ann"));
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // isHidden() reports the label's own state, whereas isVisible() would also depend on its
        // parents being shown.
        QVERIFY(w->LocationProblem()->isHidden());
        QTest::keyClicks(w->Edit2(), typed);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // No Congratulations: the page stays, says why, and nothing is written yet.
        QCOMPARE(w->PageIndex(), 2);
        QVERIFY(!w->LocationProblem()->isHidden());
        QVERIFY2(w->LocationProblem()->text().contains(said), qPrintable(w->LocationProblem()->text()));
        // These problems are found before the wizard tries to create anything, and are told on the
        // page alone, without a message box.
        QVERIFY(desktop.Messages.empty());
        QVERIFY(settings.Values.empty());
        // Mended on the page: the note goes at the first key, and Next goes on.
        w->Edit2()->selectAll();
        QTest::keyClicks(w->Edit2(), QString::fromStdString(dir->File("plan.txt")));
        QVERIFY(w->LocationProblem()->isHidden());
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        // The plan file is not there when Next is clicked; a full path in an existing directory is
        // enough to go on.
        QCOMPARE(w->PageIndex(), 3);
        QTest::mouseClick(w->NextButton(), Qt::LeftButton);
        QCOMPARE(settings.Values["Project File"], dir->File("plan.txt"));
    }

    void browseCancelledKeepsTheText() {
        auto w = Wizard();
        QVERIFY(w);
        // An empty optional is a cancelled dialog. It must neither clear the typed path nor bring
        // up a message, and must not lead to a second request as a refused file does.
        w->RunFileDialog = [](QWidget*, const FileDialogRequest&) -> std::optional<QString> { return std::nullopt; };
        w->Edit2()->setText(QStringLiteral("/typed/plan.txt"));
        w->Button3()->click();
        QCOMPARE(w->Edit2()->text(), QStringLiteral("/typed/plan.txt"));
        QVERIFY(desktop.Messages.empty());
    }
};

VELDRIN_GUI_TEST_MAIN(ConfigureUnitTest)
#include "ConfigureUnitTest.moc"
