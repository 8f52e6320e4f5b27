// The appointment table, its file Appoint.txt, and the texts and pictures of its fields.
#include "appointments/Appointments.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "appointments/TimeText.h"
#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/FileStamp.h"
#include "plan/TextLines.h"

namespace veldrin {

namespace {

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

}  // namespace

std::string AppointmentFilePath(const std::string& appDir) {
    std::string path = appDir;
    if (path.empty() || path.back() != '/') path += '/';
    path += kAppointmentFileName;
    return path;
}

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

bool ReadAppointmentFile(std::string_view bytes, const RegionalSettings& regional, int currentYear,
                         AppointmentTable& table) {
    table.Clear();
    LineReader lines(bytes);
    lines.Skip(1);
    auto count = ParseInteger(lines.Next());
    if (!count || *count < 0) return false;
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
        table.Appointments[k] = std::move(a);
        table.AppointmentCount = k + 1;
    }
    return inRange;
}

LoadResult LoadAppointments(const std::string& appDir, const RegionalSettings& regional,
                            int currentYear, AppointmentTable& table) {
    std::string path = AppointmentFilePath(appDir);
    if (!FileExists(path)) return LoadResult::NotFound;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        table.Clear();
        return LoadResult::ReadError;
    }
    if (ReadAppointmentFile(bytes, regional, currentYear, table)) return LoadResult::Loaded;
    std::string aside = appDir;
    if (aside.empty() || aside.back() != '/') aside += '/';
    aside += kUnreadableAppointmentFileName;
    WriteFileAtomically(aside, bytes);
    return LoadResult::ReadError;
}

bool SaveAppointments(const std::string& appDir, const AppointmentTable& table,
                      const RegionalSettings& regional) {
    if (!appDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(appDir, ignored);
    }
    return WriteFileAtomically(AppointmentFilePath(appDir), FormatAppointmentFile(table, regional)).Ok;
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
                if (table.Alerting == k) table.Alerting = k + 1;
                else if (table.Alerting == k + 1) table.Alerting = k;
                swapped = true;
            }
        }
    }
}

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
    table.Appointments[table.AppointmentCount - 1] = TAppointment{};
    --table.AppointmentCount;
    if (table.Alerting == k) table.Alerting = -1;
    else if (table.Alerting > k) --table.Alerting;
}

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
            ms = kMsPerDay - 1;
        }
    }
    return {day, ms};
}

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
    long long hour = n.MsOfDay / (60 * kMsPerMinute) + 1;
    if (hour >= 24) return static_cast<double>(n.Day + 1);
    return static_cast<double>(n.Day) + static_cast<double>(hour) / 24.0;
}

bool TimeFieldHasDesignator(const RegionalSettings& regional) { return regional.TimeAMString == "AM"; }

std::string TimeFieldText(double time, const RegionalSettings& regional) {
    return FormatDateTime(TimeFieldHasDesignator(regional) ? "t" : "hh:nn", time, regional);
}

std::string WarnFieldText(double warn, const RegionalSettings& regional) {
    return FormatDateTime("hh:nn", warn, regional);
}

}  // namespace veldrin
