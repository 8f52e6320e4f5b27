// The settings store on QSettings, in the desktop's own place for settings.
#include "shell/QtSettingsStore.h"

#include <QVariant>

#include "plan/DateText.h"
#include "platform/QtConvert.h"

namespace veldrin {

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quillmere"),
                QStringLiteral("Veldrin")) {}

QtSettingsStore::QtSettingsStore(const QString& fileName) : settings_(fileName, QSettings::NativeFormat) {}

// A store without a single key counts as not existing, whether its file is absent or just empty.
bool QtSettingsStore::Exists() const { return !settings_.allKeys().isEmpty(); }

std::optional<std::string> QtSettingsStore::ReadString(const std::string& name) const {
    QVariant value = settings_.value(ToQt(name));
    // An invalid QVariant means the key is absent, which keeps a missing value distinct from a
    // stored empty text.
    if (!value.isValid()) return std::nullopt;
    return FromQt(value.toString());
}

std::optional<int> QtSettingsStore::ReadInteger(const std::string& name) const {
    // The file keeps numbers as text, so a number is whatever text reads as one.
    std::optional<std::string> text = ReadString(name);
    if (!text) return std::nullopt;
    std::optional<long long> value = ParseInteger(*text);
    // The bounds are those of a 32-bit int: 2147483648 reads as missing instead of being changed
    // by the cast.
    if (!value || *value < -2147483648LL || *value > 2147483647LL) return std::nullopt;
    return static_cast<int>(*value);
}

void QtSettingsStore::WriteString(const std::string& name, const std::string& value) {
    settings_.setValue(ToQt(name), ToQt(value));
}

void QtSettingsStore::WriteInteger(const std::string& name, int value) {
    settings_.setValue(ToQt(name), value);
}

// setValue may leave a change in memory, and sync writes it out. QSettings keeps the first error
// it met, so an earlier failure also gives false here.
bool QtSettingsStore::Flush() {
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

std::string QtSettingsStore::Location() const { return FromQt(settings_.fileName()); }

}  // namespace veldrin
