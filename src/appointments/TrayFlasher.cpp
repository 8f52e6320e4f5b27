// The flashing of the program's icons while a reminder waits to be seen.
#include "appointments/TrayFlasher.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "platform/ProgramIcon.h"
#include "platform/TrayIcon.h"

namespace veldrin {

namespace {
// Only the wait before the first tick; from then on each tick takes the wait for the next one from
// its animation step.
constexpr int kFirstFrameMs = 100;
}

TrayFlasher::TrayFlasher(TTrayIcon& tray, QWidget* window, QObject* parent)
    : QObject(parent), tray_(tray), window_(window), timer_(new QTimer(this)), normal_(ProgramIcon()) {
    for (size_t k = 0; k < frames_.size(); ++k)
        frames_[k] = QIcon(QStringLiteral(":/veldrin/icons/TrayImage%1.png").arg(k + 1));
    timer_->setInterval(kFirstFrameMs);
    connect(timer_, &QTimer::timeout, this, &TrayFlasher::AnimateTrayiconTimerTimer);
}

void TrayFlasher::Start() {
    if (!timer_->isActive()) timer_->start();
}

void TrayFlasher::Stop() {
    timer_->stop();
    SetAllIcons(normal_);
}

bool TrayFlasher::Flashing() const { return timer_->isActive(); }

void TrayFlasher::AnimateTrayiconTimerTimer() {
    TrayAnimation::Step step = animation_.Tick();
    timer_->setInterval(step.IntervalMs);
    // A frame below 1 leaves the tray's icon as it is; without the test, 0 minus 1 would index far
    // outside the array. The window and the application still take the tray's current icon below.
    if (step.Frame >= 1) tray_.SetIcon(frames_[static_cast<size_t>(step.Frame - 1)]);
    QIcon current = tray_.Icon();
    if (window_) window_->setWindowIcon(current);
    QApplication::setWindowIcon(current);
}

void TrayFlasher::SetAllIcons(const QIcon& icon) {
    QApplication::setWindowIcon(icon);
    if (window_) window_->setWindowIcon(icon);
    tray_.SetIcon(icon);
}

}  // namespace veldrin
