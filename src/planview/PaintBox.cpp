// A plain paint area whose owner says what to draw: the date line and the eight bars.
#include "planview/PaintBox.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "planview/QtCanvas.h"

namespace veldrin {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted by OnPaint; nothing underneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void PaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    QtCanvas canvas(painter, width(), height());
    OnPaint(canvas);
}

QImage PaintBox::Render() {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    if (OnPaint) {
        QPainter painter(&image);
        QtCanvas canvas(painter, width(), height());
        OnPaint(canvas);
    }
    return image;
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    emit MouseMoved(p.x(), p.y());
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    emit MousePressed(event->button(), p.x(), p.y());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    emit MouseReleased(event->button(), p.x(), p.y());
}

}  // namespace veldrin
