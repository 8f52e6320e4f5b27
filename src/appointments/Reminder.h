#pragma once
// When a reminder is due, what its check does, and the steps of the icon flashing.
#include <string>

#include "appointments/Appointments.h"
#include "plan/Clock.h"
#include "plan/RegionalSettings.h"
#include "plan/UserPrompts.h"

namespace veldrin {

// Due when today is the warning day (the day of AppointmentTime minus WarnBefore), the
// current time has reached the warning minute, and the reminder was not given yet. A
// warning day that has passed is never caught up.
bool IsReminderDue(const TAppointment& appointment, double now);

// The reminder message: the description, the short date, then the repeat question.
std::string ReminderMessage(const TAppointment& appointment, const RegionalSettings& regional);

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
