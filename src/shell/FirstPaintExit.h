#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdlib>

namespace veldrin {

// With VELDRIN_EXIT_AFTER_FIRST_PAINT set to anything but empty, the program ends normally
// (exit code 0) as soon as its first window has been painted: that is how the time from
// start to a painted window is measured from outside, as a whole process. Unset, nothing
// is installed and nothing changes.
class FirstPaintExit : public QObject {
public:
    static void InstallIfAsked(QCoreApplication& app) {
        const char* asked = std::getenv("VELDRIN_EXIT_AFTER_FIRST_PAINT");
        if (!asked || !*asked) return;
        app.installEventFilter(new FirstPaintExit(&app));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Queued, so that this paint and the rest of the window's first one finish and
            // reach the screen before the event loop ends.
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstPaintExit(QObject* parent) : QObject(parent) {}
    bool seen_ = false;
};

}  // namespace veldrin
