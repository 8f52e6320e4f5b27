#include <QApplication>

#include "shell/HovedForm.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The settings and the per-user data directory are found by these two names; the
    // application name is also the title of the message boxes and the task bar entry.
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Veldrin"));

    veldrin::TForm1 window;
    // Left without finishing the first-run wizard: end, leaving no settings behind.
    if (!window.FormCreate()) return 0;
    window.CreateDialogs();
    window.show();
    int code = QApplication::exec();
    window.FormDestroy();
    return code;
}
