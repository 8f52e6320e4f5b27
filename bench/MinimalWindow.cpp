// The least Qt Widgets program that shows a window: what the real program's start to a
// painted window is measured against (StartupGuiBench). Ends after its first paint when
// VELDRIN_EXIT_AFTER_FIRST_PAINT is set, the same way the real program does.
#include <QApplication>
#include <QWidget>

#include "shell/FirstPaintExit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    veldrin::FirstPaintExit::InstallIfAsked(app);
    QWidget window;
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
