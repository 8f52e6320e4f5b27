#pragma once
// The appointment records the program keeps; their file and rules are the appointments room's.
#include <array>
#include <string>

#include "state/RepeatRule.h"

namespace veldrin {

struct TAppointment {
    double AppointmentTime = 0;  // day number, time of day as the fraction
    std::string Description;
    double WarnBefore = 0;  // fraction of a day
    // Set once the reminder was given and not asked again; lives only in memory.
    bool Warned = false;
    // A reminder put off to a later moment (a day number), or 0; in memory only, like Warned,
    // so Appoint.txt keeps the form every copy reads.
    double SnoozedUntil = 0;
    // How it repeats, AppointmentTime being the first occurrence; kept in a file of its own.
    RepeatRule Repeat;
    // For a repeating appointment Warned holds for this occurrence only (a moment, 0 none):
    // the next occurrence is reminded of again.
    double WarnedOccurrence = 0;
};

inline constexpr int kMaxAppointments = 100;

// The user's appointments: slots 0 to AppointmentCount - 1 are in use. The alerting
// appointment is kept here as a slot index so that sorting and deleting carry it along
// with the record it denotes.
struct AppointmentTable {
    std::array<TAppointment, kMaxAppointments> Appointments;
    int AppointmentCount = 0;
    int Alerting = -1;  // slot of the appointment whose reminder started the flashing; -1 none

    bool Full() const { return AppointmentCount >= kMaxAppointments; }
    void Clear() {
        AppointmentCount = 0;
        Alerting = -1;
    }
};

}  // namespace veldrin
