#pragma once
// The regional settings built from the Qt locale the user chose.
#include <QLocale>
#include <string>

#include "plan/RegionalSettings.h"

namespace veldrin {

// Builds the regional settings from a Qt locale, turning Qt's pattern letters into the
// program's.
RegionalSettings RegionalFromLocale(const QLocale& locale);

// The locale whose dates and times the user chose: LC_ALL, else LC_TIME, else LANG, as
// the C library reads them. QLocale::system() takes its language from LC_MESSAGES and LANG,
// so a German LC_TIME beside LANG=C.UTF-8 would otherwise write month/day/year.
QLocale TimeLocale();
// The same from given values of those three variables (tests set them apart).
QLocale TimeLocaleFrom(const QString& lcAll, const QString& lcTime, const QString& lang);

// The locale whose numbers the user chose: LC_ALL, else LC_NUMERIC, else LANG.
QLocale NumberLocale();
// The decimal mark of that locale, one character; a point where it has none of one byte.
char DecimalMarkOf(const QLocale& locale);
// The form a date picker shows: the locale's short date with the year in full, so that
// the pickers read as the user's other dates do.
QString PickerDateFormat(const QLocale& locale);

// Exposed for tests: the pattern conversion and the separator it found.
std::string ConvertQtPattern(const QString& qtPattern, QChar separator, char separatorLetter);
QChar FirstSeparator(const QString& qtPattern);

}  // namespace veldrin
