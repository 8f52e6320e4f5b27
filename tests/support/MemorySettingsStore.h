#pragma once
#include <map>
#include <optional>
#include <string>

#include "plan/DateText.h"
#include "shell/SettingsStore.h"

namespace veldrin {

// A settings store in memory. Values are kept as text, as the settings file keeps them,
// so that reading an integer from a text behaves as it does on disk.
class MemorySettingsStore : public SettingsStore {
public:
    std::map<std::string, std::string> Values;
    bool FailFlush = false;

    bool Exists() const override { return !Values.empty(); }
    std::optional<std::string> ReadString(const std::string& name) const override {
        auto it = Values.find(name);
        if (it == Values.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> ReadInteger(const std::string& name) const override {
        auto text = ReadString(name);
        if (!text) return std::nullopt;
        auto value = ParseInteger(*text);
        if (!value || *value < -2147483648LL || *value > 2147483647LL) return std::nullopt;
        return static_cast<int>(*value);
    }
    void WriteString(const std::string& name, const std::string& value) override { Values[name] = value; }
    void WriteInteger(const std::string& name, int value) override {
        std::string text;
        AppendDecimal(text, value);
        Values[name] = text;
    }
    bool Flush() override { return !FailFlush; }
    std::string Location() const override { return "memory"; }
};

}  // namespace veldrin
