/*
 * Checks that a due appointment becomes a notification on the session bus and that the action
 * signals sent back re-arm or postpone it. main starts a private dbus-daemon and exports its
 * address before QApplication exists, runs the tests, then stops the daemon. The fake service sits
 * on a second, named connection to that bus, so calls and signals really cross it and the tests
 * have to wait for them. Time is FakeDesktop's NowValue, counted in days and moved by hand, and
 * the page's timer handler is called directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <QTimer>
#include <QVariantMap>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "appointments/AppointmentsPage.h"
#include "plan/DayNumber.h"
#include "reports/DesktopReminders.h"
#include "reports/ReportsAndExports.h"
#include "shell/HovedForm.h"
#include "support/MainWindowStart.h"
#include "support/MemorySettingsStore.h"
#include "support/FakeDesktop.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Also used as the bus name the fake service registers, since the two are the same text for
// notifications.
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A notification service as a desktop runs one, reduced to what a reminder uses.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Notify fills this by position, so the field order must match the braces there.
    struct Received {
        QString App, Summary, Body;
        QStringList Actions;
        QVariantMap Hints;
    };
    QList<Received> Got;
    // Raised before it is returned, so the first notification gets id 42 and the second 43.
    uint Next = 41;

public slots:
    // QtDBus matches an incoming call by these parameter types, so the unnamed ones must stay
    // although their values are dropped. They are the id to replace, the icon and the timeout.
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        Got.append({app, summary, body, actions, hints});
        return ++Next;
    }
    // "body-markup" is left out on purpose of the test: it makes the expected body keep its & and
    // <b> unescaped.
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

// A private session bus for this test run, started before the application so that nothing
// in it can reach the user's own desktop.
struct PrivateBus {
    // Stays -1 until the fork. StopPrivateBus tests for a positive value because kill with -1
    // would signal every process the user may signal.
    pid_t Pid = -1;
    // Empty until the daemon has reported its address; initTestCase takes an empty one as a failed
    // start.
    std::string Address;
    std::string Dir;
} bus;

// Writes a bus configuration into a new temporary directory, forks the daemon and reads its
// address from a pipe. The read blocks until the daemon prints or exits, so no polling is needed.
// On failure whatever was already made stays recorded in bus, and StopPrivateBus clears it away.
bool StartPrivateBus() {
    char dirTemplate[] = "/tmp/veldrin-bus-XXXXXX";
    if (!mkdtemp(dirTemplate)) return false;
    bus.Dir = dirTemplate;
    const std::string config = bus.Dir + "/bus.conf";
    FILE* f = std::fopen(config.c_str(), "w");
    if (!f) return false;
    // The socket is created inside the temporary directory, and the policy lets a connection own
    // any name, which the fake service needs.
    std::fprintf(f,
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir=%s</listen>\n"
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
                 bus.Dir.c_str());
    std::fclose(f);
    int fds[2];
    if (pipe(fds) != 0) return false;
    bus.Pid = fork();
    if (bus.Pid == 0) {
        close(fds[0]);
        // The daemon is told the number of the pipe's write end, which stays open across exec
        // because pipe() sets no close-on-exec flag.
        const std::string printAddress = "--print-address=" + std::to_string(fds[1]);
        const std::string configArg = "--config-file=" + config;
        // With --nofork the daemon remains the forked child, so Pid is the process to signal and
        // wait for.
        execlp("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile", configArg.c_str(), printAddress.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file when the daemon dies
    // early. If fork itself failed, no writer is left and read returns 0.
    close(fds[1]);
    char buffer[512];
    // One byte is kept back for the terminator written below.
    ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (n <= 0) return false;
    buffer[n] = 0;
    bus.Address = buffer;
    while (!bus.Address.empty() && (bus.Address.back() == '\n' || bus.Address.back() == '\r')) bus.Address.pop_back();
    // Qt looks up this variable when the session bus is first used, so it has to be set before
    // then.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address.c_str(), 1);
    return true;
}

// Waits for the daemon to end before deleting the directory that holds its socket. Both parts are
// skipped if they were never set up, so it can follow a failed start.
void StopPrivateBus() {
    if (bus.Pid > 0) {
        kill(bus.Pid, SIGTERM);
        waitpid(bus.Pid, nullptr, 0);
    }
    if (!bus.Dir.empty()) std::filesystem::remove_all(bus.Dir);
}

}  // namespace

// Due reminders reach the desktop's notification service on the session bus, with the
// appointment and a way to be reminded again; without a service nothing changes.
class DesktopRemindersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    test::FakeDesktop desktop;
    MemorySettingsStore settings;

    // Builds a main window on a plan with no projects and returns null if FormCreate fails, so
    // callers check the pointer. The US regional settings are put in before FormCreate and give
    // the "12/21/26 8:05 AM" form expected later.
    std::unique_ptr<TForm1> Started() {
        std::string plan = dir->File("Projects.txt");
        test::WriteFile(plan, "[Projects]\r\n0\r\n");
        settings.Values["Version info"] = "Version 1.0";
        settings.Values["Autosave"] = "No";
        settings.Values["User name"] = "Ann";
        settings.Values["Project File"] = plan;
        auto form = std::make_unique<TForm1>(TForm1Services{&desktop, &desktop, &desktop, &settings});
        form->State().Regional = RegionalSettings::EnUs();
        // QFAIL here marks the test as failed but leaves only the lambda.
        form->EndProgram = [](int) { QFAIL("the program ended at once"); };
        if (!form->FormCreate()) return nullptr;
        form->CreateDialogs();
        return form;
    }

    // One appointment at 8:05 today, warned ten minutes before: due at the first check.
    void AddDueAppointment(TForm1& form) {
        AppointmentTable& table = form.State().Appointments;
        table.Clear();
        // Times are in days, so ten minutes is 10.0 / 1440. The warning falls due at 7:55, and
        // init sets the clock to 8:00.
        AddAppointment(table, {*EncodeDate(2026, 12, 21) + *EncodeTime(8, 5, 0), "Dentist & <b>crown</b>", 10.0 / 1440});
        form.AppointmentsPageWidget()->UpdateAppointments();
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bus.Address.empty(), "dbus-daemon did not start");
        dir = std::make_unique<test::TempDir>();
        test::UseScratchUserDirs(*dir);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    // Fresh objects keep queued answers, recorded questions and the moved clock of one test out of
    // the next.
    void init() {
        desktop = test::FakeDesktop();
        desktop.NowValue = *EncodeDate(2026, 12, 21) + *EncodeTime(8, 0, 0);
        settings = MemorySettingsStore();
    }

    // First, while the bus has no notification service at all.
    void withoutAServiceTheReminderIsAsBefore() {
        auto form = Started();
        QVERIFY(form);
        AddDueAppointment(*form);
        AppointmentsPage* page = form->AppointmentsPageWidget();
        page->DisplayMessageBox->setChecked(false);
        int sent = 0;
        connect(form->Reports()->Reminders(), &DesktopReminders::Sent, this, [&sent] { ++sent; });
        // Calls the handler instead of waiting for the timer. The tray animation and the Warned
        // mark must come even though nobody takes the notification.
        page->AppointTimerTimer();
        QVERIFY(page->AnimateTrayiconTimer->isActive());
        QVERIFY(form->State().Appointments.Appointments[0].Warned);
        QVERIFY(desktop.Messages.empty());
        QVERIFY(desktop.Questions.empty());
        // Something that should not happen cannot be waited for, so the event loop runs for a
        // while to let a wrong Sent arrive.
        QTest::qWait(300);
        QCOMPARE(sent, 0);
        QVERIFY(page->AppointTimer->isActive());
    }

    void aDueReminderIsSentAndCanComeAgain() {
        FakeNotifications service;
        QDBusConnection serviceBus = QDBusConnection::connectToBus(QString::fromStdString(bus.Address),
                                                                   QStringLiteral("notification-service"));
        QVERIFY(serviceBus.isConnected());
        // The object goes up before the name, so a caller that sees the name finds something to
        // answer it.
        QVERIFY(serviceBus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(serviceBus.registerService(kInterface));

        auto form = Started();
        QVERIFY(form);
        AddDueAppointment(*form);
        AppointmentsPage* page = form->AppointmentsPageWidget();
        // Whatever "Display message" says: off here, so no message box.
        page->DisplayMessageBox->setChecked(false);
        QList<uint> sent;
        // Sent carries the id the service returned, which the signals below must quote.
        connect(form->Reports()->Reminders(), &DesktopReminders::Sent, this, [&sent](uint id) { sent.append(id); });
        page->AppointTimerTimer();
        QTRY_COMPARE(service.Got.size(), 1);
        // A separate wait from the one above: the service has the call first, and the id comes
        // back in a later reply.
        QTRY_COMPARE(sent.size(), 1);
        const FakeNotifications::Received& got = service.Got[0];
        QCOMPARE(got.App, QStringLiteral("Veldrin"));
        QCOMPARE(got.Summary, QStringLiteral("You have an appointment"));
        // No markup on this server: the description goes as it is.
        QCOMPARE(got.Body, QStringLiteral("12/21/26 8:05 AM\nDentist & <b>crown</b>"));
        // Keys and labels alternate, as the notification protocol has it; the key is what
        // ActionInvoked sends back.
        QCOMPARE(got.Actions, (QStringList{QStringLiteral("remind-again"), QStringLiteral("Remind me again in a minute"),
                                           QStringLiteral("remind-5"), QStringLiteral("In 5 minutes"),
                                           QStringLiteral("remind-15"), QStringLiteral("In 15 minutes"),
                                           QStringLiteral("remind-60"), QStringLiteral("In an hour"),
                                           QStringLiteral("remind-tomorrow"), QStringLiteral("Tomorrow")}));
        QVERIFY(desktop.Questions.empty());
        QVERIFY(form->State().Appointments.Appointments[0].Warned);

        // Another appointment moves in front of it before the user answers.
        AddAppointment(form->State().Appointments, {*EncodeDate(2026, 12, 21) + *EncodeTime(7, 0, 0), "Earlier", 0});
        page->UpdateAppointments();
        // The 7:00 entry sorts first and pushes the dentist from index 0 to 1, so an answer tied
        // to the old index would reach the wrong appointment.
        QCOMPARE(form->State().Appointments.Appointments[1].Description, std::string("Dentist & <b>crown</b>"));
        form->State().Appointments.Appointments[0].Warned = true;

        int again = 0;
        connect(form->Reports()->Reminders(), &DesktopReminders::RemindAgainChosen, this, [&again] { ++again; });
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
        signal << sent[0] << QStringLiteral("remind-again");
        QVERIFY(serviceBus.send(signal));
        QTRY_COMPARE(again, 1);
        QVERIFY(!form->State().Appointments.Appointments[1].Warned);
        QVERIFY(form->State().Appointments.Appointments[0].Warned);

        // The next check, a minute on, gives it again; this time with the message too.
        desktop.NowValue += 1.0 / 1440;
        page->DisplayMessageBox->setChecked(true);
        // With the message box on, the check also asks a question, which takes this No.
        desktop.YesNoAnswers.push_back(false);
        page->AppointTimerTimer();
        QTRY_COMPARE(service.Got.size(), 2);
        QCOMPARE(desktop.Questions.size(), size_t(1));
        QVERIFY(desktop.Questions[0].Text.find("Dentist") != std::string::npos);

        // An action for a notification of someone else's is no concern of ours.
        QDBusMessage other = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
        // The ids given out so far are 42 and 43, so 9999 belongs to neither.
        other << 9999u << QStringLiteral("remind-again");
        QVERIFY(serviceBus.send(other));
        QTest::qWait(200);
        QCOMPARE(again, 1);
        QVERIFY(form->State().Appointments.Appointments[1].Warned);

        // "In an hour" on the second notification puts it off by an hour from the choice.
        form->Reports()->Reminders()->Now = [this] { return desktop.NowValue; };
        QTRY_COMPARE(sent.size(), 2);
        QDBusMessage later = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
        later << sent[1] << QStringLiteral("remind-60");
        QVERIFY(serviceBus.send(later));
        QTRY_COMPARE(again, 2);
        const TAppointment& dentist = form->State().Appointments.Appointments[1];
        QVERIFY(!dentist.Warned);
        // The clock stands at 8:01, so the reminder is put off to 9:01. The tolerance of 1e-9 day
        // is below a tenth of a millisecond.
        QVERIFY(std::abs(dentist.SnoozedUntil - (desktop.NowValue + 1.0 / 24)) < 1e-9);
        desktop.NowValue += 59.0 / 1440;
        page->AppointTimerTimer();
        QTest::qWait(100);
        // At 9:00, one minute short, nothing may be sent; the next step reaches 9:01 and brings
        // the third.
        QCOMPARE(service.Got.size(), 2);
        desktop.NowValue += 1.0 / 1440;
        desktop.YesNoAnswers.push_back(false);
        page->AppointTimerTimer();
        QTRY_COMPARE(service.Got.size(), 3);

        serviceBus.unregisterService(kInterface);
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
    }
};

// The inner block destroys the test object and the application before the daemon is stopped, so
// they do not outlive their bus. If the start failed the tests still run, and initTestCase reports
// it.
int main(int argc, char** argv) {
    const bool started = StartPrivateBus();
    int result;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Quillmere"));
        QApplication::setApplicationName(QStringLiteral("Veldrin"));
        QApplication::setQuitOnLastWindowClosed(false);
        veldrin::test::InstallQuietMessageHandler();
        if (!started) std::fprintf(stderr, "could not start dbus-daemon\n");
        DesktopRemindersTest tc;
        result = QTest::qExec(&tc, argc, argv);
    }
    StopPrivateBus();
    return result;
}

#include "DesktopRemindersTest.moc"
