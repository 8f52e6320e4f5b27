#include "shell/Startup.h"

#include "plan/DateText.h"

namespace veldrin {

std::string TodaysDateText(double today, const RegionalSettings& regional) {
    std::string date = FormatDateTime("dddddd", today, regional);
    // Some languages write their day names in lower case.
    if (!date.empty() && date[0] >= 'a' && date[0] <= 'z') date[0] = static_cast<char>(date[0] - 'a' + 'A');
    return "Todays date: " + date;
}

}  // namespace veldrin
