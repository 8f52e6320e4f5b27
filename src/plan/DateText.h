#pragma once
// Dates and times as text: the program's patterns, formatting, parsing, and the integer reader.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/RegionalSettings.h"

namespace veldrin {

// "m/d/yy" in any case becomes "mm/dd/YY", so month and day always take two digits;
// every other pattern is kept as it is.
std::string AdjustDatePattern(const std::string& pattern);

// A date-and-time pattern read once, for writing many values quickly.
// Letters are not case-sensitive: d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (minutes right after an hour), y/yy and yyy/yyyy, h hh n nn s ss z zzz,
// t (short time) tt (long time), c (short date, then the long time unless it is midnight),
// am/pm a/p ampm (12-hour clock), "/" date separator, ":" time separator, '..' and ".."
// literals. Anything else is copied.
class DateTimeFormat {
public:
    DateTimeFormat(std::string_view pattern, const RegionalSettings& regional);
    std::string Format(double value) const;
    void AppendTo(std::string& out, double value) const;

private:
    enum class Kind {
        Literal, Day, Day2, DayShortName, DayLongName, Month, Month2, MonthShortName,
        MonthLongName, Year2, Year4, Hour, Hour2, Minute, Minute2, Second, Second2,
        Milli, Milli3, AmPm, AP, AmPmLocal, TimeIfNotMidnight
    };
    struct Token {
        Kind kind;
        std::string text;  // literal text, or the am/pm pair "am|pm" for AmPm and AP
    };
    void Compile(std::string_view pattern, int depth);
    void Push(Kind kind, std::string text = {});

    const RegionalSettings* regional_;
    std::vector<Token> tokens_;
    bool twelveHour_ = false;
    bool needsTime_ = false;
};

std::string FormatDateTime(std::string_view pattern, double value, const RegionalSettings& regional);

// Reads a date in the short date form: the field order comes from the first d, m or y
// of the pattern; two numbers mean the current year; a year below 100 lies in the current
// century. nullopt is a conversion error.
std::optional<double> ParseDate(std::string_view text, const RegionalSettings& regional,
                                int currentYear);

// The short date form as a user writes it in a message or a setting: "MM/dd/yy", the
// month as M, the date separator as it is written.
std::string DateFormForUsers(const RegionalSettings& regional);

// Appends a decimal integer, as every number of the text files is written.
void AppendDecimal(std::string& out, long long value);
// Writes it at dst (room for 21 characters) with at least minDigits digits; returns the end.
char* WriteDecimal(char* dst, long long value, int minDigits = 1);

// A decimal integer with an optional sign, as every number of the text files is written.
std::optional<long long> ParseInteger(std::string_view text);

// The short date form bound to one set of regional settings and the current year:
// what every reader and writer of the text files uses.
class DateText {
public:
    DateText(const RegionalSettings& regional, int currentYear);
    // The current year taken from the clock at each use: a copy left running over New
    // Year reads "12/31" in the year it has then.
    DateText(const RegionalSettings& regional, std::function<int()> currentYear);
    std::string Format(double day) const {
        std::string out;
        AppendTo(out, day);
        return out;
    }
    void AppendTo(std::string& out, double day) const;
    // The text of a day from the cache, in a buffer of kCachedTextRoom readable bytes so a
    // writer may copy that fixed size; nullptr when the text is too long to be cached.
    static constexpr size_t kCachedTextRoom = 23;
    const char* CachedText(double day, size_t& length) const;
    std::optional<double> Parse(std::string_view text) const;
    const RegionalSettings& Regional() const { return *regional_; }
    int CurrentYear() const { return yearNow_ ? yearNow_() : currentYear_; }

private:
    const RegionalSettings* regional_;
    int currentYear_;
    std::function<int()> yearNow_;
    DateTimeFormat shortDate_;
    // Saving a plan writes the same few thousand days over and over; a small direct-mapped
    // cache of their texts makes each one a copy.
    struct CachedDay {
        double Day = -1e300;
        std::uint8_t Length = 0;
        char Text[kCachedTextRoom] = {};
    };
    static constexpr size_t kCacheSize = 4096;
    mutable std::unique_ptr<std::array<CachedDay, kCacheSize>> cache_;
};

}  // namespace veldrin
