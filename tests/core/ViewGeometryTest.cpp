/*
 * Pins down the pixel arithmetic behind the plan view: the width of a day, the day under a pointer
 * column, where cell borders and date labels fall, and how rows and scroll bars follow the page
 * height. The functions under test take plain numbers and rectangles and hand back results, so the
 * tests share no state. Several run a table of cases and stream the failing input into the
 * message.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "planview/ViewGeometry.h"

using namespace veldrin;

namespace veldrin {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in namespace
// veldrin with Rect. A failure then reads 10,20 100x50.
void PrintTo(const Rect& r, std::ostream* os) { *os << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height; }
}  // namespace veldrin

TEST(ViewGeometry, DayPitchOfABar329PixelsWide) {
    // The quotient is rounded to the nearest pixel: 329 / 14 = 23.5 gives 24 and 329 / 93 = 3.54
    // gives 4. The days together can therefore be wider than the bar, as 31 * 11 = 341.
    struct Case {
        int days, pitch;
    } cases[] = {{7, 47}, {14, 24}, {21, 16}, {31, 11}, {93, 4}};
    for (const Case& c : cases) EXPECT_EQ(DayPitch(329, c.days), c.pitch) << c.days;
    EXPECT_EQ(DayPitch(0, 31), 1);  // a bar not laid out yet still advances
}

TEST(ViewGeometry, PointerColumnsBelongToTheLeftDayOnASharedBorder) {
    // Past column 0 the day is (x - 1) / 11: column 11 still gives 0 and 12 gives 1. Column 342
    // would be day 31 where the days run from 0 to 30, hence -1.
    struct Case {
        int x, day;
    } cases[] = {{0, 0}, {5, 0}, {11, 0}, {12, 1}, {22, 1}, {23, 2}, {330, 29}, {341, 30}, {342, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(DayAtColumn(c.x, 11, 31), c.day) << c.x;
}

TEST(ViewGeometry, CellsShareTheirBorderColumns) {
    EXPECT_EQ(CellLeft(0, 11), -1);
    EXPECT_EQ(CellLeft(1, 11), 10);
    EXPECT_EQ(CellLeft(30, 11), 329);
}

TEST(ViewGeometry, DateLabelsStandOnTheMiddleOfTheirCells) {
    // A bar of 329 pixels (the date line 331) has cells of 11: centres 5, 16, 27, ...
    EXPECT_EQ(DateLabelCentre(0, 331, 31), 5);
    EXPECT_EQ(DateLabelCentre(1, 331, 31), 16);
    EXPECT_EQ(DateLabelCentre(30, 331, 31), 335);
    // 558 in the 93-day view: cells of 6 on the bar (556 pixels), where the date line's own
    // pitch, 6 + 1, put the last label at 647, 92 pixels (15 days) right of its cell.
    EXPECT_EQ(DateLabelCentre(92, 558, 93), 1 + CellLeft(92, 6) + 3);
    // Every width and view: the label's centre, in the bar's columns, lies between the
    // cell's two borders and no more than a pixel from halfway.
    for (int days : {7, 14, 21, 31, 93})
        for (int width = 40; width <= 2000; ++width) {
            const int pitch = DayPitch(width - 2, days);
            if (pitch < 2) continue;  // cells of one column have no middle
            for (int k = 0; k < days; ++k) {
                const int onBar = DateLabelCentre(k, width, days) - 1;
                const int left = CellLeft(k, pitch), right = CellLeft(k + 1, pitch);
                ASSERT_GT(onBar, left) << width << " " << days << " " << k;
                ASSERT_LE(onBar, right) << width << " " << days << " " << k;
                // Doubled to stay in whole numbers: borders -1 and 10 sum to 9, and a centre of 4
                // gives 8, a difference of 1.
                ASSERT_LE(std::abs(2 * onBar - (left + right)), 2) << width << " " << days << " " << k;
            }
        }
}

TEST(ViewGeometry, AnchorKinds) {
    const Rect r{10, 20, 100, 50};
    // The two numbers passed on are the growth in width and height: 20 moves Left from 10 to 30 or
    // widens 100 to 120, and 7 moves Top from 20 to 27.
    struct Case {
        AnchorKind kind;
        Rect expected;
    } cases[] = {
        {AnchorKind::StretchWidth, {10, 20, 120, 50}},
        {AnchorKind::MoveRight, {30, 20, 100, 50}},
        {AnchorKind::MoveDown, {10, 27, 100, 50}},
        {AnchorKind::MoveRightStretchHeight, {30, 20, 100, 57}},
        {AnchorKind::MoveDownStretchWidth, {10, 27, 120, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyAnchor(r, c.kind, 20, 7), c.expected) << static_cast<int>(c.kind);
}

TEST(ViewGeometry, FixedWindowScaleIsCentredAndRoundsHalfToEven) {
    // The scaled size is rounded first, then half of the space left over is cut to a whole pixel:
    // 1024 * 0.1 gives 102 and (1024 - 102) / 2 = 461, while a height of 77 leaves 691 and gives
    // 345.
    struct Case {
        int w, h;
        double f;
        Rect expected;
    } cases[] = {
        {1024, 768, 0.5, {256, 192, 512, 384}},
        {1024, 768, 1.0, {0, 0, 1024, 768}},
        {1024, 768, 0.1, {461, 345, 102, 77}},
        {1025, 770, 0.5, {256, 192, 512, 385}},   // 512.5 -> 512, 385 exactly
        {1366, 768, 0.75, {171, 96, 1024, 576}},  // 1024.5 -> 1024
        {1367, 768, 0.5, {341, 192, 684, 384}},   // 683.5 -> 684
    };
    for (const Case& c : cases) EXPECT_EQ(FixedWindowGeometry(c.w, c.h, c.f), c.expected) << c.w << "x" << c.h << " " << c.f;
}

TEST(ViewGeometry, RowsFollowThePageHeight) {
    RowLayout current;
    for (Rect& p : current.Panels) p = {170, 0, 331, 19};
    current.DateLine = {170, 2, 331, 11};
    current.VerticalBar = {504, 14, 13, 171};
    current.HorizontalBar = {170, 188, 347, 15};

    RowLayout laid = LayOutRows(current, 303);  // (303 - 151) / 8 = 19
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(laid.Panels[r], (Rect{170, 14 + 23 * r, 331, 19})) << r;
    }
    EXPECT_EQ(laid.DateLine, (Rect{170, 2, 331, 11}));
    EXPECT_EQ(laid.HorizontalBar, (Rect{170, 14 + 23 * 7 + 19 + 3, 331, 15}));
    EXPECT_EQ(laid.VerticalBar, (Rect{504, 14, 13, laid.HorizontalBar.Top - 14}));

    EXPECT_EQ(LayOutRows(current, 400).Panels[1].Height, 31);
}

TEST(ViewGeometry, ALowPageKeepsEveryRowOnePixelHighAndInOrder) {
    RowLayout current;
    current.DateLine = {170, 2, 331, 11};
    // At 158 the division (158 - 151) / 8 gives 0, and the lowest pages go negative. The height is
    // held at 1, so the rows step by 1 + 4 pixels.
    for (int height : {158, 151, 100, 0, -40}) {
        SCOPED_TRACE(height);
        EXPECT_EQ(RowHeightFor(height), 1);
        RowLayout laid = LayOutRows(current, height);
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(laid.Panels[r].Height, 1);
            EXPECT_EQ(laid.Panels[r].Top, 14 + 5 * r);
        }
        EXPECT_EQ(laid.DateLine.Top, 2);
        EXPECT_GT(laid.VerticalBar.Height, 0);
    }
    EXPECT_EQ(RowHeightFor(159), 1);
    EXPECT_EQ(RowHeightFor(167), 2);
}

TEST(ViewGeometry, ATallPageStopsGrowingTheRowsAndKeepsTheBarUnderThem) {
    RowLayout current;
    current.DateLine = {170, 2, 331, 11};
    current.HorizontalBar = {170, 0, 331, 15};
    EXPECT_EQ(RowHeightFor(151 + 8 * kMaxRowHeight), kMaxRowHeight);
    // Seven pixels over do not fill another step of eight. A page of 1000 would give 849 / 8 =
    // 106, so the case needs kMaxRowHeight to be at most that.
    for (int height : {151 + 8 * kMaxRowHeight + 7, 1000, 2160}) {
        EXPECT_EQ(RowHeightFor(height), kMaxRowHeight) << height;
        RowLayout laid = LayOutRows(current, height);
        EXPECT_EQ(laid.Panels[7].Top, 14 + 7 * (kMaxRowHeight + 4)) << height;
        EXPECT_EQ(laid.HorizontalBar.Top, laid.Panels[7].Bottom() + 3) << height;
    }
}
