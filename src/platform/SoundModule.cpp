// Finds and loads the sound module, which keeps the audio libraries out of the program's start.
#include "platform/SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef VELDRIN_SOUND_MODULE_FROM_PROGRAM
// The build may define another value; a relative one counts from the program's directory, not the
// working directory.
#define VELDRIN_SOUND_MODULE_FROM_PROGRAM "../lib/veldrin/veldrin_sound.so"
#endif

namespace veldrin {

QString InstalledSoundModule() {
    // With the program in /usr/bin and the default above, cleanPath folds
    // /usr/bin/../lib/veldrin/veldrin_sound.so to /usr/lib/veldrin/veldrin_sound.so. The
    // application object must exist by now, as applicationDirPath needs it.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral(VELDRIN_SOUND_MODULE_FROM_PROGRAM)));
}

SoundModuleLoad LoadSoundModule(const QString& path) {
    SoundModuleLoad out;
    if (!QFileInfo(path).isAbsolute()) {
        out.Error = QStringLiteral("Cannot load the sound module \"%1\": the path is not absolute").arg(path);
        return out;
    }
    // Destroying a QLibrary does not unload its file, so the module outlasts this local object.
    QLibrary module(path);
    if (!module.load()) {
        out.Error = module.errorString();
        return out;
    }
    // The cast checks nothing: the module's function must match this pointer type exactly.
    auto create = reinterpret_cast<CreateSoundPlayerFunction>(module.resolve(kCreateSoundPlayerSymbol));
    if (!create) {
        // QLibrary keeps no reason for a symbol it cannot find.
        out.Error = QStringLiteral("The sound module \"%1\" has no function %2: it is not this program's, "
                                   "or from another version of it")
                        .arg(path, QLatin1String(kCreateSoundPlayerSymbol));
        // No player has been made yet, so nothing still needs the module's code.
        module.unload();
        return out;
    }
    out.Player.reset(create());
    if (!out.Player) out.Error = QStringLiteral("The sound module \"%1\" made no player").arg(path);
    return out;
}

}  // namespace veldrin
