// The reminder's sound: the sound module is loaded at the first sound, never at the start.
#include "appointments/ReminderSound.h"

#include <QFileInfo>
#include <QtGlobal>
#include <utility>

#include "platform/SoundModule.h"
#include "platform/SoundPlayer.h"

namespace veldrin {

ReminderSound::ReminderSound() = default;
ReminderSound::ReminderSound(QString modulePath) : modulePath_(std::move(modulePath)) {}
ReminderSound::~ReminderSound() = default;

void ReminderSound::Play(const QString& file) {
    if (!tried_) {
        tried_ = true;
        SoundModuleLoad load = LoadSoundModule(modulePath_.value_or(InstalledSoundModule()));
        player_ = std::move(load.Player);
        error_ = load.Error;
        if (!player_) qWarning("Reminders play no sound: %s", qUtf8Printable(error_));
    }
    // The back end takes a URL, and a file URL is absolute.
    if (player_) player_->Play(QFileInfo(file).absoluteFilePath());
}

}  // namespace veldrin
