// The printed time usage report: its layout on any canvas.
#include "timemgmt/UsageReport.h"

#include <algorithm>

namespace veldrin {
namespace {

// Where each UTF-8 character starts, so a cut never splits one.
std::vector<size_t> CharacterStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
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
    if (room < 0) return {};
    // A start is never wider than a longer one, so the longest that fits is found by
    // halving: a pasted page of text in one cell is measured a few dozen times, not once
    // per character. The first fits characters fit (none always do, room being at
    // least zero); the first tooMany do not (all of them did not, as measured above).
    const std::vector<size_t> starts = CharacterStarts(text);
    size_t fits = 0;
    size_t tooMany = starts.size();
    while (tooMany - fits > 1) {
        const size_t mid = fits + (tooMany - fits) / 2;
        if (canvas.TextWidth(text.substr(0, starts[mid])) <= room)
            fits = mid;
        else
            tooMany = mid;
    }
    return std::string(text.substr(0, fits < starts.size() ? starts[fits] : 0)) + "...";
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
    const std::vector<RowSpan> every = {{0, rows.Count}};
    for (const RowSpan& span : options.SelectedOnly ? rows.Selected : every) {
        for (size_t r = span.First; r < std::min(span.End, rows.Count); ++r) {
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
    }
    return pages;
}

}  // namespace veldrin
