#pragma once
// The pixel rules of the plan view: the width of a day on a bar and where each cell lies.
#include <array>

namespace veldrin {

// Widths of one day on a bar, and the pixel rules that follow from it.
// A bar W pixels wide gives each day ceil(W / days) columns, so the last cells may run
// past the bar's right edge and be cut there rather than leave a gap.
int DayPitch(int barWidth, int viewDays);

// Left border column of day k's cell; the cell's right border (k+1) * pitch - 1 is the
// next cell's left border.
inline int CellLeft(int k, int pitch) { return k * pitch - 1; }

// The day (0-based) a pointer column falls on, -1 past the last day. A column on a
// shared border belongs to the left-hand day.
int DayAtColumn(int x, int pitch, int viewDays);

// The centre of day k's label on the date line, which is as wide as a row panel and so two
// pixels wider than the bars, starting one pixel left of them. The label stands over the
// middle of day k's cell on the bars: a pitch of the date line's own would drift from the
// cells by a pixel a day wherever it differs from theirs.
int DateLabelCentre(int k, int dateLineWidth, int viewDays);

struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const Rect&) const = default;
};

// How a control follows a change of the window's size.
enum class AnchorKind { StretchWidth, MoveRight, MoveDown, MoveRightStretchHeight, MoveDownStretchWidth };
Rect ApplyAnchor(Rect r, AnchorKind kind, int dx, int dy);

// The window size a View menu scale gives on a screen, centred on it.
Rect FixedWindowGeometry(int screenWidth, int screenHeight, double factor);

// Rows are laid out from the page control's height; one pixel is the least a row gets, so
// a very low window keeps every row in place, only squashed. A tall window stops growing
// them at kMaxRowHeight: a name box a hundred pixels high reads worse, not better.
inline constexpr int kMaxRowHeight = 36;
int RowHeightFor(int pageControlHeight);

struct RowLayout {
    std::array<Rect, 8> Panels;  // the name box and the row button share each panel's top and height
    Rect DateLine;
    Rect VerticalBar;
    Rect HorizontalBar;
};

// Places the rows and the controls tied to them; lefts and widths come from `current`.
RowLayout LayOutRows(const RowLayout& current, int pageControlHeight);

}  // namespace veldrin
