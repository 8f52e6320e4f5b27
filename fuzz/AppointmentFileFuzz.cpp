// The Appoint.txt reader on hostile bytes, under the default regional settings. What it
// reads must write out as a file that reads back whole and writes the same again (the
// text form keeps whole seconds and two-digit years, so the first write is the measure).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "appointments/Appointments.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const RegionalSettings regional = RegionalSettings::EnUs();
    static AppointmentTable* const read = new AppointmentTable;
    static AppointmentTable* const reread = new AppointmentTable;
    if (!ReadAppointmentFile(std::string_view(reinterpret_cast<const char*>(data), size), regional, 2026, *read))
        return 0;
    const std::string written = FormatAppointmentFile(*read, regional);
    if (!ReadAppointmentFile(written, regional, 2026, *reread)) std::abort();  // refuses its own file
    if (reread->AppointmentCount != read->AppointmentCount) std::abort();
    if (FormatAppointmentFile(*reread, regional) != written) std::abort();
    return 0;
}
