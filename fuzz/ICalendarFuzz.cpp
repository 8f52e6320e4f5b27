// The iCalendar reader on hostile bytes: a file from anywhere is imported as appointments.
// What it reads must write out as a calendar that reads back to the same appointments.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reports/ICalendar.h"
#include "plan/TextEncoding.h"

using namespace veldrin;

namespace {
// The written form keeps whole seconds.
constexpr double kSecond = 1.0 / 86400;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CalendarImport read = ReadCalendar(std::string_view(reinterpret_cast<const char*>(data), size));
    AppointmentTable table;
    size_t n = 0;
    for (; n < read.Appointments.size() && !table.Full(); ++n) AddAppointment(table, read.Appointments[n]);
    const CalendarImport back = ReadCalendar(WriteCalendar(AppointmentCalendarEvents(table), 46000.5));
    if (!back.IsCalendar || back.Appointments.size() != n || !back.Recurring.empty()) std::abort();
    for (size_t k = 0; k < n; ++k) {
        const TAppointment& a = read.Appointments[k];
        const TAppointment& b = back.Appointments[k];
        if (b.Description != ShownText(a.Description)) std::abort();
        if (std::abs(b.AppointmentTime - a.AppointmentTime) > 1.5 * kSecond) std::abort();
        if (std::abs(b.WarnBefore - a.WarnBefore) > 1.5 * kSecond) std::abort();
    }
    return 0;
}
