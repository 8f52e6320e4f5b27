// The program's own icon, built into the program.
#include "platform/ProgramIcon.h"

#include <QString>

namespace veldrin {

QIcon ProgramIcon() {
    // Adding a file decodes its image, and the windows, the tray and the appointment
    // reminders all ask for the icon as the program starts: it is built once and shared.
    // Never destroyed, so that no pixmap outlives the application object's end.
    static const QIcon* const icon = [] {
        auto* built = new QIcon;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            built->addFile(QStringLiteral(":/veldrin/icons/hicolor/%1x%1/veldrin.png").arg(size),
                           QSize(size, size));
        }
        return built;
    }();
    return *icon;
}

}  // namespace veldrin
