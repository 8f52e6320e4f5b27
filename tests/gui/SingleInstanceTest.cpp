/*
 * Checks that one copy of the program per runtime directory becomes the primary and that later
 * starts hand over to it and end. A copy is either a SingleInstance in the test process, where
 * ActivationRequested can be spied on, or a probe process that prints its role and each activation
 * as a line. The tests play one against the other: they read the probes' lines, kill a probe, or
 * connect to the socket by hand. Each test has temporary directories of its own, so the lock and
 * socket of one cannot disturb another.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>
#include <vector>

#include "shell/SingleInstance.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using veldrin::SingleInstance;
using veldrin::test::TempDir;

namespace {

// One start of the guard in a process of its own.
class Probe {
public:
    // With an empty runtimeDir the probe gets no argument and has to find the directory through
    // its environment. The given pairs are laid over the system environment, not put in its place.
    // start() does not wait, so several probes can come up at the same time.
    explicit Probe(const QString& runtimeDir, const QStringList& environment = {}) {
        if (!environment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString& pair : environment) {
                // Split at the first '=', so a value may contain further ones.
                const qsizetype eq = pair.indexOf('=');
                env.insert(pair.left(eq), pair.mid(eq + 1));
            }
            process_.setProcessEnvironment(env);
        }
        QStringList args;
        if (!runtimeDir.isEmpty()) args << runtimeDir;
        process_.start(QStringLiteral(VELDRIN_INSTANCE_PROBE), args);
    }
    // Closing the input asks the probe to end by itself; kill() is the fallback after 5 seconds,
    // and the last wait lets the process be reaped before QProcess is destroyed.
    ~Probe() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(1000);
    }

    // The next line the probe prints, without its line end; empty when none came in time.
    QString NextLine(int timeoutMs = 10000) {
        // Waits in steps of 50 ms, so that both the deadline and the end of the process are
        // noticed.
        QDeadlineTimer deadline(timeoutMs);
        while (!process_.canReadLine() && !deadline.hasExpired()) {
            // A probe that has ended may have left its last line in the buffer, so the loop gives
            // up only when no whole line is there.
            if (process_.state() == QProcess::NotRunning) {
                if (!process_.canReadLine()) break;
            }
            process_.waitForReadyRead(50);
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // A crash, an exit code other than 0 and a process still running after the timeout all count
    // as false.
    bool Ends(int timeoutMs = 10000) {
        if (process_.state() != QProcess::NotRunning) process_.waitForFinished(timeoutMs);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    // SIGKILL cannot be caught, so the guard has no chance to clean up after itself. The wait
    // makes sure that the process, and any file lock it held, is gone before the next start.
    void Crash() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void everyLaterStartBringsTheRunningCopyForward();
    void aCrashedCopyDoesNotKeepTheNextOneOut();
    void copiesStartedTogetherAgreeOnOne();
    void eachUserHasARunningCopyOfHisOwn();
    void theSocketLivesInTheUsersRuntimeDirectory();
    void noRuntimeDirectoryLetsTheProgramRunUnguarded();
    void strayClientsNeitherActivateNorBlock();
    void endingTheRunningCopyFreesThePlace();
    void aCopyThatHoldsThePlaceButNeverAnswersIsNotJoined();
};

void SingleInstanceTest::everyLaterStartBringsTheRunningCopyForward() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    SingleInstance running(dir);
    QCOMPARE(running.Claim(), SingleInstance::Role::Primary);
    QSignalSpy forward(&running, &SingleInstance::ActivationRequested);

    // Three starts in a row show that the primary goes on listening after its first answer: the
    // signal count must be 1, then 2, then 3.
    for (int start = 1; start <= 3; ++start) {
        Probe later(dir);
        // The later start waits for the running copy's answer, so the event loop must run.
        QTRY_COMPARE_WITH_TIMEOUT(forward.count(), start, 10000);
        QCOMPARE(later.NextLine(), QStringLiteral("secondary delivered"));
        QVERIFY(later.Ends());
    }
}

void SingleInstanceTest::aCrashedCopyDoesNotKeepTheNextOneOut() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    {
        Probe crashing(dir);
        QCOMPARE(crashing.NextLine(), QStringLiteral("primary"));
        crashing.Crash();
    }
    // Never claimed; it only tells where the socket is.
    SingleInstance probeOfPaths(dir);
    QVERIFY2(QFileInfo::exists(probeOfPaths.SocketPath()), "the crash should leave its socket behind");

    Probe next(dir);
    QCOMPARE(next.NextLine(), QStringLiteral("primary"));
    // And the copy that took over answers in its turn.
    SingleInstance third(dir);
    // The primary is another process here, so Claim() can get its answer without an event loop in
    // this one.
    QCOMPARE(third.Claim(), SingleInstance::Role::Secondary);
    QVERIFY(third.Delivered());
    QCOMPARE(next.NextLine(), QStringLiteral("activated"));
}

void SingleInstanceTest::copiesStartedTogetherAgreeOnOne() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    constexpr int kCopies = 6;
    std::vector<std::unique_ptr<Probe>> copies;
    // All six are started before the first is read, so they race for the place and any of them may
    // win.
    for (int i = 0; i < kCopies; ++i) copies.push_back(std::make_unique<Probe>(dir));

    int primaries = 0;
    int delivered = 0;
    Probe* primary = nullptr;
    for (auto& copy : copies) {
        const QString role = copy->NextLine();
        if (role == QStringLiteral("primary")) {
            ++primaries;
            primary = copy.get();
        } else if (role == QStringLiteral("secondary delivered")) {
            ++delivered;
        } else {
            // A probe that printed nothing in time gives an empty role and ends up here as well.
            QFAIL(qPrintable(QStringLiteral("unexpected role: ") + role));
        }
    }
    QCOMPARE(primaries, 1);
    QCOMPARE(delivered, kCopies - 1);
    // Each delivery must have reached the winner as a line of its own: of 6 copies 1 is primary,
    // so 5 "activated" lines are due.
    for (int i = 0; i < kCopies - 1; ++i) QCOMPARE(primary->NextLine(), QStringLiteral("activated"));
}

void SingleInstanceTest::eachUserHasARunningCopyOfHisOwn() {
    TempDir first;
    TempDir second;
    Probe one(QString::fromStdString(first.Path()));
    Probe other(QString::fromStdString(second.Path()));
    // Both probes are alive at once, so the second is primary because of its own directory and not
    // because the first had ended.
    QCOMPARE(one.NextLine(), QStringLiteral("primary"));
    QCOMPARE(other.NextLine(), QStringLiteral("primary"));
}

void SingleInstanceTest::theSocketLivesInTheUsersRuntimeDirectory() {
    TempDir runtime;
    // A runtime directory is meant for its user alone, so the temporary one is given mode 0700
    // before a probe sees it.
    QFile::setPermissions(QString::fromStdString(runtime.Path()),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString env = QStringLiteral("XDG_RUNTIME_DIR=") + QString::fromStdString(runtime.Path());
    Probe running(QString(), {env});
    QCOMPARE(running.NextLine(), QStringLiteral("primary"));
    const QString socketPath = QString::fromStdString(runtime.File("veldrin.socket"));
    QVERIFY(QFileInfo(socketPath).exists());
    // Nobody else may knock on another user's socket.
    QCOMPARE(QFileInfo(socketPath).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    Probe later(QString(), {env});
    QCOMPARE(later.NextLine(), QStringLiteral("secondary delivered"));
    QCOMPARE(running.NextLine(), QStringLiteral("activated"));
}

void SingleInstanceTest::noRuntimeDirectoryLetsTheProgramRunUnguarded() {
    TempDir parent;
    // Named but not created. Both claims must come back Unguarded, the second not as Secondary,
    // and the guard must not make the directory itself.
    const QString missing = QString::fromStdString(parent.File("gone"));
    SingleInstance first(missing);
    SingleInstance second(missing);
    QCOMPARE(first.Claim(), SingleInstance::Role::Unguarded);
    QCOMPARE(second.Claim(), SingleInstance::Role::Unguarded);
    QVERIFY(!QFileInfo::exists(missing));
}

void SingleInstanceTest::strayClientsNeitherActivateNorBlock() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    SingleInstance running(dir);
    QCOMPARE(running.Claim(), SingleInstance::Role::Primary);
    QSignalSpy forward(&running, &SingleInstance::ActivationRequested);

    // Connects, sends nothing and stays to the end of the test, so the strays and the real start
    // below have to be served while it hangs.
    QLocalSocket silent;
    silent.connectToServer(running.SocketPath());
    QVERIFY(silent.waitForConnected(2000));
    // Each is turned away at once, well before the time a silent client is given.
    const QByteArray strays[] = {QByteArray(4096, 'x'), "wrong request\n", "activate now\n", "ACTIVATE\n"};
    // The first stray is 4096 bytes without a line end, so the primary cannot wait for a whole
    // line before it refuses.
    for (const QByteArray& stray : strays) {
        QLocalSocket client;
        client.connectToServer(running.SocketPath());
        QVERIFY(client.waitForConnected(2000));
        client.write(stray);
        QVERIFY(client.waitForBytesWritten(2000));
        // The primary lives in this same thread, so the waiting macro has to run the event loop
        // for both ends of the connection.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 2500);
        QVERIFY2(client.readAll().isEmpty(), stray.left(20).constData());
    }
    QCOMPARE(forward.count(), 0);

    Probe later(dir);
    QTRY_COMPARE_WITH_TIMEOUT(forward.count(), 1, 10000);
    QCOMPARE(later.NextLine(), QStringLiteral("secondary delivered"));
}

void SingleInstanceTest::endingTheRunningCopyFreesThePlace() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    QString socketPath;
    {
        SingleInstance running(dir);
        QCOMPARE(running.Claim(), SingleInstance::Role::Primary);
        socketPath = running.SocketPath();
        QVERIFY(QFileInfo::exists(socketPath));
    }
    // An orderly end removes the socket, unlike the crash above, which leaves it behind.
    QVERIFY(!QFileInfo::exists(socketPath));
    SingleInstance next(dir);
    QCOMPARE(next.Claim(), SingleInstance::Role::Primary);
}

void SingleInstanceTest::aCopyThatHoldsThePlaceButNeverAnswersIsNotJoined() {
    TempDir runtime;
    const QString dir = QString::fromStdString(runtime.Path());
    // A copy hung between taking the lock and listening: the lock is held, nobody answers.
    const int fd = ::open(runtime.File("veldrin.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    // A lock of this kind belongs to the open descriptor and not to the process, and lasts until
    // fd is closed. The braces zero the rest: l_pid has to be 0 for F_OFD_SETLK, and zero start
    // and length cover the whole file.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &fl), 0);

    Probe later(dir);
    // Longer than the usual 10 seconds, since this probe has to give up on an answer before it
    // prints.
    QCOMPARE(later.NextLine(15000), QStringLiteral("secondary undelivered"));
    QVERIFY(later.Ends());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(runtime.File("veldrin.socket"))));
    ::close(fd);
}

VELDRIN_GUI_TEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
