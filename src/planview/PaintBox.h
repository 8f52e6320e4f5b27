#pragma once
// A plain paint area whose owner says what to draw: the date line and the eight bars.
#include <QWidget>
#include <functional>

#include "planview/Canvas.h"

namespace veldrin {

// A plain paint area whose owner says what to draw; the date line and the eight bars.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);
    std::function<void(Canvas&)> OnPaint;

    // Renders what a repaint would show into an image of the box's size.
    QImage Render();

signals:
    void MouseMoved(int x, int y);
    void MousePressed(Qt::MouseButton button, int x, int y);
    void MouseReleased(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace veldrin
