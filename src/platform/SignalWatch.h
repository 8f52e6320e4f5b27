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
class SignalWatch : public QObject {
    Q_OBJECT
public:
    SignalWatch(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalWatch() override;
    bool Active() const { return notifier_ != nullptr; }

signals:
    void Received(int signalNumber);

private:
    void ReadPipe();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace veldrin
