#pragma once
// Finds and loads the sound module, which keeps the audio libraries out of the program's start.
#include <QString>
#include <memory>

#include "platform/SoundPlayer.h"

namespace veldrin {

// The sound module of this program: found from the program's own directory, so that the
// build tree, a package under /usr and `cmake --install` under /usr/local each find their own.
QString InstalledSoundModule();

struct SoundModuleLoad {
    std::unique_ptr<SoundPlayer> Player;  // null when the module cannot be used
    QString Error;                        // then the file and the system's reason
};

// Loads the module at an absolute path and makes its player. The module stays loaded for the
// rest of the run: the player's code lives in it. A relative path is refused, since the
// loader would look for it along the system's library path.
SoundModuleLoad LoadSoundModule(const QString& path);

}  // namespace veldrin
