#pragma once
// The settings store on QSettings, in the desktop's own place for settings.
#include <QSettings>

#include "shell/SettingsStore.h"

namespace veldrin {

// The settings in the desktop's own place for them: $XDG_CONFIG_HOME/Quillmere/Veldrin.conf,
// each value at the top level under its own name.
class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore();
    // For tests: a store in a given file of the same format.
    explicit QtSettingsStore(const QString& fileName);

    bool Exists() const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    std::optional<int> ReadInteger(const std::string& name) const override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteInteger(const std::string& name, int value) override;
    bool Flush() override;
    std::string Location() const override;

    QString FileName() const { return settings_.fileName(); }

private:
    mutable QSettings settings_;
};

}  // namespace veldrin
