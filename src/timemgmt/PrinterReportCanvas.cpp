// The usage report's canvas on a real printer.
#include "timemgmt/PrinterReportCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "platform/QtConvert.h"

namespace veldrin {
namespace {

// The usage file may hold an older copy's Windows-1252 text.
QString Text(std::string_view text) { return ToQt(text); }

}  // namespace

PrinterReportCanvas::PrinterReportCanvas(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    painter_.setPen(Qt::black);
    painter_.setBackground(Qt::white);
    painter_.setBackgroundMode(Qt::OpaqueMode);
}

int PrinterReportCanvas::PageWidth() const { return painter_.device()->width(); }

int PrinterReportCanvas::PageHeight() const { return painter_.device()->height(); }

void PrinterReportCanvas::SetFont(int points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    // The size is that of the whole character cell, as the report was laid out for:
    // a font's pixel size sets its em only, so it is scaled until the cell is right.
    const int cell = std::max(1, static_cast<int>(std::lround(points * printer_.resolution() / 72.0)));
    font.setPixelSize(cell);
    const int measured = QFontMetrics(font, painter_.device()).height();
    if (measured > 0 && measured != cell)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(static_cast<double>(cell) * cell / measured))));
    painter_.setFont(font);
}

int PrinterReportCanvas::LineHeight() const { return QFontMetrics(painter_.font(), painter_.device()).height(); }

int PrinterReportCanvas::TextWidth(std::string_view text) const {
    return QFontMetrics(painter_.font(), painter_.device()).horizontalAdvance(Text(text));
}

void PrinterReportCanvas::DrawText(int x, int y, std::string_view text) {
    // The place is the cell's top-left corner.
    painter_.drawText(x, y + QFontMetrics(painter_.font(), painter_.device()).ascent(), Text(text));
}

void PrinterReportCanvas::NewPage() { printer_.newPage(); }

}  // namespace veldrin
