#pragma once
// The usage list's columns and its sort.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plan/DateText.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin {

// The usage list's columns, left to right, and the record field each one shows.
inline constexpr int kUsageColumnCount = 9;
inline constexpr int kUsageDateColumn = 4;
inline constexpr std::array<UsageField, kUsageColumnCount> kUsageColumnFields = {
    kUsageProject,  kUsageClient,       kUsageTimeSpent, kUsageUser,      kUsageDate,
    kUsageProjectId, kUsageTimeCategory, kUsageComment,   kUsageChargeable};

// Text order of the list: ASCII a-z folded to upper case, then unsigned bytes. Numbers
// are text here too, so "10,00" comes before "9,00".
bool UsageTextLess(std::string_view a, std::string_view b);

// Whether row a goes before row b when the list is sorted by column. Dates go by the
// calendar; a date that cannot be read goes after every date that can. Rows that tie go
// in file order, so a sort gives the same order whatever was shown before.
bool CompareUsageRows(const UsageRows& rows, std::uint32_t a, std::uint32_t b, int column,
                      const DateText& dates);

// The rows' indices in the order of column, ascending; each date is read once.
std::vector<std::uint32_t> SortUsageRows(const UsageRows& rows, int column, const DateText& dates);

}  // namespace veldrin
