// The surface the bar drawing paints on, and an in-memory raster of it for tests.
#include "planview/Canvas.h"

#include <algorithm>

namespace veldrin {

// Builds frames out of plain fills and provides a surface that keeps its pixels in memory, row by
// row. FrameRect caps the thickness at the rectangle's size and paints four strips through the
// virtual FillRect, so a surface need only supply filling. On the raster, shapes change pixels
// while texts are merely listed.
void Canvas::FrameRect(int left, int top, int right, int bottom, Rgb color, int thickness) {
    if (right <= left || bottom <= top) return;
    int t = std::min({thickness, right - left, bottom - top});
    FillRect(left, top, right, top + t, color);
    FillRect(left, bottom - t, right, bottom, color);
    FillRect(left, top + t, left + t, bottom - t, color);
    FillRect(right - t, top + t, right, bottom - t, color);
}

RasterCanvas::RasterCanvas(int width, int height, Rgb background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background) {}

void RasterCanvas::FillRect(int left, int top, int right, int bottom, Rgb color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    for (int y = top; y < bottom; ++y) {
        Rgb* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        // The max makes the range empty when clipping leaves right below left.
        std::fill(row + left, row + std::max(left, right), color);
    }
}

void RasterCanvas::SetFont(const std::string& family, int pointSize) {
    family_ = family;
    pointSize_ = pointSize;
}

void RasterCanvas::Text(int x, int y, std::string_view text, Rgb color) {
    // Keeps the font in force at this moment, so a later SetFont leaves earlier entries alone.
    texts_.push_back({x, y, std::string(text), color, family_, pointSize_});
}

void RasterCanvas::Clear(Rgb color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
    texts_.clear();
}

}  // namespace veldrin
