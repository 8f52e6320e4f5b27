#pragma once
// Time spent summed per group of the usage list, in hundredths of an hour, over a period.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/DateText.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin {

// Time spent as the entry field writes it ("07,50", " 7,50"): hours and hundredths of an
// hour. Counted in hundredths so that no sum is ever off by a rounding; nullopt when the
// text is not such a number. A point is taken for the comma, as a file edited by hand
// may have it.
std::optional<long long> ParseHundredths(std::string_view timeSpent);

// "7.50", "0.05", "-1.25": hours with two decimals and the given decimal mark.
std::string FormatHundredths(long long hundredths, char decimalMark = '.');

// A period of whole days, both ends included.
struct UsagePeriod {
    double From = 0;
    double To = 0;
    bool Contains(double day) const { return day >= From && day <= To; }
};

// Weeks run Sunday to Saturday, as the program's calendars show them.
enum class PeriodPreset { ThisWeek, LastWeek, ThisMonth, LastMonth };
UsagePeriod PresetPeriod(PeriodPreset preset, double today);

enum class TotalsGrouping { TimeProject, Client, TimeCategory, User };
inline constexpr const char* kTotalsGroupingNames[4] = {"By time project", "By client", "By time catagory",
                                                        "By user"};
// The group column's header in the totals table and its CSV.
const char* GroupingHeader(TotalsGrouping grouping);

struct TotalsRow {
    std::string Group;
    long long Chargeable = 0;     // hundredths
    long long NotChargeable = 0;  // hundredths
    int Records = 0;
    long long Total() const { return Chargeable + NotChargeable; }
};

struct UsageTotals {
    std::vector<TotalsRow> Rows;  // by group name, ASCII letters folded, as the lists sort
    TotalsRow Overall;
    // Records that count nowhere, so that the panel can say why a total looks short: a
    // time that is not a number, or (with a period) a date that does not read as a date.
    int BadTime = 0;
    int BadDate = 0;
};

// Sums the records, all of them or those of the period, by the group's field. A record is
// chargeable when its field says "Yes", as the entry writes it.
UsageTotals SumUsage(const UsageRows& rows, const DateText& dates, const std::optional<UsagePeriod>& period,
                     TotalsGrouping grouping);

}  // namespace veldrin
