#pragma once
// The appointment table, its file Appoint.txt, and the texts and pictures of its fields.
#include <array>
#include <string>
#include <string_view>

#include "appointments/Recurrence.h"
#include "plan/RegionalSettings.h"
#include "state/AppointmentTable.h"

namespace veldrin {

inline constexpr std::string_view kAppointmentFileName = "Appoint.txt";
inline constexpr std::string_view kAppointmentReadError = "Error reading from appointment data file.";
inline constexpr std::string_view kAppointmentWriteError = "Error writing to appointment data file.";
inline constexpr std::string_view kAppointmentTableFull =
    "Maximum number of appointments reached. Max = 100.";

std::string AppointmentFilePath(const std::string& appDir);

// The whole file: header, count, then description, date-and-time and warn time per slot.
std::string FormatAppointmentFile(const AppointmentTable& table, const RegionalSettings& regional);

// Fills the table from the file's text. Entries read in full before a failure stay in the
// table; a count outside 0..100 is a failure, of which at most the first 100 entries are kept.
// Returns false on any failure. Warned marks start false.
bool ReadAppointmentFile(std::string_view bytes, const RegionalSettings& regional, int currentYear,
                         AppointmentTable& table);

// The repeats of the appointments, beside Appoint.txt: a copy that knows no repeats reads
// and writes Appoint.txt as ever. Each rule names its appointment by its minute and its
// description, so a rule follows its appointment through sorting, and one whose appointment
// was deleted or changed by such a copy finds none and is dropped at the next save.
inline constexpr std::string_view kRepeatFileName = "AppointRepeat.txt";
inline constexpr std::string_view kUnreadableRepeatFileName = "AppointRepeat.unreadable.txt";
std::string RepeatFilePath(const std::string& appDir);
// Header, count, then per repeating appointment: description, its moment (yyyymmddThhmmss),
// the rule as an RRULE value and the skipped days.
std::string FormatRepeatFile(const AppointmentTable& table);
// Gives each rule of the file to the first appointment of its minute and description that has
// none yet; false when the file does not read (the rules read before the fault are kept).
bool ReadRepeatFile(std::string_view bytes, AppointmentTable& table);

enum class LoadResult { NotFound, Loaded, ReadError };
// A file that could not be read in full is copied aside under this name first: the next save
// rewrites Appoint.txt with only what was read, and a file written under other regional
// settings would otherwise be lost at the first change.
inline constexpr std::string_view kUnreadableAppointmentFileName = "Appoint.unreadable.txt";
LoadResult LoadAppointments(const std::string& appDir, const RegionalSettings& regional,
                            int currentYear, AppointmentTable& table);

// Replaces the file as a whole, creating the directory when it is missing; false when it
// could not be written, in which case the old file is left as it was. The repeat file is
// written after it, and only where a rule is kept or the file is there already.
bool SaveAppointments(const std::string& appDir, const AppointmentTable& table,
                      const RegionalSettings& regional);

// Ascending by time; equal times keep their order. Whole records move, Warned included.
void SortAppointments(AppointmentTable& table);

// Appends in the first free slot, unwarned; false when the table is full.
bool AddAppointment(AppointmentTable& table, TAppointment appointment);

// Removes slot k, moving the later ones down; an index outside the used slots does nothing.
void DeleteAppointment(AppointmentTable& table, int k);

// A moment cut into its day and its time of day in whole milliseconds, rounded so that a
// time computed as a difference (10:00 minus ten minutes) lands on the minute it means.
struct MomentParts {
    long long Day = 0;
    long long MsOfDay = 0;
};
MomentParts SplitMoment(double value);
inline constexpr long long kMsPerMinute = 60000;
inline constexpr long long kMsPerDay = 86400000;

// The list's row picture: 0 past (today up to the current minute included), 1 later
// today, 2 on a later day.
int RowPicture(double appointmentTime, double now);

// The time the editor proposes for a new appointment: the next full hour, which after
// 23:00 is midnight of the next day.
double NextFullHour(double now);

// The editor's time field has room for a two-letter designator only under the English one.
bool TimeFieldHasDesignator(const RegionalSettings& regional);

// What the editor puts into its time field: the short time form where the field has room
// for the designator, else hours and minutes on the 24-hour clock. The short time form
// under a 12-hour clock would lose its designator in a field without room for it, and
// 3 PM would read back as 3 AM.
std::string TimeFieldText(double time, const RegionalSettings& regional);

// What the editor puts into its warn field: hours and minutes, always on the 24-hour
// clock; ten minutes in a 12-hour form would be "12:10" and read back as twelve hours.
std::string WarnFieldText(double warn, const RegionalSettings& regional);

}  // namespace veldrin
