// The bar drawing's canvas on a QPainter, every shape through fillRect.
#include "planview/QtCanvas.h"

#include <QFontMetrics>
#include <QString>

namespace veldrin {

void QtCanvas::FillRect(int left, int top, int right, int bottom, Rgb color) {
    if (right <= left || bottom <= top) return;
    painter_.fillRect(left, top, right - left, bottom - top, ToQColor(color));
}

void QtCanvas::SetFont(const std::string& family, int pointSize) {
    QFont font(QString::fromStdString(family));
    font.setPointSize(pointSize);
    // Where Arial is missing, the nearest sans serif stands in at the same size.
    font.setStyleHint(QFont::SansSerif);
    painter_.setFont(font);
}

int QtCanvas::TextWidth(std::string_view text) {
    return painter_.fontMetrics().horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtCanvas::Text(int x, int y, std::string_view text, Rgb color) {
    painter_.setPen(ToQColor(color));
    painter_.drawText(x, y + painter_.fontMetrics().ascent(),
                      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace veldrin
