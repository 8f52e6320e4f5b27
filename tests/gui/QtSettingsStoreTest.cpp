/*
 * Checks the settings store against real files in scratch directories: the path it picks when
 * given none, values that must come back through a second store object, and text that is no whole
 * number. Each test makes its own directory, so none sees another's file.
 */
#include <QObject>
#include <QTest>

#include "shell/QtSettingsStore.h"
#include "shell/Settings.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

class QtSettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void livesInTheUsersConfigDirectory() {
        test::TempDir dir;
        // Set before the store is constructed, because the store is given no path and must find
        // one from this directory.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path()));
        QtSettingsStore store;
        QCOMPARE(store.FileName(), QString::fromStdString(dir.File("Quillmere/Veldrin.conf")));
        // Constructing a store leaves no file behind.
        QVERIFY(!store.Exists());
    }

    void settingsSurviveTheFile() {
        test::TempDir dir;
        QString file = QString::fromStdString(dir.File("Veldrin.conf"));
        SettingsValues saved;
        saved.AutoSave = false;
        // A letter outside ASCII and a comma, which separates list items in an INI file, must both
        // come back unchanged.
        saved.UserName = "Åsa Berg, jr.";
        saved.ProjectFile = "/srv/team plan/Projects.txt";
        saved.ViewModeIndex = 1;
        saved.DisplayMessage = true;
        saved.PlaySound = true;
        saved.SoundToPlay = "/snd/bell.wav";
        saved.StartMinimized = true;
        saved.WindowWidth = 777;
        saved.WindowHeight = 555;
        saved.ColumnWidths = {10, 20, 30};
        {
            // This store is gone before the second one opens the file, so the values read below
            // come from disk.
            QtSettingsStore store(file);
            WriteFirstSettings(store, "x", "", "/app");
            QVERIFY(SaveSettings(store, saved));
            QVERIFY(store.Flush());
        }
        QtSettingsStore store(file);
        QVERIFY(store.Exists());
        SettingsValues read;
        LoadSettings(store, read);
        QCOMPARE(read.AutoSave, false);
        QCOMPARE(read.UserName, saved.UserName);
        QCOMPARE(read.ProjectFile, saved.ProjectFile);
        QCOMPARE(read.ViewModeIndex, 1);
        // The test does not set ViewDays; 14 is what loading yields beside view mode index 1.
        QCOMPARE(read.ViewDays, 14);
        QCOMPARE(read.DisplayMessage, true);
        QCOMPARE(read.PlaySound, true);
        QCOMPARE(read.SoundToPlay, saved.SoundToPlay);
        QCOMPARE(read.StartMinimized, true);
        QCOMPARE(read.WindowWidth, 777);
        QCOMPARE(read.WindowHeight, 555);
        QCOMPARE(ReadColumnWidths(store), (std::array<int, 3>{10, 20, 30}));
        // Each value sits at the top level under its own name.
        QString text = QString::fromStdString(test::ReadFile(file.toStdString()));
        QVERIFY(text.contains(QStringLiteral("WindowW=777")));
        QVERIFY(text.contains(QStringLiteral("Version%20info=Version 1.0")));
    }

    void integersAreWholeNumbersOnly() {
        test::TempDir dir;
        QString file = QString::fromStdString(dir.File("Veldrin.conf"));
        // The key "Columns 0" has its space written as %20. A value of 12.5 must read as nothing,
        // not as 12, and so must the word.
        test::WriteFile(file.toStdString(),
                        "[General]\nWindowW=12.5\nWindowH=300\nStartMinimized=1\nColumns%200=big\n");
        QtSettingsStore store(file);
        QCOMPARE(store.ReadInteger("WindowW"), std::optional<int>());
        QCOMPARE(store.ReadInteger("WindowH"), std::optional<int>(300));
        QCOMPARE(store.ReadInteger("Columns 0"), std::optional<int>());
        QCOMPARE(store.ReadInteger("Nothing"), std::optional<int>());
        QCOMPARE(store.ReadString("Nothing"), std::optional<std::string>());
    }
};

VELDRIN_GUI_TEST_MAIN(QtSettingsStoreTest)
#include "QtSettingsStoreTest.moc"
