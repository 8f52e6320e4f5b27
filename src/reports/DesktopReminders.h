#pragma once
// Due reminders as desktop notifications over the session bus.
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "appointments/Appointments.h"
#include "appointments/Reminder.h"
#include "plan/RegionalSettings.h"

namespace veldrin {

inline constexpr const char* kRemindAgainAction = "remind-again";
inline constexpr const char* kRemindAgainLabel = "Remind me again in a minute";

// Due reminders as desktop notifications (org.freedesktop.Notifications on the session
// bus). Every call is asynchronous: a desktop without the service, or a service that
// hangs, costs the reminder nothing. "Remind me again in a minute" makes the appointment
// unwarned, so the next check, within the minute, gives it again; the later times put it
// off as the reminder box's buttons do.
class DesktopReminders : public QObject {
    Q_OBJECT
public:
    DesktopReminders(AppointmentTable& table, const RegionalSettings& regional, QObject* parent = nullptr);

    void Notify(const TAppointment& appointment);
    // The body as the notification shows it: the time, then the description.
    QString Body(const TAppointment& appointment) const;
    // The notification's buttons: the reminder box's later times, key and label in turn.
    static QStringList SnoozeActions();
    // The local time as a day number, from which a put-off reminder counts; tests set it.
    std::function<double()> Now;

signals:
    // The service answered; id is its number for the notification (tests wait on it).
    void Sent(uint id);
    void RemindAgainChosen();

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    struct Sent_ {
        double Time;
        std::string Description;
    };
    AppointmentTable& table_;
    const RegionalSettings& regional_;
    bool markup_ = false;
    std::map<uint, Sent_> sent_;
};

}  // namespace veldrin
