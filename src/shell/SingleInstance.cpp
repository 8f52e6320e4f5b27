// One running copy of the program per user; a later copy brings the first forward.
#include "shell/SingleInstance.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>

#include "plan/SharedFileLock.h"

namespace veldrin {
namespace {

constexpr char kRequest[] = "activate\n";
constexpr char kAnswer[] = "ok\n";
// A first copy takes the lock a moment before it listens, so a later copy keeps knocking
// for a while before it gives up on it.
constexpr int kConnectPatienceMs = 5000;
constexpr int kConnectRetryMs = 50;
constexpr int kAnswerPatienceMs = 5000;
// Nothing that is not a request is kept waiting for or buffered without end.
constexpr int kClientPatienceMs = 5000;
constexpr qint64 kLongestRequest = 64;

}  // namespace

SingleInstance::SingleInstance(const QString& runtimeDir, QObject* parent)
    : QObject(parent),
      dir_(runtimeDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                : runtimeDir) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();  // removes the socket file
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::SocketPath() const { return dir_ + QStringLiteral("/veldrin.socket"); }

QString SingleInstance::LockPath() const { return dir_ + QStringLiteral("/veldrin.lock"); }

SingleInstance::Role SingleInstance::Claim() {
    if (claimed_) return role_;
    claimed_ = true;
    if (dir_.isEmpty() || !QDir(dir_).exists()) {
        role_ = Role::Unguarded;
    } else {
        switch (TakeLock()) {
            case LockOutcome::Taken:
                role_ = Listen() ? Role::Primary : Role::Unguarded;
                break;
            case LockOutcome::HeldByOther:
                role_ = Role::Secondary;
                delivered_ = AskPrimaryToComeForward();
                break;
            case LockOutcome::Impossible:
                role_ = Role::Unguarded;
                break;
        }
    }
    return role_;
}

SingleInstance::LockOutcome SingleInstance::TakeLock() {
    const QByteArray path = QFile::encodeName(LockPath());
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return LockOutcome::Impossible;
    if (!LockWholeFile(fd)) {
        const bool heldByOther = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return heldByOther ? LockOutcome::HeldByOther : LockOutcome::Impossible;
    }
    lockFd_ = fd;
    return LockOutcome::Taken;
}

bool SingleInstance::Listen() {
    // Holding the lock means no other copy runs, so a socket file still there is left over
    // from one that ended without cleaning up. Listening replaces any socket file of that
    // name, which is why only the holder of the lock may listen.
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(SocketPath())) {
        delete server_;
        server_ = nullptr;
        // Later copies could not reach us, so they must not find the lock taken either.
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) Serve(client);
    });
    return true;
}

void SingleInstance::Serve(QLocalSocket* client) {
    auto* patience = new QTimer(client);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, client, [client] {
        client->abort();
        client->deleteLater();
    });
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    // One request per connection: a line that is not the request, or that grows too long
    // to be one, ends the connection without an answer.
    auto readRequest = [this, client] {
        if (client->state() != QLocalSocket::ConnectedState) return;
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > kLongestRequest) {
                client->abort();
                client->deleteLater();
            }
            return;
        }
        const QByteArray line = client->readLine(kLongestRequest + 1);
        const bool asked = line == kRequest;
        if (asked) client->write(kAnswer);
        client->disconnectFromServer();
        if (asked) emit ActivationRequested();
    };
    connect(client, &QLocalSocket::readyRead, this, readRequest);
    patience->start(kClientPatienceMs);
    readRequest();  // the request may have come with the connection
}

bool SingleInstance::AskPrimaryToComeForward() {
    QLocalSocket socket;
    const QDeadlineTimer deadline(kConnectPatienceMs);
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(kConnectRetryMs * 4)) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kConnectPatienceMs)) return false;
    // The answer tells that the running copy has read the request; the request was
    // delivered all the same once written, so waiting in vain is no failure.
    QByteArray answer;
    const QDeadlineTimer answerDeadline(kAnswerPatienceMs);
    while (!answer.contains('\n') && !answerDeadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(static_cast<int>(answerDeadline.remainingTime())))
            answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return true;
}

}  // namespace veldrin
