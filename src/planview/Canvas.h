#pragma once
// The surface the bar drawing paints on, and an in-memory raster of it for tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kSundayRed{255, 0, 0};

// A category colour (0x00BBGGRR) as red, green and blue.
inline constexpr Rgb RgbOfColor(std::int32_t color) {
    return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
            static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

// What the bar and date line drawing needs of a surface. Rectangles are given by their
// left and top column and their exclusive right and bottom, so neighbouring shapes can
// share an edge; anything outside the surface is cut off.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void FillRect(int left, int top, int right, int bottom, Rgb color) = 0;
    virtual void SetFont(const std::string& family, int pointSize) = 0;
    virtual int TextWidth(std::string_view text) = 0;
    // Text with its top left corner at (x, y), on a transparent background.
    virtual void Text(int x, int y, std::string_view text, Rgb color) = 0;

    // A frame `thickness` pixels wide inside the rectangle, without fill.
    void FrameRect(int left, int top, int right, int bottom, Rgb color, int thickness = 1);
};

// An in-memory surface: pixels for the shapes and a list of the texts written on it.
class RasterCanvas : public Canvas {
public:
    struct TextRun {
        int X, Y;
        std::string Text;
        Rgb Color;
        std::string Family;
        int PointSize;
    };

    RasterCanvas(int width, int height, Rgb background = kWhite);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void FillRect(int left, int top, int right, int bottom, Rgb color) override;
    void SetFont(const std::string& family, int pointSize) override;
    // A fixed measure, four columns a character, so placement can be checked by hand.
    int TextWidth(std::string_view text) override { return 4 * static_cast<int>(text.size()); }
    void Text(int x, int y, std::string_view text, Rgb color) override;

    Rgb At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    const std::vector<TextRun>& Texts() const { return texts_; }
    void Clear(Rgb color);

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
    std::vector<TextRun> texts_;
    std::string family_;
    int pointSize_ = 0;
};

}  // namespace veldrin
