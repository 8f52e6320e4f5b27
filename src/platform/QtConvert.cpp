// Conversions between the core's byte texts and day numbers and Qt's types.
#include "platform/QtConvert.h"

#include <cmath>

#include "plan/DayNumber.h"

namespace veldrin {

double DayNumberOf(const QDate& date) {
    return EncodeDate(date.year(), date.month(), date.day()).value_or(0.0);
}

double DayNumberOf(const QDateTime& dateTime) {
    QTime t = dateTime.time();
    return DayNumberOf(dateTime.date()) +
           EncodeTime(t.hour(), t.minute(), t.second(), t.msec()).value_or(0.0);
}

QDate DateOf(double dayNumber) {
    CivilDate d = DecodeDate(dayNumber);
    return QDate(d.Year, d.Month, d.Day);
}

}  // namespace veldrin
