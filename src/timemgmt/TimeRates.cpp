// Rates per time project or per client: TimeRates.txt, its reading, writing and merge.
#include "timemgmt/TimeRates.h"

#include <algorithm>
#include <memory>

#include "plan/FileBounds.h"
#include "plan/FileStamp.h"
#include "plan/SharedPaths.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

// Plain range test, so no locale has a say and a char with a negative value is simply not a digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Beyond this a rate is a slip of the keyboard, and hours times it could outgrow the sums.
constexpr size_t kMostWholeDigits = 7;

// Takes off blanks and tabs only, not line ends. The result is a view into the caller's text and
// lives no longer than that text.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Binary search, so it depends on Rates being sorted by Key, which Set keeps up. The pointer goes
// into the vector: a later Set or a reload can leave it dangling.
const TimeRate* TimeRateTable::Find(std::string_view key) const {
    auto it = std::lower_bound(Rates.begin(), Rates.end(), key,
                               [](const TimeRate& r, std::string_view k) { return r.Key < k; });
    return it != Rates.end() && it->Key == key ? &*it : nullptr;
}

// Adds, replaces or, given nullopt, removes the rate of one key; removing a key that is not there
// does nothing. Inserting at the lower bound keeps the order Find needs and each key single.
void TimeRateTable::Set(const std::string& key, const std::optional<TimeRate>& rate) {
    auto it = std::lower_bound(Rates.begin(), Rates.end(), key,
                               [](const TimeRate& r, const std::string& k) { return r.Key < k; });
    const bool there = it != Rates.end() && it->Key == key;
    if (!rate) {
        if (there) Rates.erase(it);
        return;
    }
    TimeRate stored = *rate;
    // The key argument wins over the one inside the rate, since ReadRateText hands out rates with
    // an empty Key.
    stored.Key = key;
    if (there) *it = std::move(stored);
    else Rates.insert(it, std::move(stored));
}

std::string ProjectRateKey(const std::string& project) { return project; }
// Clients share the one sorted table with the projects; the prefix tells their keys apart.
std::string ClientRateKey(const std::string& client) { return kClientRatePrefix + client; }

// A project's own rate goes before its client's. Null means that neither has one.
const TimeRate* RateFor(const TimeRateTable& rates, std::string_view project, std::string_view client) {
    if (const TimeRate* own = rates.Find(project)) return own;
    if (client.empty()) return nullptr;
    return rates.Find(kClientRatePrefix + std::string(client));
}

// Works on digits instead of floating point, so cents stay exact: "85.5" gives whole 85 and part
// 5, made 50, hence 8550. Signs, blanks and commas give nullopt.
std::optional<long long> ParseRateAmount(std::string_view text) {
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view part = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // The length limit is checked before any digit is added up, so the sum cannot overflow: the
    // largest result is 999999999, from 9999999.99.
    if (whole.empty() || whole.size() > kMostWholeDigits || part.size() > 2) return std::nullopt;
    // "85." is refused, while "85" without a point is a full amount.
    if (point != std::string_view::npos && part.empty()) return std::nullopt;
    long long cents = 0;
    for (char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        cents = cents * 10 + (c - '0');
    }
    long long fraction = 0;
    for (char c : part) {
        if (!IsDigit(c)) return std::nullopt;
        fraction = fraction * 10 + (c - '0');
    }
    // A single decimal stands for tenths: the 5 of "85.5" is 50 cents, whereas "85.05" already has
    // its two digits.
    if (part.size() == 1) fraction *= 10;
    return cents * 100 + fraction;
}

bool ValidCurrency(std::string_view code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The inverse of ParseRateAmount, for amounts of zero or more. Both decimals are written out: 8505
// becomes "85.05", not "85.5".
std::string FormatRateAmount(long long cents) {
    std::string out = std::to_string(cents / 100) + '.';
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
    return out;
}

// Has three outcomes: a Rate, a Problem to show, or neither when the field is blank, which means
// no rate.
RateTextReading ReadRateText(std::string_view typed, const std::string& what) {
    RateTextReading reading;
    std::string_view text = Trimmed(typed);
    if (text.empty()) return reading;
    const size_t gap = text.find_first_of(" \t");
    const std::string_view amount = text.substr(0, gap);
    // Without a gap the currency is empty and fails the check below. Anything after the code stays
    // part of it, so "85.50 EUR net" is refused too.
    const std::string_view currency = gap == std::string_view::npos ? std::string_view{} : Trimmed(text.substr(gap));
    const std::string quoted = "\"" + std::string(typed) + "\"";
    if (!ParseRateAmount(amount)) {
        reading.Problem = what + " " + quoted + " does not begin with an amount such as 85.50: digits (at most " +
                          std::to_string(kMostWholeDigits) +
                          "), then at most two decimals after a point. Correct it, or empty the field for no rate.";
        return reading;
    }
    if (!ValidCurrency(currency)) {
        reading.Problem = what + " " + quoted +
                          " needs its currency after the amount, as three capital letters (such as 85.50 EUR). "
                          "Correct it, or empty the field for no rate.";
        return reading;
    }
    reading.Rate = TimeRate{{}, *ParseRateAmount(amount), std::string(currency)};
    return reading;
}

// No rate gives an empty text, which ReadRateText takes as no rate again.
std::string RateText(const TimeRate* rate) {
    return rate ? FormatRateAmount(rate->Cents) + " " + rate->Currency : std::string();
}

// One marker line, then three lines for each rate: key, amount, currency. ParseTimeRates counts on
// this grouping, so a change here needs one there.
std::string FormatTimeRates(const TimeRateTable& table) {
    std::string out = std::string(kTimeRatesMarker) + "\r\n";
    for (const TimeRate& r : table.Rates) out += r.Key + "\r\n" + FormatRateAmount(r.Cents) + "\r\n" + r.Currency + "\r\n";
    return out;
}

// Replaces the table's content. The first line is skipped without being compared with the marker,
// and badRates may be null when the count is not wanted.
void ParseTimeRates(std::string_view bytes, TimeRateTable& into, int* badRates) {
    into.Rates.clear();
    int bad = 0;
    LineReader lines(bytes);
    lines.Skip(1);
    while (!lines.AtEnd()) {
        const std::string key(lines.Next());
        const std::optional<long long> cents = ParseRateAmount(lines.Next());
        // All three lines are taken before any is judged, so a bad rate is skipped whole and the
        // next one starts at its own key.
        const std::string_view currency = lines.Next();
        // A key with a line end cut off, or text no copy wrote: that rate is not guessed at.
        if (key.empty() || !cents || !ValidCurrency(currency)) {
            ++bad;
            continue;
        }
        // Set sorts as it goes, so the file's order does not matter; of two rates with the same
        // key the later one stays.
        into.Set(key, TimeRate{key, *cents, std::string(currency)});
    }
    if (badRates) *badRates = bad;
}

std::string TimeRatesFilePath(const std::string& dataDir) { return SharedFilePath(dataDir, kTimeRatesFileName); }

LoadRatesResult LoadTimeRates(TimeRateTable& table, const std::string& dataDir, SharedFileLock& lock,
                              SharedFileState& state) {
    LoadRatesResult result;
    // Held until the function returns, so the reading and its stamp fall under the same lock. When
    // it is not obtained, the table stays as it was.
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.GaveUp = true;
        return result;
    }
    const std::string path = TimeRatesFilePath(dataDir);
    table.Rates.clear();
    if (!FileExists(path)) {
        // A missing file is a successful reading of no rates, recorded without a stamp.
        state.ReadSucceeded(std::nullopt);
        return result;
    }
    std::string bytes, reason;
    if (!ReadFileWithReason(path, bytes, reason, kLargestTimeListFile)) {
        state.ReadFailed(StampOf(path), path + " could not be read (" + reason + ").");
        result.Message = std::string(kErrorInRatesFile) + "\r" + state.ReadError;
        return result;
    }
    int bad = 0;
    ParseTimeRates(bytes, table, &bad);
    state.ReadSucceeded(StampOf(path, bytes));
    if (bad > 0)
        result.Message = std::string(kErrorInRatesFile) + "\r" + path + ": " + std::to_string(bad) +
                         " rate(s) could not be read and are left out. Enter them again in the time project dialog.";
    return result;
}

// The callbacks refer to the table, lock and state, which must outlive the returned save; only
// dataDir is copied. Content formats the table as it is when called, not as it is now.
SharedFileSave TimeRatesSave(TimeRateTable& table, const std::string& dataDir, SharedFileLock& lock,
                             SharedFileState& state) {
    SharedFileSave save;
    save.Path = TimeRatesFilePath(dataDir);
    save.What = "The rates file";
    save.FailedMessage = kErrorWritingRatesFile;
    save.Content = [&table] { return FormatTimeRates(table); };
    save.LoadTheirs = [&table, dataDir, &lock, &state] { LoadTimeRates(table, dataDir, lock, state); };
    return save;
}

// Three-way merge, key by key: a side that still equals base gives way to the other. With base
// 80.00, mine 85.00 and theirs 80.00, mine is kept and listed as a change. If theirs were 90.00,
// it would be a conflict for choices to settle.
TimeRateMergeResult MergeTimeRates(const TimeRateTable& base, const TimeRateTable& mine, const TimeRateTable& theirs,
                                   const std::vector<MergeChoice>& choices) {
    std::vector<std::string> keys;
    for (const TimeRateTable* t : {&base, &mine, &theirs})
        for (const TimeRate& r : t->Rates) keys.push_back(r.Key);
    // The sorted order also numbers the conflicts, so the same three tables give the same
    // numbering on a second call with the answers.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    TimeRateMergeResult result;
    auto what = [](const std::string& key) {
        return key.rfind(kClientRatePrefix, 0) == 0 ? "Rate of client \"" + key.substr(std::string_view(kClientRatePrefix).size()) + "\""
                                                    : "Rate of time project \"" + key + "\"";
    };
    for (const std::string& key : keys) {
        const TimeRate* b = base.Find(key);
        const TimeRate* m = mine.Find(key);
        const TimeRate* t = theirs.Find(key);
        // Two nulls are equal, so a rate removed on both sides is no conflict; null against a rate
        // is a difference.
        auto same = [](const TimeRate* x, const TimeRate* y) { return x == y || (x && y && *x == *y); };
        const TimeRate* kept = nullptr;
        if (same(m, t)) {
            kept = m;
        } else if (same(m, b)) {
            kept = t;
            result.Changes.push_back({MergeSide::Theirs, what(key) + (t ? (b ? " changed" : " added") : " removed")});
        } else if (same(t, b)) {
            kept = m;
            result.Changes.push_back({MergeSide::Mine, what(key) + (m ? (b ? " changed" : " added") : " removed")});
        } else {
            // Taken before the conflict is added, so it is this conflict's own index, the one its
            // answer has in choices.
            const size_t n = result.Conflicts.size();
            const std::string reason = !m || !t ? (m ? "Another user removed it; you changed it."
                                                      : "You removed it; another user changed it.")
                                       : b      ? "You and another user changed it differently."
                                                : "You and another user both set it, differently.";
            result.Conflicts.push_back({what(key), reason, m ? RateText(m) : "(no rate)", t ? RateText(t) : "(no rate)",
                                        false});
            const MergeChoice c = n < choices.size() ? choices[n] : MergeChoice::Undecided;
            // The loop goes on after an unanswered conflict, so one pass gathers them all. Merged
            // holds my side there for the time being and counts only while Error is empty.
            if (c != MergeChoice::Mine && c != MergeChoice::Theirs) result.Error = "Not every conflict has an answer.";
            kept = c == MergeChoice::Theirs ? t : m;
        }
        // A null winner means the rate was removed, so its key is left out.
        if (kept) result.Merged.Set(key, *kept);
    }
    return result;
}

MergeableFile MergeableTimeRates(const std::string& path, TimeRateTable& table, TimeRateTable& base) {
    // Shared by both callbacks: Merge puts its result here and Adopt picks it up after this
    // function has returned. The table and base are held by reference and must outlive the file
    // object.
    auto pending = std::make_shared<std::optional<TimeRateTable>>();
    MergeableFile file;
    file.Path = path;
    file.Merge = [&table, &base, pending](std::string_view bytes, const std::vector<MergeChoice>& choices) {
        MergeAttempt attempt;
        TimeRateTable theirs;
        ParseTimeRates(bytes, theirs);
        TimeRateMergeResult merged = MergeTimeRates(base, table, theirs, choices);
        attempt.Conflicts = std::move(merged.Conflicts);
        attempt.Changes = std::move(merged.Changes);
        attempt.Complete = merged.Error.empty();
        // The table itself is untouched until Adopt.
        if (attempt.Complete) *pending = std::move(merged.Merged);
        return attempt;
    };
    file.Adopt = [&table, &base, pending](std::string_view bytes) {
        // Does nothing unless a complete merge is waiting.
        if (!*pending) return;
        table = std::move(**pending);
        pending->reset();
        // The base becomes the bytes handed in, not the merged table, so my own changes still show
        // as differences from it.
        ParseTimeRates(bytes, base);
    };
    return file;
}

}  // namespace veldrin
