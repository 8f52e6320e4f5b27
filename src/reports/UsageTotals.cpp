// Time spent summed per group of the usage list, in hundredths of an hour, over a period.
#include "reports/UsageTotals.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"

namespace veldrin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Fold(char c) { return UpperAscii(c); }

// The lists' order: ASCII letters folded, then bytes as unsigned values; the exact bytes
// break ties so that two spellings of one name stay two groups in a fixed order.
struct GroupLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(Fold(a[i]));
            const auto y = static_cast<unsigned char>(Fold(b[i]));
            if (x != y) return x < y;
        }
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
};

int GroupField(TotalsGrouping grouping) {
    switch (grouping) {
        case TotalsGrouping::TimeProject: return kUsageProject;
        case TotalsGrouping::Client: return kUsageClient;
        case TotalsGrouping::TimeCategory: return kUsageTimeCategory;
        case TotalsGrouping::User: return kUsageUser;
    }
    return kUsageProject;
}

}  // namespace

std::optional<long long> ParseHundredths(std::string_view text) {
    // The mask leaves an unused leading digit as a blank.
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const size_t mark = text.find_first_of(",.");
    std::string_view whole = text.substr(0, mark);
    std::string_view part = mark == std::string_view::npos ? std::string_view{} : text.substr(mark + 1);
    if (whole.empty() && part.empty()) return std::nullopt;
    if (whole.size() > 9 || part.size() > 2) return std::nullopt;
    long long value = 0;
    for (char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    long long fraction = 0;
    for (char c : part) {
        if (!IsDigit(c)) return std::nullopt;
        fraction = fraction * 10 + (c - '0');
    }
    if (part.size() == 1) fraction *= 10;
    return value * 100 + fraction;
}

std::string FormatHundredths(long long hundredths, char decimalMark) {
    std::string out;
    unsigned long long magnitude =
        hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    if (hundredths < 0) out += '-';
    out += std::to_string(magnitude / 100);
    out += decimalMark;
    const unsigned long long cents = magnitude % 100;
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

UsagePeriod PresetPeriod(PeriodPreset preset, double today) {
    const double day = std::floor(today);
    switch (preset) {
        case PeriodPreset::ThisWeek: {
            const double sunday = day - (DayOfWeek(day) - 1);
            return {sunday, sunday + 6};
        }
        case PeriodPreset::LastWeek: {
            const double sunday = day - (DayOfWeek(day) - 1) - 7;
            return {sunday, sunday + 6};
        }
        case PeriodPreset::ThisMonth: {
            CivilDate d = DecodeDate(day);
            double first = EncodeDate(d.Year, d.Month, 1).value_or(day);
            return {first, first + DaysInMonth(d.Year, d.Month) - 1};
        }
        case PeriodPreset::LastMonth: {
            CivilDate d = DecodeDate(day);
            int year = d.Month == 1 ? d.Year - 1 : d.Year;
            int month = d.Month == 1 ? 12 : d.Month - 1;
            double first = EncodeDate(year, month, 1).value_or(day);
            return {first, first + DaysInMonth(year, month) - 1};
        }
    }
    return {day, day};
}

const char* GroupingHeader(TotalsGrouping grouping) {
    switch (grouping) {
        case TotalsGrouping::TimeProject: return "Project";
        case TotalsGrouping::Client: return "Client";
        case TotalsGrouping::TimeCategory: return "Time cat.";
        case TotalsGrouping::User: return "User";
    }
    return "Project";
}

UsageTotals SumUsage(const UsageRows& rows, const DateText& dates, const std::optional<UsagePeriod>& period,
                     TotalsGrouping grouping) {
    UsageTotals totals;
    std::map<std::string, TotalsRow, GroupLess> groups;
    const int field = GroupField(grouping);
    for (size_t r = 0; r < rows.Size(); ++r) {
        // An empty line of the file is no record.
        if (rows.Line(r).empty()) continue;
        if (period) {
            std::optional<double> day = dates.Parse(rows.Field(r, kUsageDate));
            if (!day) {
                ++totals.BadDate;
                continue;
            }
            if (!period->Contains(std::floor(*day))) continue;
        }
        std::optional<long long> hours = ParseHundredths(rows.Field(r, kUsageTimeSpent));
        if (!hours) {
            ++totals.BadTime;
            continue;
        }
        std::string key(rows.Field(r, field));
        TotalsRow& row = groups[key];
        const bool chargeable = IsChargeable(rows.Field(r, kUsageChargeable));
        (chargeable ? row.Chargeable : row.NotChargeable) += *hours;
        (chargeable ? totals.Overall.Chargeable : totals.Overall.NotChargeable) += *hours;
        ++row.Records;
        ++totals.Overall.Records;
    }
    totals.Rows.reserve(groups.size());
    for (auto& [name, row] : groups) {
        row.Group = name;
        totals.Rows.push_back(std::move(row));
    }
    return totals;
}

}  // namespace veldrin
