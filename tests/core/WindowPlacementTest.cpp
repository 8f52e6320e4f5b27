// Where a window goes on its screen and what size it first takes.
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace veldrin;

namespace {

// Width and height are settled apart: the larger of design and need, then no more than the free
// space. So 900x700 on an 800x600 screen gives 800x600, and a need of 700x300 gives 700x369.
TEST(WindowPlacementTest, FirstSizeGrowsToTheContentsAndStaysOnTheScreen) {
    struct Case {
        const char* Name;
        ScreenSize Need;
        bool HasScreen;
        ScreenSize Free;
        ScreenSize Expected;
    };
    const ScreenSize designed{536, 369};
    const Case cases[] = {
        {"everything fits the designed size", {400, 300}, true, {1920, 1050}, {536, 369}},
        {"wider panels widen only the width", {700, 300}, true, {1920, 1050}, {700, 369}},
        {"larger contents grow both", {640, 480}, true, {1920, 1050}, {640, 480}},
        {"a small screen bounds both", {900, 700}, true, {800, 600}, {800, 600}},
        {"a screen smaller than the design bounds the design too", {100, 100}, true, {500, 340}, {500, 340}},
        {"no screen: nothing to bound by", {900, 700}, false, {}, {900, 700}},
    };
    // A missing screen is passed as nullopt, because a default ScreenSize would be a bound of its
    // own.
    for (const Case& c : cases)
        EXPECT_EQ(FirstWindowSize(designed, c.Need, c.HasScreen ? std::optional(c.Free) : std::nullopt), c.Expected)
            << c.Name;
}

// The middle is half the sum of the first and last pixel, cut toward zero, and half the window is
// taken off it. On the screen from -1280 to -1 that is -1281 / 2 = -640, less 200 gives -840.
// Working it out as -1280 + 1279 / 2 would land on -841.
TEST(WindowPlacementTest, CentringRoundsAsTheToolkitDoes) {
    struct Case {
        const char* Name;
        ScreenSize Window;
        ScreenArea Area;
        ScreenPoint Expected;
    };
    const Case cases[] = {
        // The middle pixel of 0..799 is 399; a 300 wide window starts 150 before it.
        {"even area, even window", {300, 200}, {0, 0, 800, 600}, {249, 199}},
        {"even area, odd window", {301, 201}, {0, 0, 800, 600}, {249, 199}},
        {"odd area", {300, 200}, {0, 0, 801, 601}, {250, 200}},
        {"a panel above and left of the free area", {536, 369}, {64, 32, 1856, 1048}, {723, 371}},
        {"a second screen left of the first", {400, 300}, {-1280, 0, 1280, 1024}, {-840, 361}},
        {"a window larger than the area reaches past its corner", {1000, 800}, {0, 0, 800, 600}, {-101, -101}},
    };
    for (const Case& c : cases) EXPECT_EQ(CentredIn(c.Window, c.Area), c.Expected) << c.Name;
}

// The axes are treated apart, so (501, 400) becomes (500, 400). Where the window is larger than
// the area, the left and top edges win: 1000 pixels in an area of 800 would have to start at -200
// to fit the right edge, and the window is held at 0.
TEST(WindowPlacement, KeptInsideMovesOnlyAsFarAsTheAreaNeeds) {
    struct Case {
        const char* Name;
        ScreenPoint At;
        ScreenSize Window;
        ScreenArea Area;
        ScreenPoint Expected;
    };
    const Case cases[] = {
        {"whole inside stays", {100, 50}, {300, 200}, {0, 0, 800, 600}, {100, 50}},
        {"touching the right and bottom edges stays", {500, 400}, {300, 200}, {0, 0, 800, 600}, {500, 400}},
        {"one pixel past the right edge comes back one", {501, 400}, {300, 200}, {0, 0, 800, 600}, {500, 400}},
        {"above and left of a panelled area", {10, 5}, {300, 200}, {64, 32, 1856, 1048}, {64, 32}},
        {"on a screen left of the first", {-1500, 900}, {400, 300}, {-1280, 0, 1280, 1024}, {-1280, 724}},
        {"larger than the area keeps its corner at the area's", {300, 300}, {1000, 800}, {0, 0, 800, 600}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeptInside(c.At, c.Window, c.Area), c.Expected) << c.Name;
}

}  // namespace
