#pragma once
// The bar drawing's canvas on a QPainter, every shape through fillRect.
#include <QFont>
#include <QPainter>

#include "planview/Canvas.h"

namespace veldrin {

// The drawing canvas on a QPainter. Shapes go through fillRect only, so every pixel lands
// where the integer rectangles say, with no antialiasing or pen geometry in between.
class QtCanvas : public Canvas {
public:
    QtCanvas(QPainter& painter, int width, int height) : painter_(painter), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void FillRect(int left, int top, int right, int bottom, Rgb color) override;
    void SetFont(const std::string& family, int pointSize) override;
    int TextWidth(std::string_view text) override;
    void Text(int x, int y, std::string_view text, Rgb color) override;

private:
    QPainter& painter_;
    int width_, height_;
};

inline QColor ToQColor(Rgb c) { return QColor(c.R, c.G, c.B); }
inline Rgb FromQColor(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue())};
}

}  // namespace veldrin
