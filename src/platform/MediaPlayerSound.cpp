// The sound module: wave files through Qt Multimedia, loaded by the program at its first sound.
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <QtGlobal>

#include "platform/SoundPlayer.h"

namespace veldrin {
namespace {

class MediaPlayerSound final : public SoundPlayer {
public:
    MediaPlayerSound() {
        MediaPlayer1.setAudioOutput(&audio_);
        QObject::connect(&MediaPlayer1, &QMediaPlayer::mediaStatusChanged, &MediaPlayer1,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                                 CloseLater();
                         });
        QObject::connect(&MediaPlayer1, &QMediaPlayer::errorOccurred, &MediaPlayer1, [this] { CloseLater(); });
    }

    void Play(const QString& absoluteFile) override {
        MediaPlayer1.stop();
        MediaPlayer1.setSource(QUrl::fromLocalFile(absoluteFile));
        MediaPlayer1.play();
    }

private:
    void CloseLater() {
        // Not from inside the player's own signal: the back end is still busy with it. A call
        // still queued when the player goes is dropped with it.
        QMetaObject::invokeMethod(&MediaPlayer1, [this] { MediaPlayer1Notify(); }, Qt::QueuedConnection);
    }
    // The sound has ended or failed: the device is let go until the next one.
    void MediaPlayer1Notify() {
        MediaPlayer1.stop();
        MediaPlayer1.setSource(QUrl());
    }

    // Declared before the player, so that the player, which points at it, goes first.
    QAudioOutput audio_;
    QMediaPlayer MediaPlayer1;  // the media player for wave audio; never shown
};

}  // namespace
}  // namespace veldrin

extern "C" Q_DECL_EXPORT veldrin::SoundPlayer* veldrin_create_sound_player() {
    return new veldrin::MediaPlayerSound;
}
