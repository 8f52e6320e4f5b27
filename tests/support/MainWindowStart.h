#pragma once
// Starts the program's main window in a GUI test, away from the user's own files.
#include <QByteArray>
#include <QTest>
#include <QtGlobal>
#include <filesystem>
#include <memory>
#include <string>

#include "plan/RegionalSettings.h"
#include "shell/HovedForm.h"
#include "support/FakeDesktop.h"
#include "support/MemorySettingsStore.h"
#include "support/TempDir.h"

namespace veldrin::test {

// Points the per-user data and settings directories into dir, so that what the main window
// keeps per user (Appoint.txt, the recovery copy) lands there. For initTestCase: the Qt
// paths are read again on every use.
inline void UseScratchUserDirs(const TempDir& dir) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config")));
}

// The data directory as a fresh start finds it: only the plan, written with these bytes; the
// other shared files are gone. Returns the plan's path.
inline std::string OnlyThePlan(const TempDir& dir, const std::string& planBytes) {
    for (const char* name : {"Projects.txt", "TimePrjs.txt", "TimeTypes.txt", "catagor.txt"})
        std::filesystem::remove(dir.File(name));
    const std::string plan = dir.File("Projects.txt");
    WriteFile(plan, planBytes);
    return plan;
}

// The main window started on the settings as they stand, with en_US dates; null when the
// start-up ended. An end of the program during the start fails the test.
inline std::unique_ptr<TForm1> StartMainWindow(FakeDesktop& desktop, MemorySettingsStore& settings) {
    auto form = std::make_unique<TForm1>(TForm1Services{&desktop, &desktop, &desktop, &settings});
    form->State().Regional = RegionalSettings::EnUs();
    form->EndProgram = [](int) { QFAIL("the program ended at once"); };
    if (!form->FormCreate()) return nullptr;
    return form;
}

// Ann's copy on an empty plan written to dir's Projects.txt, Auto save off, the settings the
// test set beforehand kept, and the dialogs made.
inline std::unique_ptr<TForm1> StartOnEmptyPlan(FakeDesktop& desktop, MemorySettingsStore& settings,
                                                const TempDir& dir) {
    const std::string plan = dir.File("Projects.txt");
    WriteFile(plan, "[Projects]\r\n0\r\n");
    settings.Values["Version info"] = "Version 1.0";
    settings.Values["Autosave"] = "No";
    settings.Values["User name"] = "Ann";
    settings.Values["Project File"] = plan;
    auto form = StartMainWindow(desktop, settings);
    if (form) form->CreateDialogs();
    return form;
}

}  // namespace veldrin::test
