// The program: answers --help and --version without a display, else starts the main window.
#include <QApplication>
#include <QtGlobal>
#include <QObject>
#include <QWidget>

#include <QSessionManager>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/CommandLine.h"
#include "platform/SignalWatch.h"
#include "shell/FirstPaintExit.h"
#include "shell/HovedForm.h"
#include "platform/ProgramIcon.h"
#include "shell/SingleInstance.h"

namespace {

std::string startWarnings;

void StartMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        startWarnings += message.toStdString() + "\n";
        return;
    }
    std::fputs(startWarnings.c_str(), stderr);
    std::fputs(veldrin::DisplayFailureText(message.section(QLatin1Char('\n'), 0, 0).toStdString()).c_str(), stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before the application object, which needs a display.
    const veldrin::CommandLineRequest request =
        veldrin::ReadCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (request.What == veldrin::CommandLineRequest::Action::ShowHelp) {
        std::fputs(veldrin::HelpText(argc > 0 ? argv[0] : "veldrin").c_str(), stdout);
        return 0;
    }
    if (request.What == veldrin::CommandLineRequest::Action::ShowVersion) {
        std::fputs(veldrin::VersionText().c_str(), stdout);
        return 0;
    }
    if (request.What == veldrin::CommandLineRequest::Action::Refuse) {
        std::fputs(veldrin::RefusalText("veldrin", request.Problem).c_str(), stderr);
        return 2;
    }
    const std::string noDisplay = veldrin::MissingDisplayProblem(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), std::getenv("QT_QPA_PLATFORM"),
        std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!noDisplay.empty()) {
        std::fputs(noDisplay.c_str(), stderr);
        return 1;
    }

    // A display that does not answer makes the toolkit abort with a core dump; say what is
    // wrong instead and end plainly. Only while the application starts.
    qInstallMessageHandler(StartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    veldrin::FirstPaintExit::InstallIfAsked(app);
    // The settings and the per-user data directory are found by these two names; the
    // application name is also the title of the message boxes and the task bar entry.
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Veldrin"));
    QApplication::setApplicationVersion(QString::fromStdString(veldrin::ProgramVersion()));
    // The desktop matches the windows to the menu entry and its icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("veldrin"));
    QApplication::setWindowIcon(veldrin::ProgramIcon());

    // One copy per user: a second start brings the running one forward and ends. Decided
    // before the wizard, so that two first starts cannot both write the first settings.
    veldrin::SingleInstance instance;
    if (instance.Claim() == veldrin::SingleInstance::Role::Secondary) {
        if (instance.Delivered()) return 0;
        std::fputs("Veldrin is already running but does not answer.\n", stderr);
        return 1;
    }

    // A dialog that waits for an answer, the first-run wizard among them, comes forward too.
    QObject::connect(&instance, &veldrin::SingleInstance::ActivationRequested, &app, [] {
        if (QWidget* asking = QApplication::activeModalWidget()) {
            asking->raise();
            asking->activateWindow();
        }
    });

    // A logout or a service manager ends the program with SIGTERM or SIGHUP: edits in
    // memory are saved or kept in the copy of unsaved edits before it goes.
    veldrin::SignalWatch endSignals({SIGTERM, SIGHUP});
    veldrin::TForm1 window;
    QObject::connect(&endSignals, &veldrin::SignalWatch::Received, &window, [&window] { window.EndSession(true); });
    // The desktop session asks for the data before it ends; it ends the program itself.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.EndSession(false); });
    // Left without finishing the first-run wizard: end, leaving no settings behind.
    if (!window.FormCreate()) return 0;
    window.CreateDialogs();
    // Only now: a request that came in during the wizard must not open the main window
    // over it.
    QObject::connect(&instance, &veldrin::SingleInstance::ActivationRequested, &window,
                     &veldrin::TForm1::BringForward);
    window.show();
    int code = QApplication::exec();
    window.FormDestroy();
    return code;
}
