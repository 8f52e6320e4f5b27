#include <QApplication>

#include "shell/HovedForm.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Veldrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veldrin"));
    veldrin::TForm1 window;
    window.show();
    return QApplication::exec();
}
