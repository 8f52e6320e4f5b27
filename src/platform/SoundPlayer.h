#pragma once
// The sound back end as the program sees it, and the plain C entry of the module that holds it.
#include <QString>

namespace veldrin {

// Plays one sound file at a time; a new Play ends the one before. Every failure (a missing
// file, a format the back end cannot play, no sound device) ends the sound quietly.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& absoluteFile) = 0;
};

// The module's one exported function, under a C name so that it is found without a
// mangled one. The caller owns the player and deletes it before the application ends.
using CreateSoundPlayerFunction = SoundPlayer* (*)();
inline constexpr char kCreateSoundPlayerSymbol[] = "veldrin_create_sound_player";

}  // namespace veldrin
