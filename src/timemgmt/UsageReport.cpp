#include "timemgmt/UsageReport.h"

namespace veldrin {
namespace {

// Steps back over one UTF-8 character, so a cut never splits one.
size_t DropLastCharacter(std::string_view text) {
    size_t n = text.size();
    if (n == 0) return 0;
    --n;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// Prints the texts of one line into the columns, left to right.
void PrintLine(ReportCanvas& canvas, int y, const std::array<std::string, kReportColumnCount>& cells) {
    const int pageWidth = canvas.PageWidth();
    for (int c = 0; c < kReportColumnCount; ++c) {
        std::string text = FitCellText(canvas, cells[static_cast<size_t>(c)], ReportColumnWidth(pageWidth, c));
        if (!text.empty()) canvas.DrawText(ReportColumnX(pageWidth, c), y, text);
    }
}

}  // namespace

int ReportFontSize(int fieldValue) { return fieldValue > 0 ? fieldValue : 10; }

int ReportColumnWidth(int pageWidth, int column) {
    const long long usable = pageWidth - kReportSideMargins;
    return static_cast<int>(usable * kReportColumnShares[static_cast<size_t>(column)] / 100);
}

int ReportColumnX(int pageWidth, int column) {
    int x = kReportLeft;
    for (int c = 0; c < column; ++c) x += ReportColumnWidth(pageWidth, c);
    return x;
}

std::string FitCellText(const ReportCanvas& canvas, std::string_view text, int width) {
    if (canvas.TextWidth(text) <= width - kReportCellGap) return std::string(text);
    const int room = width - canvas.TextWidth("...") - kReportCellGap;
    while (!text.empty() && canvas.TextWidth(text) > room) text = text.substr(0, DropLastCharacter(text));
    if (room < 0) return {};
    return std::string(text) + "...";
}

int PrintUsageReport(ReportCanvas& canvas, const ReportRows& rows, const ReportOptions& options) {
    // The top margin follows the printer's own font, measured before the report sets one.
    const int top = 5 * canvas.LineHeight();
    const int size = ReportFontSize(options.FontSize);
    int y = top;
    int pages = 1;

    canvas.SetFont(size + 4, true);
    canvas.DrawText(kReportLeft, y, kReportTitle);
    y += 2 * canvas.LineHeight();

    canvas.SetFont(size, true);
    std::array<std::string, kReportColumnCount> cells;
    for (int c = 0; c < kReportColumnCount; ++c) cells[static_cast<size_t>(c)] = kReportHeaders[static_cast<size_t>(c)];
    PrintLine(canvas, y, cells);
    y += canvas.LineHeight();

    canvas.SetFont(size, false);
    const int lineHeight = canvas.LineHeight();
    const int bottom = canvas.PageHeight() - kReportBottomMargin;
    // The page is turned when the next row comes, so a list that ends right at the bottom
    // margin does not push an empty page out of the printer.
    bool pageFull = false;
    for (size_t r = 0; r < rows.Count; ++r) {
        if (options.SelectedOnly && !rows.Selected(r)) continue;
        if (pageFull) {
            canvas.NewPage();
            ++pages;
            y = top;
            pageFull = false;
        }
        for (int c = 0; c < kReportColumnCount; ++c) cells[static_cast<size_t>(c)] = rows.Cell(r, c);
        PrintLine(canvas, y, cells);
        y += lineHeight;
        pageFull = y >= bottom;
    }
    return pages;
}

}  // namespace veldrin
