#pragma once
// Where a window goes on its screen and what size it first takes; the forms only read and
// write the widget's geometry.
#include <optional>

namespace veldrin {

struct ScreenSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const ScreenSize&) const = default;
};

struct ScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// A screen's free area (without the desktop's panels) in desktop coordinates.
struct ScreenArea {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The main window's first size: the designed one, as much larger as its contents need at
// this font and these date forms, and never larger than the screen's free area (a window
// past the screen's edge hides its status bar there). freeArea is empty without a screen.
ScreenSize FirstWindowSize(ScreenSize designed, ScreenSize need, const std::optional<ScreenSize>& freeArea);

// The top-left corner that puts a window of this size in the middle of the area, rounded
// as the toolkit's rectangle centre rounds, so that windows keep the places they had.
ScreenPoint CentredIn(ScreenSize window, const ScreenArea& area);

// The nearest top-left corner to at that has a window of this outer size whole inside the
// area; a window larger than the area keeps its top-left corner at the area's, so its
// title bar stays reachable.
ScreenPoint KeptInside(ScreenPoint at, ScreenSize window, const ScreenArea& area);

}  // namespace veldrin
