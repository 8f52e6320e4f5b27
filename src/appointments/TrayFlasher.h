#pragma once
// The flashing of the program's icons while a reminder waits to be seen.
#include <QIcon>
#include <QObject>
#include <array>

#include "appointments/Reminder.h"

class QTimer;
class QWidget;

namespace veldrin {

class TTrayIcon;

// Steps the notification-area icon through the five frames of TrayAnimation, and gives the
// window and the application the icon the tray shows. Stopping puts the program's icon back
// everywhere; the frame counter goes on from where it stopped.
class TrayFlasher : public QObject {
    Q_OBJECT
public:
    // window may be null; the application's icon flashes anyway.
    TrayFlasher(TTrayIcon& tray, QWidget* window, QObject* parent = nullptr);

    // Starts the flashing; while it runs, a later start changes nothing, so that the
    // frames keep their pace.
    void Start();
    void Stop();
    bool Flashing() const;

    // One tick of the timer: the next frame, and the wait before the tick after it.
    void AnimateTrayiconTimerTimer();

    QTimer* AnimateTrayiconTimer() const { return timer_; }
    const std::array<QIcon, 5>& TrayImages() const { return frames_; }
    // The program's normal icon, put back when the flashing stops.
    const QIcon& MainApplicationIcon() const { return normal_; }
    const TrayAnimation& Animation() const { return animation_; }

private:
    void SetAllIcons(const QIcon& icon);

    TTrayIcon& tray_;
    QWidget* window_;
    QTimer* timer_;
    std::array<QIcon, 5> frames_;
    QIcon normal_;
    TrayAnimation animation_;
};

}  // namespace veldrin
