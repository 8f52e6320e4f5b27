#pragma once
// The rates per time project or client as the program holds them; their file and merge are the time room's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// One rate: money per hour, in hundredths of the currency (cents), and the currency's
// three-letter code ("EUR"). Kept as whole cents so that no amount is off by a rounding.
struct TimeRate {
    std::string Key;
    long long Cents = 0;
    std::string Currency;
    bool operator==(const TimeRate&) const = default;
};

// All rates, one per key, in key order (bytes), so that two saves of one table read alike.
struct TimeRateTable {
    std::vector<TimeRate> Rates;
    const TimeRate* Find(std::string_view key) const;
    // Sets the rate of key, or takes it away when rate is nullopt.
    void Set(const std::string& key, const std::optional<TimeRate>& rate);
    bool operator==(const TimeRateTable&) const = default;
};

}  // namespace veldrin
