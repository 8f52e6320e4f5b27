#pragma once
// Ends the program once its first window is painted, for measuring start-up from outside.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>

namespace veldrin {

// With VELDRIN_EXIT_AFTER_FIRST_PAINT set to anything but empty, the program ends normally
// (exit code 0) as soon as its first window has been painted: that is how the time from
// start to a painted window is measured from outside, as a whole process. With
// VELDRIN_FIRST_PAINT_FD set as well, one byte is written to that open descriptor at that
// moment, so the one measuring can stop the clock there rather than at the process's end,
// which also takes the program's own ending. Unset, nothing is installed and nothing
// changes.
class FirstPaintExit : public QObject {
public:
    static void InstallIfAsked(QCoreApplication& app) {
        const char* asked = std::getenv("VELDRIN_EXIT_AFTER_FIRST_PAINT");
        if (!asked || !*asked) return;
        int fd = -1;
        if (const char* notice = std::getenv("VELDRIN_FIRST_PAINT_FD"); notice && *notice) {
            char* end = nullptr;
            const long n = std::strtol(notice, &end, 10);
            if (*end == '\0' && n > 2 && n < 1024) fd = static_cast<int>(n);
        }
        app.installEventFilter(new FirstPaintExit(fd, &app));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Queued, so that this paint and the rest of the window's first one finish and
            // reach the screen before the event loop ends.
            QTimer::singleShot(0, QCoreApplication::instance(), [fd = fd_] {
                if (fd >= 0) {
                    [[maybe_unused]] ssize_t written = ::write(fd, "p", 1);
                    ::close(fd);
                }
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FirstPaintExit(int fd, QObject* parent) : QObject(parent), fd_(fd) {}
    bool seen_ = false;
    int fd_ = -1;
};

}  // namespace veldrin
