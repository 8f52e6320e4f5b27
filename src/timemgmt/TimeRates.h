#pragma once
// Rates per time project or per client: TimeRates.txt, its reading, writing and merge.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/MergeConflict.h"
#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "state/TimeRateTable.h"

namespace veldrin {

inline constexpr const char* kTimeRatesFileName = "TimeRates.txt";
inline constexpr const char* kTimeRatesMarker = "[Rates]";
// A client's rate is kept under this prefix and the client's name; a project's under its name.
inline constexpr const char* kClientRatePrefix = "client:";
inline constexpr const char* kErrorInRatesFile = "Error in rates file.";
inline constexpr const char* kErrorWritingRatesFile = "Error writing the rates file.";

std::string ProjectRateKey(const std::string& project);
std::string ClientRateKey(const std::string& client);

// The rate a record of this project and client is charged at: the project's own, else its
// client's; nullptr when neither has one.
const TimeRate* RateFor(const TimeRateTable& rates, std::string_view project, std::string_view client);

// "85.50": digits, then at most two decimals after a point; at most seven whole digits.
std::optional<long long> ParseRateAmount(std::string_view text);
// Three ASCII capital letters, as ISO 4217 codes are.
bool ValidCurrency(std::string_view code);
// "85.50"
std::string FormatRateAmount(long long cents);

// A rate as typed in a field, "85.50 EUR". Empty text is no rate. Problem names what is
// wrong with the text; empty when it reads.
struct RateTextReading {
    std::optional<TimeRate> Rate;  // without its key
    std::string Problem;
};
RateTextReading ReadRateText(std::string_view typed, const std::string& what);
// "85.50 EUR", or empty for no rate.
std::string RateText(const TimeRate* rate);

// The file: the marker line, then three lines a rate (key, amount with a point, currency),
// CR LF. Reading skips the marker by place; a rate whose amount or currency does not read,
// or whose key is empty, is left out and counted in badLines.
std::string FormatTimeRates(const TimeRateTable& table);
void ParseTimeRates(std::string_view bytes, TimeRateTable& into, int* badRates = nullptr);

std::string TimeRatesFilePath(const std::string& dataDir);

// Reads TimeRates.txt under the lock into table and state. A missing file is an empty
// table. Returns the message for the user when the file exists and could not be read (the
// state is then marked unread, and no save writes over the file); empty otherwise. A file
// with rates that do not read is read all the same: those rates are said in the message.
struct LoadRatesResult {
    bool GaveUp = false;
    std::string Message;
};
LoadRatesResult LoadTimeRates(TimeRateTable& table, const std::string& dataDir, SharedFileLock& lock,
                              SharedFileState& state);

// The save of the rates as the shared save flow takes it.
SharedFileSave TimeRatesSave(TimeRateTable& table, const std::string& dataDir, SharedFileLock& lock,
                             SharedFileState& state);

struct TimeRateMergeResult {
    TimeRateTable Merged;
    std::vector<MergeChange> Changes;
    std::vector<MergeConflict> Conflicts;
    std::string Error;  // an answer is missing; Merged must not be saved then
};

// Three-way merge rate by rate: what only one side changed, added or removed is taken; one
// rate changed differently by both (or removed by one and changed by the other) is asked,
// choices answering the conflicts in their order.
TimeRateMergeResult MergeTimeRates(const TimeRateTable& base, const TimeRateTable& mine, const TimeRateTable& theirs,
                                   const std::vector<MergeChoice>& choices = {});

// TimeRates.txt as a merge sees it; table and base must outlive the result.
MergeableFile MergeableTimeRates(const std::string& path, TimeRateTable& table, TimeRateTable& base);

}  // namespace veldrin
