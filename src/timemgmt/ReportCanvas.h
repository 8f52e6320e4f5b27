#pragma once
// What a printed report needs of a page: its size, measured fonts, text at a place, a new page.
#include <string_view>

namespace veldrin {

// What the report needs of a printer page: its size, fonts measured in its own pixels,
// text drawn at a place, and a new page. The printer is one such canvas, a fixed-metrics
// fake in the tests another.
class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Arial, black on white; points is the height of the whole character cell.
    virtual void SetFont(int points, bool bold) = 0;
    // The character cell height of the current font (the printer's own until SetFont).
    virtual int LineHeight() const = 0;
    virtual int TextWidth(std::string_view text) const = 0;
    virtual void DrawText(int x, int y, std::string_view text) = 0;
    virtual void NewPage() = 0;
};

}  // namespace veldrin
