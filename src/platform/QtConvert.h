#pragma once
// Conversions between the core's byte texts and day numbers and Qt's types.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "plan/TextEncoding.h"

namespace veldrin {

// The core keeps texts as bytes; widgets see QString. Convert only at this border. A text
// that is not valid UTF-8 came from an older copy's single-byte file and shows as
// Windows-1252; a text the user typed goes back as UTF-8, or through StoredText where it
// belongs to a file with an encoding of its own.
inline QString ToQt(const std::string& s) { return QString::fromStdString(ShownText(s)); }
inline QString ToQt(std::string_view s) {
    if (IsValidUtf8(s)) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return QString::fromStdString(Windows1252ToUtf8(s));
}
inline std::string FromQt(const QString& s) { return s.toStdString(); }
// The bytes to keep for a text shown from original: those very bytes when it is unchanged,
// else the new text in the file's encoding; nullopt when that cannot hold it.
inline std::optional<std::string> FromQtAs(const QString& shown, const std::string& original, TextEncoding encoding) {
    return StoredText(shown.toStdString(), original, encoding);
}

double DayNumberOf(const QDate& date);
double DayNumberOf(const QDateTime& dateTime);
QDate DateOf(double dayNumber);

}  // namespace veldrin
