#pragma once
// One running copy of the program per user; a later copy brings the first forward.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace veldrin {

// Keeps one running copy of the program per user. The first copy holds a lock file in the
// user's runtime directory and listens on a local socket beside it; a later copy finds the
// lock taken, asks the first copy over the socket to come forward, and ends.
//
// The lock, not the socket, decides who is first: a socket file left behind by a copy that
// crashed would otherwise look like a running copy, and two copies starting at the same
// moment could both find no socket and both listen.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this copy runs and answers later starts
        Secondary,  // another copy runs and was asked to come forward: end this one
        Unguarded,  // no usable runtime directory: run without the guard rather than not at all
    };

    // runtimeDir empty: the user's runtime directory ($XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString& runtimeDir = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides this copy's role once; later calls return the same role.
    Role Claim();

    // For a Secondary: whether the running copy took the request.
    bool Delivered() const { return delivered_; }

    QString SocketPath() const;
    QString LockPath() const;

signals:
    // The running copy was started again: bring the window forward.
    void ActivationRequested();

private:
    enum class LockOutcome { Taken, HeldByOther, Impossible };
    LockOutcome TakeLock();
    bool Listen();
    bool AskPrimaryToComeForward();
    void Serve(QLocalSocket* client);

    QString dir_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    bool claimed_ = false;
    Role role_ = Role::Unguarded;
    bool delivered_ = false;
};

}  // namespace veldrin
