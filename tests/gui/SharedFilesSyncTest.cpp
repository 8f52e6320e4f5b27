/*
 * Checks when SharedFilesSync re-reads the shared data files and in which order it calls its
 * hooks. Each test builds a sync over the fixture's state, lock and fake desktop, with hooks that
 * append their names to one list, so comparing that list checks both the choice and the order of
 * calls. Ticks are mostly made by calling the timer slot directly, which spares the wait for the
 * real interval. init() renews or clears the fixture before each test.
 */
#include <QObject>
#include <QTest>
#include <QTimer>

#include "plan/AtomicFile.h"
#include "plan/SharedPaths.h"
#include "shell/SharedFilesSync.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

class SharedFilesSyncTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<SharedFileLock> lock;
    std::unique_ptr<AppState> state;
    QStringList calls;
    // Read through the Busy hook when it is called, so a test can flip it after the sync was
    // built.
    bool busy = false;

    SharedFilesSync::Hooks Hooks() {
        auto step = [this](const char* name) { return [this, name] { calls << name; }; };
        // Save hooks record their argument too, and arg() writes a bool as a number: SaveProjects
        // called with true is listed as "SaveProjects(1)".
        auto save = [this](const char* name) {
            return [this, name](bool force) { calls << QString("%1(%2)").arg(name).arg(force); };
        };
        SharedFilesSync::Hooks h;
        h.SetSingleProjectViewOff = step("overview");
        h.ReadProjects = step("ReadProjects");
        h.DrawEverything = step("DrawEverything");
        h.InitCatagories = step("InitCatagories");
        h.DrawCatagories = step("DrawCatagories");
        h.LoadTimeManagement = step("LoadTimeManagement");
        h.SaveTimeCategories = save("SaveTimeCatagories");
        h.SaveProjects = save("SaveProjects");
        h.SaveCatagories = save("SaveCatagories");
        h.SaveTimeProjects = save("SaveTimeProjects");
        h.Busy = [this] { return busy; };
        return h;
    }
    // QVERIFY returns only from this helper: a failed write marks the test as failed, yet the
    // test's own body runs on.
    void Save(const char* name, const char* bytes) {
        QVERIFY(WriteFileAtomically(SharedFilePath(state->DataDir, name), bytes).Ok);
    }

private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        desktop = std::make_unique<FakeDesktop>();
        lock = std::make_unique<SharedFileLock>(*desktop, *desktop);
        lock->SetDataDir(dir->Path());
        state = std::make_unique<AppState>();
        state->DataDir = dir->Path();
        state->ProjectFile = dir->File("Projects.txt");
        calls.clear();
        busy = false;
    }

    void firstCheckAfterTenSecondsThenEveryTwoMinutes() {
        SharedFilesSync sync(*state, *lock, *desktop, Hooks());
        sync.Start();
        QVERIFY(sync.CheckForChangesTimer()->isActive());
        QCOMPARE(sync.CheckForChangesTimer()->interval(), 10000);
        sync.CheckForChangesTimerTimer();
        QCOMPARE(sync.CheckForChangesTimer()->interval(), 120000);
    }

    void tickReloadsWhatAnotherUserSavedInOrder() {
        SharedFilesSync sync(*state, *lock, *desktop, Hooks());
        Save("Projects.txt", "[Projects]\r\n0\r\n");
        Save("TimePrjs.txt", "");
        Save("catagor.txt", "");
        sync.CheckForChangesTimerTimer();
        QCOMPARE(calls, (QStringList{"overview", "ReadProjects", "DrawEverything", "LoadTimeManagement",
                                     "InitCatagories", "DrawCatagories"}));
        calls.clear();
        // Nothing was written since the last tick. A tick that did not remember what it had read
        // would reload here.
        sync.CheckForChangesTimerTimer();
        QVERIFY(calls.isEmpty());
        Save("TimePrjs.txt", "changed");
        sync.CheckForChangesTimerTimer();
        QCOMPARE(calls, QStringList{"LoadTimeManagement"});
        QVERIFY(!lock->Held());
    }

    void busyTickWaitsAndComesBack() {
        SharedFilesSync sync(*state, *lock, *desktop, Hooks());
        Save("Projects.txt", "[Projects]\r\n0\r\n");
        busy = true;
        sync.CheckForChangesTimerTimer();
        QVERIFY(calls.isEmpty());
        busy = false;
        // No second tick is made by hand. The sync has to come back through its own timer, within
        // 5 seconds instead of the usual two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(calls.contains("ReadProjects"), 5000);
    }

    void reloadAndSaveRunInTheirOrder() {
        SharedFilesSync sync(*state, *lock, *desktop, Hooks());
        sync.ReloadClick();
        // The same six hooks as in a tick that finds everything changed, but in another order.
        QCOMPARE(calls, (QStringList{"overview", "InitCatagories", "LoadTimeManagement", "ReadProjects",
                                     "DrawCatagories", "DrawEverything"}));
        calls.clear();
        sync.SaveClick();
        QCOMPARE(calls, (QStringList{"SaveTimeCatagories(1)", "SaveProjects(1)", "SaveCatagories(1)",
                                     "SaveTimeProjects(1)"}));
    }
};

VELDRIN_GUI_TEST_MAIN(SharedFilesSyncTest)
#include "SharedFilesSyncTest.moc"
