#pragma once
// When a reminder is due, what its check does, and the steps of the icon flashing.
#include <array>
#include <optional>
#include <string>

#include "appointments/Appointments.h"
#include "plan/Clock.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// Due when today is the warning day (the day of AppointmentTime minus WarnBefore), the
// current time has reached the warning minute, and the reminder was not given yet. A
// warning day that has passed is never caught up. A reminder put off is due from the
// moment it was put off to, whatever the day.
// For a repeating appointment all this holds for the occurrence whose warning day is today
// or the next to come, and Warned for the occurrence it was given for.
bool IsReminderDue(const TAppointment& appointment, double now);

// The occurrence a reminder check looks at: the first whose warning moment falls on today
// or later (so today's reminder is still given after its time has passed, as a single
// appointment's is); nothing once the repeat has ended. A single appointment is its own.
std::optional<double> ReminderOccurrence(const TAppointment& appointment, double now);

// The reminder message: the description, the short date, then the repeat question.
std::string ReminderMessage(const TAppointment& appointment, const RegionalSettings& regional);

// The answers to a due reminder: Yes (again in a minute) and No, and the later times
// between them. Yes keeps its old meaning: again at the next check, while the day lasts.
enum class Snooze { OneMinute, FiveMinutes, FifteenMinutes, OneHour, Tomorrow, No };

struct SnoozeChoice {
    Snooze What;
    const char* Button;       // in the reminder's box
    const char* Action;       // the desktop notification's action key ("" for none)
    const char* ActionLabel;  // and its text
};
inline constexpr std::array<SnoozeChoice, 6> kSnoozeChoices{{
    {Snooze::OneMinute, "&Yes", "remind-again", "Remind me again in a minute"},
    {Snooze::FiveMinutes, "In &5 minutes", "remind-5", "In 5 minutes"},
    {Snooze::FifteenMinutes, "In 1&5 minutes", "remind-15", "In 15 minutes"},
    {Snooze::OneHour, "In an &hour", "remind-60", "In an hour"},
    {Snooze::Tomorrow, "&Tomorrow", "remind-tomorrow", "Tomorrow"},
    {Snooze::No, "&No", "", ""},
}};

// Makes the reminder come again as chosen, counted from now; No leaves it given.
void SnoozeReminder(TAppointment& appointment, Snooze what, double now);

// What a due reminder does besides the message.
class ReminderEffects {
public:
    virtual ~ReminderEffects() = default;
    virtual void StartFlashing() = 0;
    // Failures are the player's business: a reminder never reports one.
    virtual void PlaySound(const std::string& file) = 0;
    // A note on the desktop, whatever the message setting says; without a desktop service
    // that takes it, nothing happens.
    virtual void NotifyDesktop(const TAppointment& /*appointment*/) {}
};

struct ReminderOptions {
    bool DisplayMessage = false;
    bool PlaySound = false;
    std::string SoundFile;
};

// One check over the used slots in table order. Each due reminder becomes the alerting
// appointment and starts the flashing; with the message wanted it plays the sound and asks
// whether to warn again, and Yes makes it due again at the next check. The clock is read
// for each slot, since a waiting message lets time pass.
void CheckReminders(AppointmentTable& table, const Clock& clock, const ReminderOptions& options,
                    ReminderEffects& effects, UserPrompts& prompts, const RegionalSettings& regional);

// The icon flashing: frame 1 for a second, frames 2 to 5 for a tenth of a second each.
// The counter carries on where it stopped when a later reminder starts the flashing again.
class TrayAnimation {
public:
    struct Step {
        int IntervalMs;  // the wait before the next tick
        int Frame;       // 1 to 5, or 0 when this tick shows no new frame
    };
    Step Tick();
    int FrameCounter() const { return counter_; }

private:
    int counter_ = 0;
};

}  // namespace veldrin
