// The plan drawn on a printer, a PDF or an image, as the Projects page shows it.
#include "reports/PlanPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "planview/BarDrawing.h"
#include "planview/Canvas.h"
#include "planview/QtCanvas.h"
#include "platform/QtConvert.h"
#include "reports/PlanPrintLayout.h"

namespace veldrin {
namespace {

// Draws the plan page by page through a QPainter, and wraps that drawing for a PDF file and a PNG
// picture. PaintPlan is the common path: it measures the device, gathers the legend, reserves its
// height, lays the pages out and hands each to PaintPage, which draws title, date line, bars, row
// names and legend. Sizes follow from the device's resolution, so the writers must set that before
// painting starts. The legend is measured in one function and painted in another; the two must
// break lines alike, or the reserved height no longer matches what is drawn.
const Rgb kTimeLineFace{0xF0, 0xF0, 0xF0};

// Horizontal sizes use the vertical resolution too, so one scale serves both directions. At 300
// dots an inch, 0.3 inch is 90 pixels; the floor of 1 keeps a size from vanishing on a coarse
// device.
int Inch(const QPaintDevice& device, double inches) {
    return std::max(1, static_cast<int>(std::lround(inches * device.logicalDpiY())));
}

// LegendHeight stays 0 here, since it depends on which categories are shown and how their names
// wrap; PaintPlan fills it in afterwards.
PlanPrintMetrics MetricsFor(const QPaintDevice& device, int width, int height) {
    PlanPrintMetrics m;
    m.PageWidth = width;
    m.PageHeight = height;
    m.Margin = Inch(device, 0.3);
    m.TitleHeight = Inch(device, 0.45);
    // Two lines: the months, then the day numbers.
    m.DateLineHeight = Inch(device, 0.4);
    m.RowHeight = Inch(device, 0.3);
    m.NameWidth = Inch(device, 1.9);
    // A day narrower than this no longer shows its number.
    m.MinDayPitch = Inch(device, 0.11);
    return m;
}

QFont FontOf(double points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont DateFont() { return FontOf(8, false); }

// The largest font from 8 points down to 5 in which a two-digit day fits its cell.
QFont DayFont(int pitch) {
    for (double points = 8; points >= 5; points -= 0.5) {
        QFont font = FontOf(points, false);
        if (QFontMetrics(font).horizontalAdvance(QStringLiteral("30")) + 2 <= pitch) return font;
    }
    return FontOf(5, false);
}

// Months above, every month named in the room it has ("December 2026", "Dec 2026", "Dec");
// day numbers below, in a size that fits the day, and only every few days where even the
// smallest does not.
void PaintDateLine(QPainter& painter, const PlanPrintMetrics& m, const PlanPrintLayout& layout, const ViewState& view,
                   const RegionalSettings& regional) {
    const int left = layout.BarLeft(m), top = layout.DateLineTop(m);
    const int pitch = layout.DayPitch;
    // The day line takes the odd pixel, so the two lines add up to DateLineHeight exactly.
    const int monthHeight = m.DateLineHeight / 2, dayHeight = m.DateLineHeight - monthHeight;
    const int days = std::max(1, view.ViewDays);
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(DateFont());
    for (const MonthSpan& month : MonthSpans(view.FirstDate, days)) {
        const QRect box(left + month.FirstDay * pitch, top, month.Days * pitch, monthHeight);
        painter.fillRect(box, QColor(0xE4, 0xE4, 0xE4));
        painter.drawRect(box);
        const QRect inside = box.adjusted(pitch / 4 + 2, 0, -2, 0);
        // Longest form first, and the first that fits is drawn. A month too narrow even for the
        // short name keeps its grey box without text.
        for (const char* pattern : {"mmmm yyyy", "mmm yyyy", "mmm"}) {
            const QString text = ToQt(FormatDateTime(pattern, month.Date, regional));
            if (painter.fontMetrics().horizontalAdvance(text) > inside.width()) continue;
            painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            break;
        }
    }
    const QFont dayFont = DayFont(pitch);
    painter.setFont(dayFont);
    // Measured with the painter's own metrics, so the width is in the same device pixels as the
    // pitch it is compared with. The 2 is spare room around the digits.
    const int labelWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("30")) + 2;
    const std::vector<bool> labelled = LabelledDays(view.FirstDate, days, pitch, labelWidth);
    // The whole band is filled once before the loop; filling cell by cell would wipe the part of a
    // number that reaches over the next day.
    painter.fillRect(QRect(left, top + monthHeight, days * pitch, dayHeight),
                     QColor(kTimeLineFace.R, kTimeLineFace.G, kTimeLineFace.B));
    for (int k = 0; k < days; ++k) {
        const double day = view.FirstDate + k;
        const QRect cell(left + k * pitch, top + monthHeight, pitch, dayHeight);
        painter.setPen(QColor(0xB0, 0xB0, 0xB0));
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        if (!labelled[static_cast<size_t>(k)]) continue;
        // DayOfWeek counts from Sunday as 1. The pen is set again for each number because the
        // separator line has just turned it grey.
        painter.setPen(DayOfWeek(day) == 1 ? QColor(kSundayRed.R, kSundayRed.G, kSundayRed.B) : QColor(Qt::black));
        const QString number = QString::number(DecodeDate(day).Day);
        // A number wider than its day stands from the day's left edge, over the next.
        painter.drawText(QRect(cell.left(), cell.top(), std::max(pitch, labelWidth), dayHeight),
                         (pitch >= labelWidth ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, number);
    }
    painter.setPen(Qt::black);
    // The frame comes last so that it lies over the grey separators and the fills.
    painter.drawRect(QRect(left, top, days * pitch, m.DateLineHeight));
    painter.restore();
}

struct LegendEntry {
    Rgb Color;
    QString Name;
};

// PaintPlan passes the whole view here rather than one page's, so every sheet carries the same
// legend, including categories that only occur on another sheet.
std::vector<LegendEntry> LegendOf(const PlanPrintSource& source, const ViewState& view,
                                  const std::vector<int>& items) {
    std::vector<LegendEntry> out;
    for (int c : PrintedCategories(view, source.ThePlan, items)) {
        QString name = ToQt(source.Catagories.NameFor(c));
        // A category without a name still gets an entry, such as "(category 7)", so that its
        // colour on the bars can be looked up.
        if (name.isEmpty()) name = QStringLiteral("(category %1)").arg(c);
        out.push_back({RgbOfColor(source.Catagories.ColorFor(c)), name});
    }
    return out;
}

QFont LegendFont() { return FontOf(8, false); }

// Recovers the line count from the reserved height. The extra half text height is less than one
// line, so the division drops it: with a line of 30, a height of 70 gives 2.
int LegendLinesOf(const PlanPrintMetrics& m, int line) { return line > 0 ? m.LegendHeight / line : 0; }

// The lines the legend needs across the page: "Categories:", then each swatch and name.
int LegendLines(const QPaintDevice& device, const PlanPrintMetrics& m, const std::vector<LegendEntry>& legend) {
    if (legend.empty()) return 0;
    // QFontMetrics takes a non-const device, hence the cast; it is needed to measure in this
    // device's pixels instead of the screen's.
    QFontMetrics fm(LegendFont(), const_cast<QPaintDevice*>(&device));
    const int width = m.PageWidth - 2 * m.Margin;
    const int swatch = fm.height();
    int lines = 1, x = fm.horizontalAdvance(QStringLiteral("Categories: "));
    for (const LegendEntry& e : legend) {
        // An entry is the swatch, a gap of a third of it, the name, and two swatches of space
        // before the next. PaintLegend computes the same width and wraps by the same test; change
        // both together.
        const int w = swatch + swatch / 3 + fm.horizontalAdvance(e.Name) + 2 * swatch;
        if (x + w > width && x > 0) {
            ++lines;
            x = 0;
        }
        x += w;
    }
    return lines;
}

void PaintLegend(QPainter& painter, const PlanPrintMetrics& m, const std::vector<LegendEntry>& legend,
                 const CategoryTable&) {
    if (legend.empty() || m.LegendHeight <= 0) return;
    painter.save();
    painter.setFont(LegendFont());
    painter.setPen(Qt::black);
    const QFontMetrics fm = painter.fontMetrics();
    const int line = fm.height() * 3 / 2;
    const int swatch = fm.height();
    const int left = m.Margin, width = m.PageWidth - 2 * m.Margin;
    // The legend sits just above the bottom margin, and the spare height is split above and below
    // the lines: 70 reserved for two lines of 30 leaves 5 on top.
    int y = m.PageHeight - m.Margin - m.LegendHeight + (m.LegendHeight - LegendLinesOf(m, line) * line) / 2;
    int x = 0;
    const QString head = QStringLiteral("Categories: ");
    painter.drawText(QRect(left, y, fm.horizontalAdvance(head), line), Qt::AlignLeft | Qt::AlignVCenter, head);
    x = fm.horizontalAdvance(head);
    for (const LegendEntry& e : legend) {
        const int w = swatch + swatch / 3 + fm.horizontalAdvance(e.Name) + 2 * swatch;
        if (x + w > width && x > 0) {
            y += line;
            x = 0;
        }
        // The swatch is as high as the text and the line half as high again, so the swatch is
        // centred in its line.
        const QRect box(left + x, y + (line - swatch) / 2, swatch, swatch);
        painter.fillRect(box, QColor(e.Color.R, e.Color.G, e.Color.B));
        painter.drawRect(box);
        painter.drawText(QRect(box.right() + swatch / 3, y, w - swatch, line), Qt::AlignLeft | Qt::AlignVCenter, e.Name);
        x += w;
    }
    painter.restore();
}

void PaintPage(QPainter& painter, const PlanPrintMetrics& m, const PlanPrintLayout& layout, const PlanPrintPage& page,
               const PlanPrintSource& source, const std::vector<LegendEntry>& legend, int number, int pages) {
    painter.save();
    painter.setFont(FontOf(12, true));
    painter.setPen(Qt::black);
    // The title is built from the source's view, so every sheet names the whole period; only the
    // bars and the date line use the page's own days.
    const QString title = ToQt(PlanPrintTitle(source.View, source.ThePlan, source.Regional, number, pages));
    painter.drawText(QRect(m.Margin, m.Margin, m.PageWidth - 2 * m.Margin, m.TitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const ViewState view = PageView(source.View, page);
    const int barLeft = layout.BarLeft(m);
    // The page's own day count, not DaysPerPage: a sheet with fewer days gets shorter bars at the
    // same pitch.
    const int barWidth = page.Days * layout.DayPitch;

    PaintDateLine(painter, m, layout, view, source.Regional);
    const BarScene scene{source.ThePlan, source.Catagories, view, source.Today, kWhite};
    for (int r = 0; r < page.Rows; ++r) {
        // Rows on the sheet count from 0, so FirstRow is needed to find the item; the same item
        // number then selects both the bar and the name.
        const int item = layout.Items[static_cast<size_t>(page.FirstRow + r)];
        const int top = layout.RowTop(m, r);
        // The rows keep a hair of white between them, as the bars on the screen do.
        const int gap = std::max(1, m.RowHeight / 12);
        painter.save();
        // Moves the origin to the bar's corner, because the canvas is told only a width and a
        // height. A row of 90 pixels has a gap of 7 above and below, leaving a bar of 76.
        painter.translate(barLeft, top + gap);
        {
            // The inner block ends the canvas before the painter it draws on is restored.
            QtCanvas canvas(painter, barWidth, m.RowHeight - 2 * gap);
            // The item is passed in the process place or in the project place according to the
            // mode, with -1 in the other.
            if (view.SingleProjectView)
                DrawOneBar(canvas, scene, -1, item);
            else
                DrawOneBar(canvas, scene, item, -1);
        }
        painter.restore();
        painter.setFont(FontOf(9, false));
        painter.setPen(Qt::black);
        // Half a margin stays free between name and bars; a name too long for the box ends in an
        // ellipsis.
        const QRect nameBox(m.Margin, top, m.NameWidth - m.Margin / 2, m.RowHeight);
        const QString name = ToQt(PlanPrintRowName(view, source.ThePlan, item));
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, nameBox.width()));
    }
    PaintLegend(painter, m, legend, source.Catagories);
    painter.restore();
}

}  // namespace

// The painter must already be active on this device, with the first page open: newPage is called
// only before the second and later pages. If it refuses, p is the number of pages finished so far.
int PaintPlan(QPainter& painter, QPaintDevice& device, const PlanPrintSource& source,
              const std::function<bool()>& newPage) {
    PlanPrintMetrics m = MetricsFor(device, device.width(), device.height());
    // The legend's room first: the rows share what is left.
    const PlanPrintLayout items = LayOutPlanPrint(m, source.View, source.ThePlan);
    // Only Items is used from the first layout. It does not depend on the legend's height, so it
    // can be read before that height is known.
    const std::vector<LegendEntry> legend = LegendOf(source, source.View, items.Items);
    QFontMetrics fm(LegendFont(), &device);
    // Whole lines of one and a half text heights, plus half a text height of air. Two lines at a
    // text height of 20 reserve 70; an empty legend reserves nothing.
    m.LegendHeight = LegendLines(device, m, legend) * (fm.height() * 3 / 2) + (legend.empty() ? 0 : fm.height() / 2);
    const PlanPrintLayout layout = LayOutPlanPrint(m, source.View, source.ThePlan);
    const int pages = static_cast<int>(layout.Pages.size());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !newPage()) return p;
        PaintPage(painter, m, layout, layout.Pages[static_cast<size_t>(p)], source, legend, p + 1, pages);
    }
    return pages;
}

QString WritePlanPdf(const QString& path, const PlanPrintSource& source) {
    QPdfWriter writer(path);
    // Resolution and page layout come before the painter begins, because PaintPlan takes all its
    // sizes from them. The page margins are zero since the layout keeps its own.
    writer.setResolution(300);
    writer.setTitle(QString::fromLatin1(kPlanPrintJobTitle));
    writer.setCreator(QStringLiteral("Veldrin"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    // begin gives no more than a yes or no, so the text for the user is taken from a QFile opened
    // on the same path.
    if (!painter.begin(&writer)) {
        QFile probe(path);
        probe.open(QIODevice::WriteOnly);
        return probe.errorString().isEmpty() ? QStringLiteral("the file could not be written") : probe.errorString();
    }
    PaintPlan(painter, writer, source, [&] { return writer.newPage(); });
    if (!painter.end()) return QStringLiteral("the file could not be completed");
    return {};
}

QString WritePlanPng(const QString& path, const PlanPrintSource& source) {
    // One picture: a page as tall and wide as the whole plan needs, at 150 dots an inch.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(5906);
    probe.setDotsPerMeterY(5906);
    PlanPrintMetrics m = MetricsFor(probe, 0, 0);
    ViewState view = source.View;
    // Called only for the row items, on a page of over a million pixels each way. The values
    // follow the field order of PlanPrintMetrics, with LegendHeight left at 0.
    PlanPrintLayout counted = LayOutPlanPrint({1 << 20, 1 << 20, m.Margin, m.TitleHeight, m.DateLineHeight,
                                               m.RowHeight, m.NameWidth, m.MinDayPitch},
                                              view, source.ThePlan);
    const int rows = std::max<int>(1, static_cast<int>(counted.Items.size()));
    const int days = std::max(1, view.ViewDays);
    // At least twice the narrowest pitch the layout accepts, so the layout does not have to
    // squeeze the days; 0.22 inch is 33 pixels here.
    const int pitch = std::max(m.MinDayPitch * 2, Inch(probe, 0.22));
    const int width = 2 * m.Margin + m.NameWidth + days * pitch + 1;
    // Set before the legend is measured, because its lines wrap at this width.
    m.PageWidth = width;
    const std::vector<LegendEntry> legend = LegendOf(source, view, counted.Items);
    QFontMetrics fm(LegendFont(), &probe);
    const int legendHeight =
        LegendLines(probe, m, legend) * (fm.height() * 3 / 2) + (legend.empty() ? 0 : fm.height() / 2);
    // The legend height follows the same formula as in PaintPlan, so the space left there holds
    // exactly these rows: 12 rows of 45 and the spare pixel make 541, and 541 / 45 is 12.
    const int height = 2 * m.Margin + m.TitleHeight + m.DateLineHeight + rows * m.RowHeight + legendHeight + 1;
    // The product is taken in long long since it can exceed an int. At four bytes a pixel, the
    // limit of 200 million pixels is 800 MB.
    if (static_cast<long long>(width) * height > 200LL * 1000 * 1000) return QStringLiteral("the picture would be too large");
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    // A new QImage holds undefined pixels, and the pages do not paint their own background.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlan(painter, image, source, [] { return false; });
    painter.end();
    // save only reports failure, so the folder is checked afterwards to choose between the two
    // messages.
    if (!image.save(path, "PNG")) {
        QFileInfo info(path);
        return info.dir().exists() ? QStringLiteral("the file could not be written")
                                   : QStringLiteral("the folder does not exist");
    }
    return {};
}

}  // namespace veldrin
