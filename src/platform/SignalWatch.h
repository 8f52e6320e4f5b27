#pragma once
// The end-of-session signals (SIGTERM, SIGHUP) as a Qt signal on the user-interface thread.
#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace veldrin {

// Turns the operating system's end-of-session signals (SIGTERM, SIGHUP) into a Qt signal on
// the user-interface thread. A signal handler may do almost nothing, so it only writes the
// signal's number into a pipe; the event loop reads it there and the program ends in order.
// One watch per program.
//
// Ending in order needs the event loop, and the loop may be busy for a long time (a wait
// for the lock sleeps between attempts) or never come back (a step after a closed dialog
// that waits on something else). So the handler also wakes a guard thread, which ends the
// process once kGraceSeconds have passed, whatever the loop is doing; by then the copy of
// unsaved edits has long been written.
class SignalWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kGraceSeconds = 5;

    SignalWatch(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalWatch() override;
    bool Active() const { return notifier_ != nullptr; }
    // True from the moment one of the signals arrived: long waits stop waiting.
    static bool EndRequested();

signals:
    void Received(int signalNumber);

private:
    void ReadPipe();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace veldrin
