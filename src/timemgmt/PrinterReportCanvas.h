#pragma once
// The usage report's canvas on a real printer.
#include <QFont>
#include <string_view>

#include "timemgmt/UsageReport.h"

class QPainter;
class QPrinter;

namespace veldrin {

// The report canvas on a printer: text in printer pixels, fonts sized by their cell.
class PrinterReportCanvas : public ReportCanvas {
public:
    PrinterReportCanvas(QPrinter& printer, QPainter& painter);

    int PageWidth() const override;
    int PageHeight() const override;
    void SetFont(int points, bool bold) override;
    int LineHeight() const override;
    int TextWidth(std::string_view text) const override;
    void DrawText(int x, int y, std::string_view text) override;
    void NewPage() override;

private:
    QPrinter& printer_;
    QPainter& painter_;
};

}  // namespace veldrin
