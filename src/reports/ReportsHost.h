#pragma once
// What the reports need of the main window, which fills it in when it builds them.
#include <QString>
#include <optional>
#include <string>

#include "platform/FileDialogs.h"

class QAction;
class QMainWindow;
class QTabWidget;
class QWidget;

namespace veldrin {

struct AppState;
class AppointmentsPage;
class Clock;
class TimeManagementPage;
class UserPrompts;

// The main window as the reports see it. Every call asks the window anew, so that a seam a
// test replaces after the start (the prompts, the file dialog) is the one the reports use.
class ReportsHost {
public:
    virtual ~ReportsHost() = default;
    // The window the Reports menu joins and the reports' dialogs are placed over.
    virtual QMainWindow& Window() = 0;
    virtual AppState& State() = 0;
    virtual UserPrompts& Prompts() = 0;
    virtual Clock& Time() = 0;
    virtual TimeManagementPage* TimePage() const = 0;
    virtual AppointmentsPage* AppointmentsPageWidget() const = 0;
    // The page tabs, and the index of the Projects page among them: File > Print prints the plan.
    virtual QTabWidget* PageControl1() const = 0;
    virtual int ProjectsPageIndex() const = 0;
    virtual QAction* Print1() const = 0;
    virtual std::optional<std::string> ReadSetting(const std::string& name) const = 0;
    // Writes the value and flushes the settings at once.
    virtual void WriteSetting(const std::string& name, const std::string& value) = 0;
    virtual std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) = 0;
};

}  // namespace veldrin
