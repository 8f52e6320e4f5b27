// The appointment table, its file Appoint.txt, and the texts and pictures of its fields.
#include "appointments/Appointments.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "appointments/TimeText.h"
#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/FileStamp.h"
#include "plan/TextLines.h"

namespace veldrin {

namespace {

// Ends lines with CR LF whatever the platform, as do the places below that append the line end
// themselves.
void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

// Adds the slash only where appDir does not already end in one.
std::string BesideFile(const std::string& appDir, std::string_view name) {
    std::string path = appDir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// An appointment's moment to the minute, the way both files can tell it: Appoint.txt writes
// the time in the regional long form, which may leave the seconds out.
long long MinuteKey(double moment) {
    // Days are turned into minutes, so the key is one whole number: day 2 at 00:30:45 gives 2 *
    // 1440 + 30 = 2910. Two moments within the same minute get the same key.
    MomentParts p = SplitMoment(moment);
    return p.Day * 1440 + p.MsOfDay / kMsPerMinute;
}

// Writes a moment in a fixed form free of regional settings: 3 March 2026 at 09:05:07 becomes
// 20260303T090507. SplitMoment has rounded to the millisecond first, so a fraction a hair below a
// second does not lose that second.
std::string MomentDigits(double moment) {
    MomentParts p = SplitMoment(moment);
    CivilDate d = DecodeDate(static_cast<double>(p.Day));
    const long long s = p.MsOfDay / 1000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02lld%02lld%02lld", d.Year, d.Month, d.Day, s / 3600,
                  s / 60 % 60, s % 60);
    return buffer;
}

// The inverse of MomentDigits, and strict: exactly 15 characters, a T at index 8 and digits
// everywhere else. Signs and blanks are refused, as are numbers that EncodeDate or EncodeTime does
// not take.
std::optional<double> ParseMomentDigits(std::string_view v) {
    if (v.size() != 15 || v[8] != 'T') return std::nullopt;
    int n[6] = {};
    // Start and width of year, month, day, hour, minute and second. The hour starts at 9 because
    // index 8 is the T.
    const size_t at[6] = {0, 4, 6, 9, 11, 13}, width[6] = {4, 2, 2, 2, 2, 2};
    for (int k = 0; k < 6; ++k)
        for (size_t i = 0; i < width[k]; ++i) {
            const char c = v[at[k] + i];
            if (c < '0' || c > '9') return std::nullopt;
            n[k] = n[k] * 10 + (c - '0');
        }
    std::optional<double> day = EncodeDate(n[0], n[1], n[2]);
    std::optional<double> time = EncodeTime(n[3], n[4], n[5]);
    if (!day || !time) return std::nullopt;
    return CombineDateAndTime(*day, *time);
}

}  // namespace

std::string RepeatFilePath(const std::string& appDir) { return BesideFile(appDir, kRepeatFileName); }

// Writes a heading, a count and then four lines for each repeating appointment: description,
// moment, rule and skipped days. ReadRepeatFile takes them in this order, so the two must change
// together.
std::string FormatRepeatFile(const AppointmentTable& table) {
    std::string out;
    int count = 0;
    // Counted beforehand, since the number stands ahead of the entries. It must use the same test
    // as the loop below, or the reader would stop early or run past the end.
    for (int k = 0; k < table.AppointmentCount; ++k) count += table.Appointments[k].Repeat.Repeats() ? 1 : 0;
    AppendLine(out, "[Repeats]");
    AppendDecimal(out, count);
    out += "\r\n";
    for (int k = 0; k < table.AppointmentCount; ++k) {
        const TAppointment& a = table.Appointments[k];
        if (!a.Repeat.Repeats()) continue;
        // The description as Appoint.txt has it, so that the two meet again on reading.
        AppendAsOneLine(out, a.Description);
        out += "\r\n";
        AppendLine(out, MomentDigits(a.AppointmentTime));
        AppendLine(out, FormatRepeatRule(a.AppointmentTime, a.Repeat));
        AppendLine(out, FormatSkippedDays(a.Repeat.Skipped));
    }
    return out;
}

// Adds the rules to a table already filled from Appoint.txt. A broken entry ends the reading with
// false, but rules attached before it stay. An entry that matches no appointment is passed over
// and is not an error.
bool ReadRepeatFile(std::string_view bytes, AppointmentTable& table) {
    LineReader lines(bytes);
    lines.Skip(1);
    auto count = ParseInteger(lines.Next());
    if (!count || *count < 0 || *count > kMaxAppointments) return false;
    for (long long r = 0; r < *count; ++r) {
        const std::string_view description = lines.Next();
        const std::optional<double> when = ParseMomentDigits(lines.Next());
        std::optional<RepeatRule> rule = ParseRepeatRule(lines.Next());
        const std::optional<std::vector<double>> skipped = ParseSkippedDays(lines.Next());
        if (!when || !rule || !skipped) return false;
        rule->Skipped = *skipped;
        for (int k = 0; k < table.AppointmentCount; ++k) {
            TAppointment& a = table.Appointments[k];
            // An appointment that already has a rule is skipped, so two with the same text and
            // minute each get their own: the first entry goes to the first, the second to the
            // next.
            if (a.Repeat.Repeats() || MinuteKey(a.AppointmentTime) != MinuteKey(*when) || a.Description != description)
                continue;
            a.Repeat = *rule;
            break;
        }
    }
    return true;
}

std::string AppointmentFilePath(const std::string& appDir) { return BesideFile(appDir, kAppointmentFileName); }

// Both times are written in the regional form, so ReadAppointmentFile must be given matching
// settings to read them.
std::string FormatAppointmentFile(const AppointmentTable& table, const RegionalSettings& regional) {
    DateTimeFormat dateAndTime("c", regional);
    DateTimeFormat longTime("tt", regional);
    std::string out;
    AppendLine(out, "[Appointments]");
    AppendDecimal(out, table.AppointmentCount);
    out += "\r\n";
    for (int k = 0; k < table.AppointmentCount; ++k) {
        const TAppointment& a = table.Appointments[k];
        // The format is one line per field: a line break inside a description would shift
        // every later field and make the whole file unreadable.
        AppendAsOneLine(out, a.Description);
        out += "\r\n";
        dateAndTime.AppendTo(out, a.AppointmentTime);
        out += "\r\n";
        longTime.AppendTo(out, a.WarnBefore);
        out += "\r\n";
    }
    return out;
}

// Fills the table entry by entry. On false it still holds what was read before the fault, so
// callers must not take false to mean an empty table.
bool ReadAppointmentFile(std::string_view bytes, const RegionalSettings& regional, int currentYear,
                         AppointmentTable& table) {
    table.Clear();
    LineReader lines(bytes);
    lines.Skip(1);
    auto count = ParseInteger(lines.Next());
    if (!count || *count < 0) return false;
    // With a count above the limit, as many entries as fit are loaded and the result is still
    // false, so the caller knows some are left out.
    bool inRange = *count <= kMaxAppointments;
    int toRead = inRange ? static_cast<int>(*count) : kMaxAppointments;
    for (int k = 0; k < toRead; ++k) {
        TAppointment a;
        a.Description = std::string(lines.Next());
        auto when = ParseDateTime(lines.Next(), regional, currentYear);
        if (!when) return false;
        a.AppointmentTime = *when;
        auto warn = ParseWrittenTime(lines.Next(), regional);
        if (!warn) return false;
        a.WarnBefore = *warn;
        // Stored only once all three fields have parsed; a half-read appointment never enters the
        // table.
        table.Appointments[k] = std::move(a);
        table.AppointmentCount = k + 1;
    }
    return inRange;
}

// A missing file leaves the table as it was, while a file that cannot be read empties it.
// ReadError can also come with a partly filled table, when only some entries or rules were good.
LoadResult LoadAppointments(const std::string& appDir, const RegionalSettings& regional,
                            int currentYear, AppointmentTable& table) {
    std::string path = AppointmentFilePath(appDir);
    if (!FileExists(path)) return LoadResult::NotFound;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        table.Clear();
        return LoadResult::ReadError;
    }
    bool read = ReadAppointmentFile(bytes, regional, currentYear, table);
    // The next save would replace the file with only the entries that were read, so the full bytes
    // are copied to another name first.
    if (!read) WriteFileAtomically(BesideFile(appDir, kUnreadableAppointmentFileName), bytes);
    const std::string repeatPath = RepeatFilePath(appDir);
    if (FileExists(repeatPath)) {
        std::string repeats;
        // Kept aside like Appoint.txt: the next save writes only the rules that were read.
        if (!ReadWholeFile(repeatPath, repeats) || !ReadRepeatFile(repeats, table)) {
            WriteFileAtomically(BesideFile(appDir, kUnreadableRepeatFileName), repeats);
            read = false;
        }
    }
    return read ? LoadResult::Loaded : LoadResult::ReadError;
}

// Writes the appointments first and the rules second. If the first write fails, the repeat file is
// not touched.
bool SaveAppointments(const std::string& appDir, const AppointmentTable& table,
                      const RegionalSettings& regional) {
    if (!appDir.empty()) {
        std::error_code ignored;
        // The error is ignored here because the write below fails by itself if the directory is
        // not there.
        std::filesystem::create_directories(appDir, ignored);
    }
    if (!WriteFileAtomically(AppointmentFilePath(appDir), FormatAppointmentFile(table, regional)).Ok) return false;
    bool anyRepeat = false;
    for (int k = 0; k < table.AppointmentCount; ++k) anyRepeat = anyRepeat || table.Appointments[k].Repeat.Repeats();
    const std::string repeatPath = RepeatFilePath(appDir);
    // A user who never repeats anything gets no second file.
    if (!anyRepeat && !FileExists(repeatPath)) return true;
    // A file that exists is rewritten even when no repeat is left, then with a count of 0.
    // Otherwise its old rules would attach themselves again at the next load.
    return WritePersonalFile(repeatPath, FormatRepeatFile(table)).Ok;
}

void SortAppointments(AppointmentTable& table) {
    // Neighbour swaps on strictly greater times only, so equal times keep their order.
    auto& slots = table.Appointments;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int k = 0; k + 1 < table.AppointmentCount; ++k) {
            if (slots[k].AppointmentTime > slots[k + 1].AppointmentTime) {
                std::swap(slots[k], slots[k + 1]);
                // Alerting is an index, so it has to move with its appointment. With 10:00 in slot
                // 0, 09:00 in slot 1 and Alerting 0, the swap makes it 1.
                if (table.Alerting == k) table.Alerting = k + 1;
                else if (table.Alerting == k + 1) table.Alerting = k;
                swapped = true;
            }
        }
    }
}

// Appends at the end without sorting; keeping the order is up to the caller. A full table is left
// unchanged.
bool AddAppointment(AppointmentTable& table, TAppointment appointment) {
    if (table.Full()) return false;
    appointment.Warned = false;
    table.Appointments[table.AppointmentCount++] = std::move(appointment);
    return true;
}

void DeleteAppointment(AppointmentTable& table, int k) {
    if (k < 0 || k >= table.AppointmentCount) return;
    for (int i = k; i + 1 < table.AppointmentCount; ++i)
        table.Appointments[i] = std::move(table.Appointments[i + 1]);
    // The last slot has been moved from, or is the deleted one itself, so it is reset and keeps no
    // old text or repeat.
    table.Appointments[table.AppointmentCount - 1] = TAppointment{};
    --table.AppointmentCount;
    // Deleting the alerting appointment leaves none alerting, and deleting an earlier one moves
    // the index down: with k = 1, Alerting 3 becomes 2.
    if (table.Alerting == k) table.Alerting = -1;
    else if (table.Alerting > k) --table.Alerting;
}

// Splits a moment into its day and the milliseconds within it. The fraction counts forward from
// midnight for negative values too: -1.25 is day -1 at 06:00, not 18:00 of the day before.
// Infinity and NaN give the default parts.
MomentParts SplitMoment(double value) {
    if (!std::isfinite(value)) return {};
    double whole = std::trunc(value);
    auto ms = static_cast<long long>(std::llround(std::fabs(value - whole) * kMsPerDay));
    auto day = static_cast<long long>(whole);
    if (ms >= kMsPerDay) {
        // A value a hair below midnight is midnight of the next day.
        if (value >= 0) {
            ++day;
            ms = 0;
        } else {
            // Adding a day would be a different step for a negative value, so it is held at the
            // last millisecond of its own day.
            ms = kMsPerDay - 1;
        }
    }
    return {day, ms};
}

// Gives 0 for due or past, 1 for later today and 2 for a later day. Seconds of the appointment are
// dropped: one at 14:30:40 is still 1 at 14:29:59 and turns 0 at 14:30:00.
int RowPicture(double appointmentTime, double now) {
    MomentParts a = SplitMoment(appointmentTime);
    MomentParts n = SplitMoment(now);
    if (a.Day < n.Day) return 0;
    if (a.Day > n.Day) return 2;
    long long minuteStart = a.MsOfDay / kMsPerMinute * kMsPerMinute;
    return minuteStart > n.MsOfDay ? 1 : 0;
}

double NextFullHour(double now) {
    MomentParts n = SplitMoment(now);
    // Always a later hour: 14:00 exactly gives 15:00, as does 14:59. From 23:00 on the hour is 24,
    // which becomes midnight of the next day.
    long long hour = n.MsOfDay / (60 * kMsPerMinute) + 1;
    if (hour >= 24) return static_cast<double>(n.Day + 1);
    return static_cast<double>(n.Day) + static_cast<double>(hour) / 24.0;
}

// Picks both the mask of the time field in the editor and the format in TimeFieldText, which keeps
// the text and the mask in step. Any morning text other than exactly "AM" gets the field without a
// designator.
bool TimeFieldHasDesignator(const RegionalSettings& regional) { return regional.TimeAMString == "AM"; }

std::string TimeFieldText(double time, const RegionalSettings& regional) {
    return FormatDateTime(TimeFieldHasDesignator(regional) ? "t" : "hh:nn", time, regional);
}

// A warning is a fraction of a day, so 15 minutes is 15 / 1440 and shows as 00:15, with no
// designator in any region.
std::string WarnFieldText(double warn, const RegionalSettings& regional) {
    return FormatDateTime("hh:nn", warn, regional);
}

}  // namespace veldrin
