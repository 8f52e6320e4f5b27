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
#include "planview/BarDrawing.h"
#include "planview/QtCanvas.h"
#include "platform/QtConvert.h"
#include "reports/PlanPrintLayout.h"

namespace veldrin {
namespace {

const Rgb kTimeLineFace{0xF0, 0xF0, 0xF0};

int Inch(const QPaintDevice& device, double inches) {
    return std::max(1, static_cast<int>(std::lround(inches * device.logicalDpiY())));
}

PlanPrintMetrics MetricsFor(const QPaintDevice& device, int width, int height) {
    PlanPrintMetrics m;
    m.PageWidth = width;
    m.PageHeight = height;
    m.Margin = Inch(device, 0.3);
    m.TitleHeight = Inch(device, 0.45);
    m.DateLineHeight = Inch(device, 0.18);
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

void PaintPage(QPainter& painter, const PlanPrintMetrics& m, const PlanPrintLayout& layout, const PlanPrintPage& page,
               const PlanPrintSource& source, int number, int pages) {
    painter.save();
    painter.setFont(FontOf(12, true));
    painter.setPen(Qt::black);
    const QString title = ToQt(PlanPrintTitle(source.View, source.ThePlan, source.Regional, number, pages));
    painter.drawText(QRect(m.Margin, m.Margin, m.PageWidth - 2 * m.Margin, m.TitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const ViewState view = PageView(source.View, page);
    const int barLeft = layout.BarLeft(m);
    const int barWidth = page.Days * layout.DayPitch;

    // The date line, with the month and year of the page's first day where the names go.
    painter.save();
    painter.translate(barLeft, layout.DateLineTop(m));
    {
        QtCanvas canvas(painter, barWidth, m.DateLineHeight);
        DrawTimeLine(canvas, view, kTimeLineFace);
    }
    painter.restore();
    painter.setFont(FontOf(8, false));
    painter.drawText(QRect(m.Margin, layout.DateLineTop(m), m.NameWidth - m.Margin / 2, m.DateLineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     ToQt(FormatDateTime("mmmm yyyy", view.FirstDate, source.Regional)));

    const BarScene scene{source.ThePlan, source.Catagories, view, source.Today, kWhite};
    for (int r = 0; r < page.Rows; ++r) {
        const int item = layout.Items[static_cast<size_t>(page.FirstRow + r)];
        const int top = layout.RowTop(m, r);
        // The rows keep a hair of white between them, as the bars on the screen do.
        const int gap = std::max(1, m.RowHeight / 12);
        painter.save();
        painter.translate(barLeft, top + gap);
        {
            QtCanvas canvas(painter, barWidth, m.RowHeight - 2 * gap);
            if (view.SingleProjectView)
                DrawOneBar(canvas, scene, -1, item);
            else
                DrawOneBar(canvas, scene, item, -1);
        }
        painter.restore();
        painter.setFont(FontOf(9, false));
        painter.setPen(Qt::black);
        const QRect nameBox(m.Margin, top, m.NameWidth - m.Margin / 2, m.RowHeight);
        const QString name = ToQt(PlanPrintRowName(view, source.ThePlan, item));
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, nameBox.width()));
    }
    painter.restore();
}

}  // namespace

int PaintPlan(QPainter& painter, QPaintDevice& device, const PlanPrintSource& source,
              const std::function<bool()>& newPage) {
    const PlanPrintMetrics m = MetricsFor(device, device.width(), device.height());
    const PlanPrintLayout layout = LayOutPlanPrint(m, source.View, source.ThePlan);
    const int pages = static_cast<int>(layout.Pages.size());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !newPage()) return p;
        PaintPage(painter, m, layout, layout.Pages[static_cast<size_t>(p)], source, p + 1, pages);
    }
    return pages;
}

QString WritePlanPdf(const QString& path, const PlanPrintSource& source) {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(QString::fromLatin1(kPlanPrintJobTitle));
    writer.setCreator(QStringLiteral("Veldrin"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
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
    PlanPrintLayout counted = LayOutPlanPrint({1 << 20, 1 << 20, m.Margin, m.TitleHeight, m.DateLineHeight,
                                               m.RowHeight, m.NameWidth, m.MinDayPitch},
                                              view, source.ThePlan);
    const int rows = std::max<int>(1, static_cast<int>(counted.Items.size()));
    const int days = std::max(1, view.ViewDays);
    const int pitch = std::max(m.MinDayPitch * 2, Inch(probe, 0.22));
    const int width = 2 * m.Margin + m.NameWidth + days * pitch + 1;
    const int height = 2 * m.Margin + m.TitleHeight + m.DateLineHeight + rows * m.RowHeight + 1;
    if (static_cast<long long>(width) * height > 200LL * 1000 * 1000) return QStringLiteral("the picture would be too large");
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPlan(painter, image, source, [] { return false; });
    painter.end();
    if (!image.save(path, "PNG")) {
        QFileInfo info(path);
        return info.dir().exists() ? QStringLiteral("the file could not be written")
                                   : QStringLiteral("the folder does not exist");
    }
    return {};
}

}  // namespace veldrin
