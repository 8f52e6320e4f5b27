#pragma once
#include <QLocale>
#include <string>

#include "platform/RegionalSettings.h"

namespace veldrin {

// Builds the regional settings from a Qt locale (the system one follows LC_TIME),
// turning Qt's pattern letters into the program's.
RegionalSettings RegionalFromLocale(const QLocale& locale);

// Exposed for tests: the pattern conversion and the separator it found.
std::string ConvertQtPattern(const QString& qtPattern, QChar separator, char separatorLetter);
QChar FirstSeparator(const QString& qtPattern);

}  // namespace veldrin
