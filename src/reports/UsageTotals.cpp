// Time spent summed per group of the usage list, in hundredths of an hour, over a period.
#include "reports/UsageTotals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"

namespace veldrin {
namespace {

// Sums hours, record counts and amounts per group in whole numbers, so that taking a record off
// restores exactly the earlier sums. RunningUsageTotals counts rows into groups_ and totals_
// through AddRows, with sign 1 or -1, and Totals() builds the result when asked. counted_ holds
// the length and hash of the bytes summed so far, by which Update tells appended rows from other
// changes. A deletion calls Remove while the rows are still there and Removed once they are gone.
// The free functions parse and format the numbers and work out the preset periods.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Fold(char c) { return UpperAscii(c); }

int GroupField(TotalsGrouping grouping) {
    switch (grouping) {
        case TotalsGrouping::TimeProject: return kUsageProject;
        case TotalsGrouping::Client: return kUsageClient;
        case TotalsGrouping::TimeCategory: return kUsageTimeCategory;
        case TotalsGrouping::User: return kUsageUser;
    }
    // Reached only with a value outside the four, which a cast from a number can produce.
    return kUsageProject;
}

}  // namespace

std::optional<long long> ParseHundredths(std::string_view text) {
    // The mask leaves an unused leading digit as a blank.
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Point and comma are both taken, whatever the regional settings. A second mark lands in the
    // fraction and fails there as a non-digit.
    const size_t mark = text.find_first_of(",.");
    std::string_view whole = text.substr(0, mark);
    std::string_view part = mark == std::string_view::npos ? std::string_view{} : text.substr(mark + 1);
    // Empty text is no number rather than zero, while ".5" is accepted as 50.
    if (whole.empty() && part.empty()) return std::nullopt;
    // Nine digits keep the result far inside a long long, at most 99999999999. A third decimal is
    // refused, not rounded, and a sign fails the digit test below.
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
    // A single decimal stands for tenths: "12.5" has fraction 5, which becomes 50, and the result
    // is 1250.
    if (part.size() == 1) fraction *= 10;
    return value * 100 + fraction;
}

std::string FormatHundredths(long long hundredths, char decimalMark) {
    std::string out;
    // Negated as an unsigned value, because negating the smallest long long would overflow. The
    // sign is written apart, so that -5 gives "-0.05".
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
            // DayOfWeek counts from 1 for Sunday, so weeks run from Sunday to Saturday. On a
            // Wednesday it is 4, and the week goes from three days before to three days after.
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
            // January steps back into December of the year before: any day in January 2026 gives 1
            // to 31 December 2025.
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

std::string FormatAmount(long long exact, char decimalMark) {
    const unsigned long long magnitude =
        exact < 0 ? 0ULL - static_cast<unsigned long long>(exact) : static_cast<unsigned long long>(exact);
    // The exact amount is hundredths of an hour times cents, so dividing by 100 gives cents, with
    // halves rounded away from zero. 1.50 hours at 45.50 is 150 * 4550 = 682500, thus 6825 cents
    // or "68.25". An amount that rounds to zero gets no minus sign.
    const unsigned long long cents = (magnitude + 50) / 100;
    std::string out = exact < 0 && cents > 0 ? "-" : "";
    out += std::to_string(cents / 100);
    out += decimalMark;
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

std::string AmountsText(const Amounts& amounts, char decimalMark) {
    std::string out;
    for (const auto& [currency, exact] : amounts) {
        // A currency whose records were all deleted stays in the map with zero and is not shown.
        if (exact == 0) continue;
        if (!out.empty()) out += "; ";
        out += FormatAmount(exact, decimalMark) + " " + currency;
    }
    return out;
}

UsageTotals SumUsage(const UsageRows& rows, const DateText& dates, const std::optional<UsagePeriod>& period,
                     TotalsGrouping grouping, const TimeRateTable* rates) {
    RunningUsageTotals sums(dates, period, grouping, rates);
    sums.Update(rows);
    // Returned as a copy, since the reference from Totals() points into the local object.
    return sums.Totals();
}

std::uint64_t HashBytes(std::string_view bytes) {
    // Four lanes of words, so that the multiplications do not wait on each other.
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {1, 2, 3, 4};
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            // Copied instead of read through a cast pointer, because the text need not be aligned
            // for eight-byte words.
            std::memcpy(&word, p + 8 * k, 8);
            lane[k] = (lane[k] ^ word) * kMul;
            lane[k] ^= lane[k] >> 31;
        }
        p += 32;
        n -= 32;
    }
    // The length goes in first, then the four lanes, then the up to 31 bytes that did not fill a
    // block.
    std::uint64_t h = bytes.size();
    for (std::uint64_t l : lane) h = (h ^ l) * kMul;
    for (; n > 0; --n, ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// The lists' order: ASCII letters folded, then bytes as unsigned values; the exact bytes
// break ties so that two spellings of one name stay two groups in a fixed order.
bool RunningUsageTotals::GroupLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(Fold(a[i]));
        const auto y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y;
    }
    // Reached when one name begins with the other, letter case aside: "Ab" comes before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

RunningUsageTotals::RunningUsageTotals(const DateText& dates, std::optional<UsagePeriod> period,
                                       TotalsGrouping grouping, const TimeRateTable* rates)
    : dates_(dates), period_(period), grouping_(grouping), rates_(rates) {}

void RunningUsageTotals::Clear() {
    groups_.clear();
    totals_ = {};
    resultStale_ = true;
}

// The sums themselves stay as they are; without a valid counted_ the next Update clears them and
// counts every row.
void RunningUsageTotals::Forget() {
    counted_ = {};
    removing_ = false;
}

bool RunningUsageTotals::Update(const UsageRows& rows) {
    const std::string_view bytes = rows.Bytes();
    size_t from = 0;
    bool added = false;
    // Rows are added to the present sums only if the bytes counted before still begin the list
    // unchanged. They must also end in a line feed: otherwise the last counted row may since have
    // grown, and its new text would be missed.
    if (counted_.Valid && bytes.size() >= counted_.Bytes &&
        (counted_.Bytes == 0 || bytes[counted_.Bytes - 1] == '\n') &&
        HashBytes(bytes.substr(0, counted_.Bytes)) == counted_.Hash) {
        from = rows.FirstRowFrom(counted_.Bytes);
        added = true;
    } else {
        Clear();
    }
    // With 100 rows counted and 3 appended, from is 100 and rows 100 to 102 are added. After
    // Clear, from is 0 and the whole list is read.
    AddRows(rows, rows.Size() - from, [from](size_t k) { return from + k; }, 1);
    counted_ = {bytes.size(), HashBytes(bytes), true};
    removing_ = false;
    return added;
}

// Has to run before the rows leave the list, because their texts say what to take off. An index
// given twice would be subtracted twice.
void RunningUsageTotals::Remove(const UsageRows& rows, const std::vector<std::uint32_t>& records) {
    // Only sums of these very rows can have them taken off.
    if (!counted_.Valid || counted_.Bytes != rows.Bytes().size()) {
        Forget();
        return;
    }
    AddRows(rows, records.size(), [&](size_t k) { return size_t{records[k]}; }, -1);
    removing_ = true;
}

bool RunningUsageTotals::Removed(const UsageRows& rows) {
    if (!removing_) {
        Forget();
        return false;
    }
    // The shortened list becomes the counted one without its rows being read again, so a later
    // Update can go on from here.
    counted_ = {rows.Bytes().size(), HashBytes(rows.Bytes()), true};
    removing_ = false;
    return true;
}

// Sign -1 must undo exactly what sign 1 did, so both take the same path through every test and
// counter. That holds as long as the row texts, the date texts and the rates are those the record
// was added with.
void RunningUsageTotals::AddRows(const UsageRows& rows, size_t count, const std::function<size_t(size_t)>& rowAt,
                                 int sign) {
    const int field = GroupField(grouping_);
    // Each distinct text of this pass found once in the map; the texts of a column repeat.
    std::unordered_map<std::string_view, TotalsRow*> seen;
    for (size_t k = 0; k < count; ++k) {
        const size_t r = rowAt(k);
        // An empty line of the file is no record.
        if (rows.Line(r).empty()) continue;
        if (period_) {
            std::optional<double> day = dates_.Parse(rows.Field(r, kUsageDate));
            // Such a record is passed over here, so it never counts under BadTime as well.
            if (!day) {
                totals_.BadDate += sign;
                continue;
            }
            if (!period_->Contains(std::floor(*day))) continue;
        }
        std::optional<long long> hours = ParseHundredths(rows.Field(r, kUsageTimeSpent));
        if (!hours) {
            totals_.BadTime += sign;
            continue;
        }
        const std::string_view key = rows.Field(r, field);
        auto at = seen.find(key);
        if (at == seen.end()) {
            auto group = groups_.find(key);
            if (group == groups_.end()) group = groups_.emplace(std::string(key), TotalsRow{}).first;
            // The address stays good while further groups are added, since a map does not move its
            // elements. The key is a view into the rows and lives no longer than this pass.
            at = seen.emplace(key, &group->second).first;
        }
        TotalsRow& row = *at->second;
        const bool chargeable = IsChargeable(rows.Field(r, kUsageChargeable));
        const long long signedHours = sign * *hours;
        (chargeable ? row.Chargeable : row.NotChargeable) += signedHours;
        if (chargeable && rates_) {
            const TimeRate* rate = RateFor(*rates_, rows.Field(r, kUsageProject), rows.Field(r, kUsageClient));
            long long amount = 0;
            // Hours are at most nine digits and rates seven: a product beyond a long long
            // is no real record, and it is left unpriced rather than wrapped round.
            if (!rate || __builtin_mul_overflow(signedHours, rate->Cents, &amount)) {
                // Just the amount is missing: the hours and the record still go into the sums
                // below.
                totals_.Unpriced += sign;
            } else {
                // Amounts are kept per currency and never added across currencies.
                row.Charged[rate->Currency] += amount;
                totals_.Overall.Charged[rate->Currency] += amount;
            }
        }
        (chargeable ? totals_.Overall.Chargeable : totals_.Overall.NotChargeable) += signedHours;
        row.Records += sign;
        totals_.Overall.Records += sign;
    }
    resultStale_ = true;
}

// Rebuilds the result only after a change and otherwise returns the kept one. The reference shows
// new values after the next change and call, so a caller who needs the old ones must copy them.
const UsageTotals& RunningUsageTotals::Totals() const {
    if (!resultStale_) return result_;
    result_ = totals_;
    result_.Rows.clear();
    result_.Rows.reserve(groups_.size());
    for (const auto& [name, row] : groups_) {
        // A group whose every record was deleted is gone, as a new sum would have it.
        if (row.Records == 0) continue;
        result_.Rows.push_back(row);
        // The rows in groups_ carry no name of their own; the map's key supplies it, and the map's
        // order becomes the order of the rows.
        result_.Rows.back().Group = name;
    }
    resultStale_ = false;
    return result_;
}

}  // namespace veldrin
