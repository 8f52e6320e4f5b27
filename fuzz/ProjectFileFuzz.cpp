// The project file reader on hostile bytes. What it accepts must write out and read back
// as the same plan; the only changes the format allows are the century of a date, since
// the short date form keeps two digits of the year, and a carriage return inside a text
// (a line holds one value), which is written as a blank.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/Plan.h"
#include "plan/ProjectFile.h"

using namespace veldrin;

namespace {

constexpr int kCurrentYear = 2026;

bool SameDay(double read, double reread) {
    if (read == reread) return true;
    CivilDate a = DecodeDate(read), b = DecodeDate(reread);
    return a.Month == b.Month && a.Day == b.Day && a.Year % 100 == b.Year % 100 && b.Year / 100 == kCurrentYear / 100;
}

bool SameText(const std::string& read, const std::string& reread) {
    if (read.size() != reread.size()) return false;
    for (size_t i = 0; i < read.size(); ++i) {
        char c = read[i] == '\r' || read[i] == '\n' ? ' ' : read[i];
        if (c != reread[i]) return false;
    }
    return true;
}

bool SameAsRead(const Plan& read, const Plan& reread) {
    if (read.NrProjects != reread.NrProjects) return false;
    for (int p = 0; p < read.NrProjects; ++p) {
        const Project &a = read.Projects[p], &b = reread.Projects[p];
        if (!SameText(a.Name, b.Name) || a.NrProcesses != b.NrProcesses) return false;
        for (int q = 0; q < a.NrProcesses; ++q) {
            const Process &x = a.Processes[q], &y = b.Processes[q];
            if (!SameText(x.Name, y.Name) || x.NrEvents != y.NrEvents) return false;
            for (int e = 0; e < x.NrEvents; ++e) {
                const Event &u = x.Events[e], &v = y.Events[e];
                if (!SameText(u.Description, v.Description) || u.Catagory != v.Catagory ||
                    !SameDay(u.StartDate, v.StartDate) || !SameDay(u.EndDate, v.EndDate))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const RegionalSettings regional = RegionalSettings::EnUs();
    static const DateText dates(regional, kCurrentYear);
    // A plan is megabytes; making one per input would be most of the work.
    static Plan* const read = new Plan;
    static Plan* const reread = new Plan;

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!ParseProjectFile(bytes, *read, dates)) return 0;
    const std::string written = FormatProjectFile(*read, dates);
    if (!ParseProjectFile(written, *reread, dates)) std::abort();  // the reader refuses what the writer wrote
    if (!SameAsRead(*read, *reread)) std::abort();                  // the plan changed on the way
    if (FormatProjectFile(*reread, dates) != written) std::abort();  // writing again gives other bytes
    return 0;
}
