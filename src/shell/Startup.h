#pragma once
// Status panel 2: today's date in the long date form.
#include <string>

#include "plan/RegionalSettings.h"

namespace veldrin {

inline constexpr const char* kCloseQuestion =
    "Did you remember to update the time management database?\rClick No to return to Veldrin.";
inline constexpr const char* kAllProjectsView = "Current view: All projects";

// Status panel 2: "Todays date: " and today in the long date form, first letter upper case.
std::string TodaysDateText(double today, const RegionalSettings& regional);

}  // namespace veldrin
