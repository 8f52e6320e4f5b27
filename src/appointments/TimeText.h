#pragma once
// Times of day and moments read as the appointment fields and file write them.
#include <optional>
#include <string>
#include <string_view>

#include "plan/RegionalSettings.h"

namespace veldrin {

// Reads a time of day the way typed times and the long time form are read: hours, then
// optionally minutes and seconds after the time separator, with the morning or afternoon
// designator (the regional one, or "AM"/"PM", in any case) before or after the numbers,
// blanks allowed around the parts. With a designator the hours run from 1 to 12.
// nullopt is a conversion error.
std::optional<double> ParseTime(std::string_view text, const RegionalSettings& regional);

// A time as the long time form wrote it: as ParseTime reads it, or else with the words
// some languages put between and after the numbers passed over.
std::optional<double> ParseWrittenTime(std::string_view text, const RegionalSettings& regional);

// A short date, optionally followed by blanks and a time, as the date-and-time form writes
// it; the time is read as ParseWrittenTime reads it.
std::optional<double> ParseDateTime(std::string_view text, const RegionalSettings& regional,
                                    int currentYear);

// A day number with the time of day added; days before day 0 carry the time as a
// magnitude, as the day-number convention has them.
double CombineDateAndTime(double date, double time);

// The standard error for a time text that does not convert.
std::string InvalidTimeMessage(std::string_view text);

}  // namespace veldrin
