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

// What tells one event of the plan from another between two writes of its calendar; texts
// as shown (UTF-8), days whole.
struct PlanEventIdentity {
    std::string Uid;
    std::string Project, Process, Description, Category;
    double Start = 0, End = 0;
    int ProjectSlot = -1, ProcessSlot = -1, EventSlot = -1;
};

// One VEVENT as this program writes it.
struct CalendarEvent {
    std::string Uid;
    std::string Summary;
    std::string Description;
    std::vector<std::string> Categories;
    // All-day events run from the day Start to the day End, both included; timed ones run
    // from Start to End (local time, no zone: the appointments carry none).
    bool AllDay = false;
    double Start = 0;
    double End = 0;
    // A reminder this long (a fraction of a day) before the start, as a VALARM.
    std::optional<double> AlarmBefore;
    // A repeating appointment: its RRULE value, and the days of the occurrences left out
    // (written as EXDATE at the appointment's own time of day).
    std::string RepeatRule;
    std::vector<double> SkippedDays;
    // For an event of the plan: its names and place, written as X-VELDRIN- properties so
    // that the next start can tell its events again.
    std::optional<PlanEventIdentity> PlanEvent;
};

// The plan's events, one all-day VEVENT each, in plan order.
std::vector<CalendarEvent> PlanCalendarEvents(const Plan& plan, const CategoryTable& catagories);

// The UIDs the plan's events had at the last write. The plan keeps no identity of its own,
// so an event is told again by what stayed: moved in time, it keeps its names, category and
// description; renamed, its dates and its place; edited, its names and its place. A
// subscribing calendar then sees the event change instead of one deleted and one added.
class PlanEventMemory {
public:
    // Gives each event the UID of the event it was at the last call, where one can be
    // told, else a new one from its content; then remembers these events.
    void Assign(std::vector<CalendarEvent>& events);
    void Remember(std::vector<PlanEventIdentity> known) { known_ = std::move(known); }
    bool Empty() const { return known_.empty(); }

private:
    std::vector<PlanEventIdentity> known_;
};

// The identities in a calendar file this program wrote of the plan (none for another's).
std::vector<PlanEventIdentity> ReadPlanEventIdentities(std::string_view bytes);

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
    int Shortened = 0;                       // reminders of a day or more, cut to 23:59
};

// A day as the description of a multi-day event names its last day.
using DayTextFunction = std::function<std::string(double day)>;

// Reads every VEVENT: its SUMMARY (or DESCRIPTION when it has none) as the description,
// DTSTART as the time (a date alone is midnight), and the earliest of its alarms before
// the start as the warn time, at most 23:59 (ten minutes without one, and none for a
// day-long event, which is then told on its day). An event over several days gets its last
// day in the description, "(until ...)", in dayText's form (yyyy-mm-dd without one). A UID
// that comes again in the file is read once. An RRULE with its EXDATEs becomes the
// appointment's repeat, and an event with a RECURRENCE-ID (one occurrence moved) is read as
// an appointment of its own, its occurrence left out of the series. A repeat an appointment
// cannot keep (RDATE, EXRULE, several RRULEs, a rule beyond the editor's) is listed apart.
CalendarImport ReadCalendar(std::string_view bytes, const IcsTimeToLocal& toLocal = FloatingTimeOnly,
                            const DayTextFunction& dayText = {});

struct ImportOutcome {
    int Added = 0;
    int LeftOut = 0;       // no room in the table
    int AlreadyThere = 0;  // the same minute and text were in the table already
};
// Appends what fits up to the table's limit, leaving out what the table holds already.
ImportOutcome AddImportedAppointments(AppointmentTable& table, const CalendarImport& import);

// What the user is told after an import; empty when all went in without remark.
std::string ImportMessage(const CalendarImport& import, const ImportOutcome& outcome);

inline constexpr const char* kNotACalendar = "The file is not an iCalendar file: it holds no VCALENDAR.";

// Text value escaping and folding, exposed for the tests of odd texts.
std::string EscapeIcsText(std::string_view text);
std::string UnescapeIcsText(std::string_view text);
void AppendFoldedLine(std::string& out, std::string_view line);

}  // namespace veldrin
