#pragma once
// Which short date form the program takes from a locale: the locale's own where it reads back.
#include <string>
#include <string_view>

#include "plan/RegionalSettings.h"

namespace veldrin {

// The short date form is the date form of every shared file and every typed date field, so
// it must read back, from the text and from the field alike. Given the regional settings
// converted from a locale and that locale's short date pattern in Qt's letters (qtPattern,
// UTF-8), sets the short date form and its separator:
//  - the C locale: "m/d/yy" with "/", the C library's own date representation;
//  - a form that reads back: kept as converted;
//  - otherwise (it names the month, say): day, month and year as numbers in the order the
//    pattern names them, split by "/", the year four digits where the pattern gives it at
//    least three letters; month, day, year where the pattern does not name all three.
void ChooseShortDate(RegionalSettings& regional, std::string_view qtPattern, bool cLocale);

// Whether dates written in the regional short date form read back, as text and through
// its typed field.
bool ShortDateReadsBack(const RegionalSettings& regional);

// The numeric stand-in described above, in the program's letters ("dd/mm/yyyy").
std::string NumericShortDate(std::string_view qtPattern);

}  // namespace veldrin
