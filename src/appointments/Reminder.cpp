// When a reminder is due, what its check does, and the steps of the icon flashing.
#include "appointments/Reminder.h"

#include "plan/DateText.h"
#include "plan/TextCase.h"

namespace veldrin {

bool IsReminderDue(const TAppointment& appointment, double now) {
    if (appointment.Warned) return false;
    MomentParts warning = SplitMoment(appointment.AppointmentTime - appointment.WarnBefore);
    MomentParts current = SplitMoment(now);
    long long warningMinuteStart = warning.MsOfDay / kMsPerMinute * kMsPerMinute;
    return current.Day == warning.Day && current.MsOfDay >= warningMinuteStart;
}

std::string ReminderMessage(const TAppointment& appointment, const RegionalSettings& regional) {
    std::string text = "You have an appointment:\r";
    text += appointment.Description;
    text += "\r";
    text += CapitalizeFirst(FormatDateTime("ddddd", appointment.AppointmentTime, regional));
    text += "\r\rWarn again in one minute?";
    return text;
}

void CheckReminders(AppointmentTable& table, const Clock& clock, const ReminderOptions& options,
                    ReminderEffects& effects, UserPrompts& prompts, const RegionalSettings& regional) {
    for (int k = 0; k < table.AppointmentCount; ++k) {
        TAppointment& a = table.Appointments[k];
        if (!IsReminderDue(a, clock.Now())) continue;
        table.Alerting = k;
        effects.StartFlashing();
        a.Warned = true;
        effects.NotifyDesktop(a);
        if (!options.DisplayMessage) continue;
        if (options.PlaySound && !options.SoundFile.empty()) effects.PlaySound(options.SoundFile);
        if (prompts.AskYesNo(ReminderMessage(a, regional), MessageIcon::Information)) a.Warned = false;
    }
}

TrayAnimation::Step TrayAnimation::Tick() {
    Step step{100, 0};
    if (counter_ == 6) {
        counter_ = 1;
        step.IntervalMs = 1000;
    }
    if (counter_ >= 1 && counter_ <= 5) step.Frame = counter_;
    ++counter_;
    return step;
}

}  // namespace veldrin
