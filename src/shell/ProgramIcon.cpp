/*
 * Gathers the embedded PNGs of eight square sizes, 16 to 256 pixels, into one QIcon.
 */
#include "shell/ProgramIcon.h"

#include <QString>

namespace veldrin {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/veldrin/icons/hicolor/%1x%1/veldrin.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace veldrin
