#pragma once
// The main window as a returning user's copy starts it, for the GUI tests of the main window.
#include <memory>
#include <string>

#include "shell/HovedForm.h"
#include "support/FakeDesktop.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"

namespace veldrin::test {

// Ann's settings on planFile, en_US dates, a 700 x 500 window; null when the start-up ended.
inline std::unique_ptr<TForm1> StartReturningUser(FakeDesktop& desktop, MemorySettingsStore& settings,
                                                  const std::string& planFile, bool autoSave) {
    settings.Values = {{"Version info", "Version 1.0"}, {"Autosave", autoSave ? "Yes" : "No"},
                       {"User name", "Ann"},           {"Project File", planFile},
                       {"View mode", "Two weeks"},     {"WindowW", "700"},
                       {"WindowH", "500"}};
    return StartMainWindow(desktop, settings);
}

}  // namespace veldrin::test
