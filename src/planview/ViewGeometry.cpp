// The pixel rules of the plan view: the width of a day on a bar and where each cell lies.
#include "planview/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace veldrin {

int DayPitch(int barWidth, int viewDays) {
    if (viewDays <= 0) return 1;
    int pitch = (barWidth + viewDays - 1) / viewDays;
    // A bar too narrow to measure still needs cells that advance.
    return std::max(pitch, 1);
}

int DayAtColumn(int x, int pitch, int viewDays) {
    if (x < 0 || pitch <= 0) return -1;
    // The first k with k*P <= x <= (k+1)*P: a column on a multiple of P belongs to the
    // day on its left, except column 0.
    int k = x == 0 ? 0 : (x - 1) / pitch;
    return k < viewDays ? k : -1;
}

int DateLabelCentre(int k, int dateLineWidth, int viewDays) {
    const int pitch = DayPitch(dateLineWidth - 2, viewDays);
    // Halfway between the cell's borders CellLeft(k) and CellLeft(k + 1), one pixel right
    // for the bar's place inside its panel.
    return 1 + CellLeft(k, pitch) + pitch / 2;
}

Rect ApplyAnchor(Rect r, AnchorKind kind, int dx, int dy) {
    switch (kind) {
        case AnchorKind::StretchWidth: r.Width += dx; break;
        case AnchorKind::MoveRight: r.Left += dx; break;
        case AnchorKind::MoveDown: r.Top += dy; break;
        case AnchorKind::MoveRightStretchHeight:
            r.Left += dx;
            r.Height += dy;
            break;
        case AnchorKind::MoveDownStretchWidth:
            r.Top += dy;
            r.Width += dx;
            break;
    }
    return r;
}

Rect FixedWindowGeometry(int screenWidth, int screenHeight, double factor) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    int width = static_cast<int>(std::nearbyint(screenWidth * factor));
    int height = static_cast<int>(std::nearbyint(screenHeight * factor));
    return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height};
}

int RowHeightFor(int pageControlHeight) {
    return std::clamp((pageControlHeight - 151) / 8, 1, kMaxRowHeight);
}

RowLayout LayOutRows(const RowLayout& current, int pageControlHeight) {
    RowLayout out = current;
    int height = RowHeightFor(pageControlHeight);
    int top = 14;
    for (Rect& panel : out.Panels) {
        panel.Top = top;
        panel.Height = height;
        top += height + 4;
    }
    const Rect& first = out.Panels[0];
    const Rect& last = out.Panels[7];
    out.DateLine.Top = first.Top - out.DateLine.Height - 1;
    out.HorizontalBar.Left = last.Left;
    out.HorizontalBar.Width = last.Width;
    out.HorizontalBar.Top = last.Bottom() + 3;
    out.VerticalBar.Top = first.Top;
    out.VerticalBar.Height = out.HorizontalBar.Top - first.Top;
    return out;
}

}  // namespace veldrin
