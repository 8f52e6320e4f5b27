// The totals printed by the usage report's rules.
#include "reports/TotalsReport.h"

#include <array>

namespace veldrin {
namespace {

// Shares of the usable width in hundredths: the group's name gets the room.
constexpr std::array<int, 6> kShares = {30, 12, 13, 10, 9, 26};

}  // namespace

// Draws the title, the optional period and the table from top to bottom, with y as the one running
// position. The line lambda draws a row, moves y on and breaks the page, so the header, the groups
// and the overall line share columns and paging. Bold is switched on just around the header and
// the overall line.
int PrintTotalsReport(ReportCanvas& canvas, const UsageTotals& totals, TotalsGrouping grouping,
                      const std::string& periodText, int fontSize, char decimalMark) {
    const int usable = canvas.PageWidth() - kReportSideMargins;
    int y = 5 * canvas.LineHeight();
    // Measured once, before any font is set, so that each further page starts at the same height.
    const int top = y;
    int pages = 1;
    const int size = ReportFontSize(fontSize);

    auto line = [&](const std::array<std::string, 6>& cells) {
        int x = kReportLeft;
        for (size_t c = 0; c < cells.size(); ++c) {
            // The shares add up to 100 and the division rounds down, so the cells never exceed the
            // usable width: 1000 units give 300, 120, 130, 100, 90 and 260.
            const int w = usable * kShares[c] / 100;
            canvas.DrawText(x, y, FitCellText(canvas, cells[c], w));
            x += w;
        }
        y += canvas.LineHeight();
        if (y >= canvas.PageHeight() - kReportBottomMargin) {
            canvas.NewPage();
            ++pages;
            y = top;
        }
    };

    canvas.SetFont(size + 4, true);
    canvas.DrawText(kReportLeft, y, kTotalsReportTitle);
    y += 2 * canvas.LineHeight();
    canvas.SetFont(size, false);
    if (!periodText.empty()) {
        canvas.DrawText(kReportLeft, y, periodText);
        y += 2 * canvas.LineHeight();
    }
    canvas.SetFont(size, true);
    line({GroupingHeader(grouping), "Chargeable", "Not chargeable", "Hours", "Records", "Amount"});
    canvas.SetFont(size, false);
    for (const TotalsRow& row : totals.Rows)
        line({row.Group, FormatHundredths(row.Chargeable, decimalMark), FormatHundredths(row.NotChargeable, decimalMark),
              FormatHundredths(row.Total(), decimalMark), std::to_string(row.Records),
              AmountsText(row.Charged, decimalMark)});
    canvas.SetFont(size, true);
    line({"Total", FormatHundredths(totals.Overall.Chargeable, decimalMark), FormatHundredths(totals.Overall.NotChargeable, decimalMark),
          FormatHundredths(totals.Overall.Total(), decimalMark), std::to_string(totals.Overall.Records),
          AmountsText(totals.Overall.Charged, decimalMark)});
    return pages;
}

}  // namespace veldrin
