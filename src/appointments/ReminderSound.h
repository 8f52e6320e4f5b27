#pragma once
// The reminder's sound: the sound module is loaded at the first sound, never at the start.
#include <QString>
#include <memory>
#include <optional>

namespace veldrin {

class SoundPlayer;

class ReminderSound {
public:
    // The program's own module, found when the first sound plays.
    ReminderSound();
    // A module elsewhere, such as the one in a build tree.
    explicit ReminderSound(QString modulePath);
    ~ReminderSound();
    ReminderSound(const ReminderSound&) = delete;
    ReminderSound& operator=(const ReminderSound&) = delete;

    // Starts the file playing, ending the one before. A module that cannot be loaded leaves
    // every reminder silent, as a file that cannot be played does: nothing is shown, and
    // the reason is logged once. The module is tried once only.
    void Play(const QString& file);

    bool Loaded() const { return player_ != nullptr; }
    // Why the module could not be used; empty while it is loaded or not yet tried.
    const QString& LoadError() const { return error_; }

private:
    std::optional<QString> modulePath_;
    bool tried_ = false;
    std::unique_ptr<SoundPlayer> player_;
    QString error_;
};

}  // namespace veldrin
