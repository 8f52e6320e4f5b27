// When a reminder is due, what its check does, and the steps of the icon flashing.
#include "appointments/Reminder.h"

#include <vector>

#include "plan/DateText.h"
#include "plan/TextCase.h"

namespace veldrin {

// Decides which appointments need a reminder now, gives it and records the answer. CheckReminders
// asks IsReminderDue about each slot, which looks at the occurrence ReminderOccurrence picks; a
// due one is marked as given, and SnoozeReminder may then clear the mark. Warned, WarnedOccurrence
// and SnoozedUntil carry this state from one check to the next. TrayAnimation steps the flashing
// icon on its own counter.
std::optional<double> ReminderOccurrence(const TAppointment& appointment, double now) {
    if (!appointment.Repeat.Repeats()) return appointment.AppointmentTime;
    const double today = static_cast<double>(SplitMoment(now).Day);
    // Counting from midnight keeps today's reminder in view: on day 100 with WarnBefore 1 the
    // search starts at 101.0, so an occurrence at 101.375 is found all day.
    return NextOccurrence(appointment.AppointmentTime, appointment.Repeat, today + appointment.WarnBefore);
}

bool IsReminderDue(const TAppointment& appointment, double now) {
    const std::optional<double> occurrence = ReminderOccurrence(appointment, now);
    if (!occurrence) return false;
    // For a repeating appointment the mark silences one occurrence only, so the next becomes due
    // without Warned being cleared.
    if (appointment.Warned &&
        (!appointment.Repeat.Repeats() || appointment.WarnedOccurrence == *occurrence))
        return false;
    if (appointment.SnoozedUntil > 0) return now >= appointment.SnoozedUntil;
    MomentParts warning = SplitMoment(*occurrence - appointment.WarnBefore);
    MomentParts current = SplitMoment(now);
    // Integer division drops the seconds: a warning at 08:30:45 is due from 08:30:00.
    long long warningMinuteStart = warning.MsOfDay / kMsPerMinute * kMsPerMinute;
    return current.Day == warning.Day && current.MsOfDay >= warningMinuteStart;
}

std::string ReminderMessage(const TAppointment& appointment, const RegionalSettings& regional) {
    std::string text = "You have an appointment:\r";
    text += appointment.Description;
    text += "\r";
    // A repeating appointment names the day of the occurrence it reminds of.
    const double day = appointment.Repeat.Repeats() && appointment.WarnedOccurrence != 0 ? appointment.WarnedOccurrence
                                                                                        : appointment.AppointmentTime;
    text += CapitalizeFirst(FormatDateTime("ddddd", day, regional));
    text += "\r\rWarn again in one minute?";
    return text;
}

void CheckReminders(AppointmentTable& table, const Clock& clock, const ReminderOptions& options,
                    ReminderEffects& effects, UserPrompts& prompts, const RegionalSettings& regional) {
    for (int k = 0; k < table.AppointmentCount; ++k) {
        TAppointment& a = table.Appointments[k];
        const double now = clock.Now();
        if (!IsReminderDue(a, now)) continue;
        table.Alerting = k;
        effects.StartFlashing();
        a.Warned = true;
        a.WarnedOccurrence = a.Repeat.Repeats() ? ReminderOccurrence(a, now).value_or(0) : 0;
        // A past moment left here would make the next occurrence of a repeating appointment due at
        // once.
        a.SnoozedUntil = 0;
        effects.NotifyDesktop(a);
        if (!options.DisplayMessage) continue;
        if (options.PlaySound && !options.SoundFile.empty()) effects.PlaySound(options.SoundFile);
        std::vector<std::string> buttons;
        // The buttons keep the order of kSnoozeChoices, so the answer serves as an index into it.
        for (const SnoozeChoice& choice : kSnoozeChoices) buttons.emplace_back(choice.Button);
        const int answer = prompts.AskChoice(ReminderMessage(a, regional), MessageIcon::Information, buttons, 0);
        // Closed without an answer is No, as in the two-button box.
        const Snooze what = answer >= 0 && answer < static_cast<int>(kSnoozeChoices.size())
                                ? kSnoozeChoices[static_cast<size_t>(answer)].What
                                : Snooze::No;
        // The clock is read again because the message may have waited; the delay counts from the
        // answer.
        SnoozeReminder(a, what, clock.Now());
    }
}

void SnoozeReminder(TAppointment& appointment, Snooze what, double now) {
    constexpr double kMinute = 1.0 / (24 * 60);
    switch (what) {
        case Snooze::No: return;
        // Zero means not put off, so the ordinary warning day test applies again.
        case Snooze::OneMinute: appointment.SnoozedUntil = 0; break;
        case Snooze::FiveMinutes: appointment.SnoozedUntil = now + 5 * kMinute; break;
        case Snooze::FifteenMinutes: appointment.SnoozedUntil = now + 15 * kMinute; break;
        case Snooze::OneHour: appointment.SnoozedUntil = now + 60 * kMinute; break;
        case Snooze::Tomorrow: appointment.SnoozedUntil = now + 1; break;
    }
    appointment.Warned = false;
}

// From a new counter the ticks give frames 0, 1, 2, 3, 4, 5, then 1 again with a wait of 1000 ms,
// and so on from 2.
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
