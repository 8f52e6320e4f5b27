#pragma once
// The printed time usage report: its layout on any canvas.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "timemgmt/ReportCanvas.h"
#include "timemgmt/RowSpans.h"

namespace veldrin {

inline constexpr const char* kReportJobTitle = "Veldrin - Time Usage Report";
inline constexpr const char* kReportTitle = "Time usage report";
inline constexpr const char* kDocumentSentToPrinter = "Document sent to printer";

inline constexpr int kReportColumnCount = 9;
inline constexpr int kReportLeft = 200;
inline constexpr int kReportSideMargins = 400;
inline constexpr int kReportBottomMargin = 300;
inline constexpr int kReportCellGap = 10;
// Shares of the usable width in hundredths, so that each width is rounded down exactly.
inline constexpr std::array<int, kReportColumnCount> kReportColumnShares = {20, 10, 8, 15, 8, 7, 12, 15, 5};
inline constexpr std::array<const char*, kReportColumnCount> kReportHeaders = {
    "Project", "Client", "Time used", "User", "Date", "Project ID", "Catagory", "Comment", "Chargeable"};

// The rows as the list shows them, in its order: nine texts each (the list's columns
// left to right), and the spans of rows selected, in row order and apart (MergeRowSpans).
struct ReportRows {
    size_t Count = 0;
    std::function<std::string(size_t row, int column)> Cell;
    std::vector<RowSpan> Selected;
};

struct ReportOptions {
    int FontSize = 10;  // points
    bool SelectedOnly = false;
};

// The font size the report uses for a size the field accepts: zero and below print at the
// field's starting size instead of an unreadable or upside-down font.
int ReportFontSize(int fieldValue);

// The text as one cell prints it in a column width wide: whole when it fits with the gap,
// else cut to its longest start of whole characters that leaves room for "...", which
// follows it. A column too narrow for even "..." and the gap prints nothing.
std::string FitCellText(const ReportCanvas& canvas, std::string_view text, int width);

// Column c's left edge and width (c from 0) on a page of the given width.
int ReportColumnX(int pageWidth, int column);
int ReportColumnWidth(int pageWidth, int column);

// Lays the whole report out on the canvas: the bold title, the bold header line and the
// rows, breaking pages where the bottom margin begins. Returns the number of pages.
int PrintUsageReport(ReportCanvas& canvas, const ReportRows& rows, const ReportOptions& options);

}  // namespace veldrin
