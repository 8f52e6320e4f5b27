#pragma once
// iCalendar files: the plan and the appointments written as VEVENTs, appointments read from one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appointments/Appointments.h"
#include "plan/CategoryTable.h"
#include "plan/Plan.h"

namespace veldrin {

// One VEVENT as this program writes it.
struct CalendarEvent {
    std::string Uid;
    std::string Summary;
    std::string Description;
    std::vector<std::string> Categories;
    // All-day events run from the day Start to the day End, both included; timed ones
    // start at Start (local time, no zone: the appointments carry none) and have no end.
    bool AllDay = false;
    double Start = 0;
    double End = 0;
    // A reminder this long (a fraction of a day) before the start, as a VALARM.
    std::optional<double> AlarmBefore;
};

// The plan's events, one all-day VEVENT each, in plan order.
std::vector<CalendarEvent> PlanCalendarEvents(const Plan& plan, const CategoryTable& catagories);
// The appointments in table order, each with its reminder.
std::vector<CalendarEvent> AppointmentCalendarEvents(const AppointmentTable& table);

// The whole file: CR LF lines folded at 75 octets, text escaped, UTF-8. stampUtc is the
// moment of writing in UTC as a day number, for DTSTAMP.
std::string WriteCalendar(const std::vector<CalendarEvent>& events, double stampUtc);

// A DATE or DATE-TIME value as the file gives it, before any zone is applied.
struct IcsDateTime {
    double Value = 0;  // day number of the written digits
    bool DateOnly = false;
    bool Utc = false;   // a trailing Z
    std::string TzId;   // the TZID parameter, empty for floating times
};

// Turns a written time into local time. The core knows no time zones: it reads dates and
// floating times itself and leaves UTC and zoned times to this; nullopt is a time it
// cannot place, and that event is skipped.
using IcsTimeToLocal = std::function<std::optional<double>(const IcsDateTime&)>;
std::optional<double> FloatingTimeOnly(const IcsDateTime& time);

struct CalendarImport {
    bool IsCalendar = false;  // a VCALENDAR was found
    std::vector<TAppointment> Appointments;  // the single events, in file order
    std::vector<std::string> Recurring;      // summaries of the refused recurring events
    int Unreadable = 0;                      // events without a start that reads
};

// Reads every VEVENT: its SUMMARY (or DESCRIPTION when it has none) as the description,
// DTSTART as the time (a date alone is midnight), the first VALARM's TRIGGER before the
// start as the warn time (ten minutes without one). Events with RRULE, RDATE or
// RECURRENCE-ID repeat, which the appointment table cannot hold: they are listed apart.
CalendarImport ReadCalendar(std::string_view bytes, const IcsTimeToLocal& toLocal = FloatingTimeOnly);

struct ImportOutcome {
    int Added = 0;
    int LeftOut = 0;  // no room in the table
};
// Appends what fits up to the table's limit.
ImportOutcome AddImportedAppointments(AppointmentTable& table, const CalendarImport& import);

// What the user is told after an import; empty when all went in without remark.
std::string ImportMessage(const CalendarImport& import, const ImportOutcome& outcome);

inline constexpr const char* kNotACalendar = "The file is not an iCalendar file: it holds no VCALENDAR.";

// Text value escaping and folding, exposed for the tests of odd texts.
std::string EscapeIcsText(std::string_view text);
std::string UnescapeIcsText(std::string_view text);
void AppendFoldedLine(std::string& out, std::string_view line);

}  // namespace veldrin
