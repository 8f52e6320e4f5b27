#pragma once
// The totals printed by the usage report's rules.
#include <string>

#include "reports/UsageTotals.h"
#include "timemgmt/UsageReport.h"

namespace veldrin {

inline constexpr const char* kTotalsReportJobTitle = "Veldrin - Time Usage Totals";
inline constexpr const char* kTotalsReportTitle = "Time usage totals";

// The totals on the usage report's printer, by its rules: the same left edge, margins,
// fonts and cut cells; a bold title, a line that tells the period, a bold header, a line a
// group and the bold overall line. Returns the number of pages.
int PrintTotalsReport(ReportCanvas& canvas, const UsageTotals& totals, TotalsGrouping grouping,
                      const std::string& periodText, int fontSize, char decimalMark = '.');

}  // namespace veldrin
