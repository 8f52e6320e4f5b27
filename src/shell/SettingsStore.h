#pragma once
// Where the user's settings live: named string and integer values at one level.
#include <optional>
#include <string>

namespace veldrin {

// Where the user's settings live: named string and integer values at one level.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The settings "exist" once the store holds any value; the first-run wizard runs
    // until then.
    virtual bool Exists() const = 0;
    // nullopt when the value is missing.
    virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
    // nullopt when the value is missing or is not a whole number of 32 bits.
    virtual std::optional<int> ReadInteger(const std::string& name) const = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual void WriteInteger(const std::string& name, int value) = 0;
    // Makes every write so far durable; false when the store could not be written.
    virtual bool Flush() = 0;
    // Where the settings are kept, for a message that they could not be saved there.
    virtual std::string Location() const = 0;
};

}  // namespace veldrin
