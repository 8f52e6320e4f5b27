#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>

namespace veldrin {

// The core keeps texts as UTF-8 bytes; widgets see QString. Convert only at this border.
inline QString ToQt(const std::string& s) { return QString::fromStdString(s); }
inline std::string FromQt(const QString& s) { return s.toStdString(); }

double DayNumberOf(const QDate& date);
double DayNumberOf(const QDateTime& dateTime);
QDate DateOf(double dayNumber);

}  // namespace veldrin
