// Status panel 2: today's date in the long date form.
#include "shell/Startup.h"

#include "plan/DateText.h"
#include "plan/TextCase.h"

namespace veldrin {

std::string TodaysDateText(double today, const RegionalSettings& regional) {
    return "Todays date: " + CapitalizeFirst(FormatDateTime("dddddd", today, regional));
}

}  // namespace veldrin
