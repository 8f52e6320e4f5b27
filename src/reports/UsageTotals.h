#pragma once
// Time spent summed per group of the usage list, in hundredths of an hour, over a period.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/DateText.h"
#include "timemgmt/TimeRates.h"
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

// Money per currency code, in hundredths of an hour times cents: the exact sum of hours
// times rates, rounded to cents only when shown.
using Amounts = std::map<std::string, long long>;

// "1234.57": an exact amount rounded half away from zero to cents.
std::string FormatAmount(long long exact, char decimalMark = '.');
// "150.00 EUR; 20.00 USD", the currencies in code order; empty for none.
std::string AmountsText(const Amounts& amounts, char decimalMark = '.');

struct TotalsRow {
    std::string Group;
    long long Chargeable = 0;     // hundredths
    long long NotChargeable = 0;  // hundredths
    int Records = 0;
    // What the chargeable hours come to at their time projects' (or clients') rates.
    Amounts Charged;
    long long Total() const { return Chargeable + NotChargeable; }
};

struct UsageTotals {
    std::vector<TotalsRow> Rows;  // by group name, ASCII letters folded, as the lists sort
    TotalsRow Overall;
    // Records that count nowhere, so that the panel can say why a total looks short: a
    // time that is not a number, or (with a period) a date that does not read as a date.
    int BadTime = 0;
    int BadDate = 0;
    // Chargeable records of a time project with no rate, its own or its client's.
    int Unpriced = 0;
};

// Sums the records, all of them or those of the period, by the group's field. A record is
// chargeable when its field says "Yes", as the entry writes it.
// With rates, each chargeable record's hours are priced at its project's rate, else its
// client's.
UsageTotals SumUsage(const UsageRows& rows, const DateText& dates, const std::optional<UsagePeriod>& period,
                     TotalsGrouping grouping, const TimeRateTable* rates = nullptr);

// The same sums kept from one state of the usage list to the next, so that a list of years
// is not summed again for every change: records that came at the end of the file are added
// on, records that were deleted are taken off. The sums remember what they counted (the
// file's bytes up to the last row, by length and a hash) to tell an added end from any
// other change, which needs a new sum.
class RunningUsageTotals {
public:
    // rates (may be null) must stay as they are while these sums live: a change of them
    // needs new sums.
    RunningUsageTotals(const DateText& dates, std::optional<UsagePeriod> period, TotalsGrouping grouping,
                       const TimeRateTable* rates = nullptr);

    // Brings the sums to rows: adds the rows past those counted when rows are the counted
    // ones with more at the end, else sums them all anew. True when only the end was added.
    bool Update(const UsageRows& rows);
    // Takes these rows off before they are deleted; afterwards Counted names the rows that
    // stay, which Update then finds to be the rows the deletion leaves.
    void Remove(const UsageRows& rows, const std::vector<std::uint32_t>& records);
    // The list now holds the rows that stayed after Remove (the file the deletion wrote):
    // they are what the sums count. False when the sums were not taken off by Remove (they
    // were of other rows), and the next Update sums anew.
    bool Removed(const UsageRows& rows);
    const UsageTotals& Totals() const;
    // Forgets what was counted, so the next Update sums anew.
    void Forget();

private:
    struct Counted {
        std::uint64_t Bytes = 0;
        std::uint64_t Hash = 0;
        bool Valid = false;
    };
    // Adds (sign 1) or takes off (sign -1) count rows, the k-th of them rowAt(k).
    void AddRows(const UsageRows& rows, size_t count, const std::function<size_t(size_t)>& rowAt, int sign);
    void Clear();

    const DateText& dates_;
    std::optional<UsagePeriod> period_;
    TotalsGrouping grouping_;
    const TimeRateTable* rates_ = nullptr;
    struct GroupLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, TotalsRow, GroupLess> groups_;
    UsageTotals totals_;  // the overall sums and the records not counted; Rows unused
    Counted counted_;
    bool removing_ = false;
    mutable UsageTotals result_;
    mutable bool resultStale_ = true;
};

// A hash of a file's bytes, quick enough to take of a long usage file at each change.
std::uint64_t HashBytes(std::string_view bytes);

}  // namespace veldrin
