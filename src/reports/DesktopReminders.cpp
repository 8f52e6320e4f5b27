// Due reminders as desktop notifications over the session bus.
#include "reports/DesktopReminders.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

#include "plan/DateText.h"
#include "plan/TextCase.h"
#include "planview/ViewState.h"
#include "platform/QtConvert.h"

namespace veldrin {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// A notification not answered in this time is given up; the reminder went on without it.
constexpr int kCallTimeoutMs = 5000;

QDBusMessage Call(const QString& method, const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(args);
    return message;
}

}  // namespace

DesktopReminders::DesktopReminders(AppointmentTable& table, const RegionalSettings& regional, QObject* parent)
    : QObject(parent), table_(table), regional_(regional) {
    Now = [] { return DayNumberOf(QDateTime::currentDateTime()); };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
    // A server that reads markup would take "<" and "&" in a description for tags.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(Call(QStringLiteral("GetCapabilities"), {}), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isValid()) markup_ = reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

QString DesktopReminders::Body(const TAppointment& appointment) const {
    QString when = ToQt(CapitalizeFirst(FormatDateTime("ddddd", appointment.AppointmentTime, regional_)) + " " +
                        FormatDateTime("t", appointment.AppointmentTime, regional_));
    QString description = ToQt(appointment.Description);
    if (markup_) description = description.toHtmlEscaped();
    return when + QStringLiteral("\n") + description;
}

QStringList DesktopReminders::SnoozeActions() {
    // Key and label in turn, as the notification service takes them; No needs no button,
    // dismissing the note is No.
    QStringList actions;
    for (const SnoozeChoice& choice : kSnoozeChoices) {
        if (*choice.Action == '\0') continue;
        actions << QString::fromLatin1(choice.Action) << QString::fromLatin1(choice.ActionLabel);
    }
    return actions;
}

void DesktopReminders::Notify(const TAppointment& appointment) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(2));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-veldrin.reminder"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("veldrin"));
    const QVariantList args = {QStringLiteral("Veldrin"), 0u, QStringLiteral("appointment-soon"),
                               QStringLiteral("You have an appointment"), Body(appointment),
                               SnoozeActions(), hints, -1};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(Call(QStringLiteral("Notify"), args), kCallTimeoutMs), this);
    Sent_ sent{appointment.AppointmentTime, appointment.Description};
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sent](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (!reply.isValid()) return;  // no service: the reminder stands as it was
        sent_[reply.value()] = sent;
        emit Sent(reply.value());
    });
}

void DesktopReminders::ActionInvoked(uint id, const QString& action) {
    auto it = sent_.find(id);
    if (it == sent_.end()) return;
    const auto choice = std::find_if(kSnoozeChoices.begin(), kSnoozeChoices.end(), [&](const SnoozeChoice& c) {
        return *c.Action != '\0' && action == QLatin1String(c.Action);
    });
    if (choice == kSnoozeChoices.end()) return;
    // The slot may have moved since (a sort, a delete): the appointment is found by what it
    // is. One that was modified or deleted meanwhile is not brought back.
    for (int k = 0; k < table_.AppointmentCount; ++k) {
        TAppointment& a = table_.Appointments[static_cast<size_t>(k)];
        if (a.AppointmentTime == it->second.Time && a.Description == it->second.Description && a.Warned) {
            SnoozeReminder(a, choice->What, Now());
            break;
        }
    }
    sent_.erase(it);
    emit RemindAgainChosen();
}

void DesktopReminders::NotificationClosed(uint, uint) {
    // Some servers report the close before the action that closed it, so the entry stays;
    // only the oldest go once there are many.
    while (sent_.size() > 256) sent_.erase(sent_.begin());
}

}  // namespace veldrin
