// The user guide installed with the program: where it is found.
#include "shell/UserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/QtConvert.h"

#ifndef VELDRIN_GUIDE_FROM_PROGRAM
#define VELDRIN_GUIDE_FROM_PROGRAM "../share/veldrin/help/veldrin.html"
#endif

namespace veldrin {

std::string InstalledUserGuide() {
    // Relative to the program, not to a fixed prefix: the package installs under /usr,
    // `cmake --install` under /usr/local or elsewhere.
    QFileInfo guide(QDir(QCoreApplication::applicationDirPath()), QStringLiteral(VELDRIN_GUIDE_FROM_PROGRAM));
    if (!guide.isFile()) return {};
    return FromQt(guide.canonicalFilePath());
}

}  // namespace veldrin
