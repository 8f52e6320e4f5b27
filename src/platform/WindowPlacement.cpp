// Where a window goes on its screen and what size it first takes.
#include "platform/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace veldrin {

ScreenSize FirstWindowSize(ScreenSize designed, ScreenSize need, const std::optional<ScreenSize>& freeArea) {
    ScreenSize first{std::max(designed.Width, need.Width), std::max(designed.Height, need.Height)};
    if (freeArea) {
        first.Width = std::min(first.Width, freeArea->Width);
        first.Height = std::min(first.Height, freeArea->Height);
    }
    return first;
}

ScreenPoint CentredIn(ScreenSize window, const ScreenArea& area) {
    // The area's middle pixel, the upper-left one of two; summed in 64 bits, which cannot
    // overflow at the far edge of a large virtual desktop.
    auto middle = [](int start, int length) {
        return static_cast<int>((2 * static_cast<std::int64_t>(start) + length - 1) / 2);
    };
    return {middle(area.Left, area.Width) - window.Width / 2, middle(area.Top, area.Height) - window.Height / 2};
}

ScreenPoint KeptInside(ScreenPoint at, ScreenSize window, const ScreenArea& area) {
    auto kept = [](int at, int length, int start, int room) {
        return std::clamp(at, start, std::max(start, start + room - length));
    };
    return {kept(at.X, window.Width, area.Left, area.Width), kept(at.Y, window.Height, area.Top, area.Height)};
}

}  // namespace veldrin
