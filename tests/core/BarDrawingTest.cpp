#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "plan/DayNumber.h"
#include "planview/BarDrawing.h"
#include "planview/ViewGeometry.h"

using namespace veldrin;

namespace veldrin {
void PrintTo(const Rgb& c, std::ostream* os) { *os << "rgb(" << +c.R << "," << +c.G << "," << +c.B << ")"; }
}  // namespace veldrin

namespace {

constexpr Rgb kWindow{250, 250, 240};
constexpr Rgb kFace{212, 208, 200};
constexpr int kW = 329, kH = 17;  // a bar inside a 331 by 19 panel
constexpr int kP = 11;            // its pitch at 31 days

// 1 March 2026 is a Sunday.
const double kMarch1 = *EncodeDate(2026, 3, 1);

class BarDrawingTest : public ::testing::Test {
protected:
    std::unique_ptr<Plan> plan = std::make_unique<Plan>();
    CategoryTable catagories;
    ViewState view;
    double today = kMarch1 + 200;  // not shown unless a test says so
    RasterCanvas canvas{kW, kH, Rgb{1, 2, 3}};

    void SetUp() override {
        view.FirstDate = kMarch1;
        view.ViewDays = 31;
        plan->NrProjects = 1;
        plan->Projects[0].NrProcesses = 3;
    }
    Process& ProcessOf(int q) { return plan->Projects[0].Processes[q]; }
    void Add(int q, int catagory, double start, double end) {
        Process& p = ProcessOf(q);
        p.Events[p.NrEvents++] = {"e", static_cast<std::int8_t>(catagory), start, end};
    }
    void Draw(int item) {
        BarScene scene{*plan, catagories, view, today, kWindow};
        if (view.SingleProjectView)
            DrawOneBar(canvas, scene, -1, item);
        else
            DrawOneBar(canvas, scene, item, -1);
    }
    // The middle of day k's cell. At 31 days day 30 lies wholly past the bar's right edge
    // (31 x 11 > 329), so only days 0 to 29 can be looked at.
    static constexpr int kSeenDays = 30;
    Rgb Inside(int k, int y = kH / 2) const {
        EXPECT_LT(k, kSeenDays);
        return canvas.At(CellLeft(k, kP) + kP / 2 + 1, y);
    }
    Rgb Colour(int catagory) const { return RgbOfColor(catagories[catagory].Color); }
};

}  // namespace

TEST_F(BarDrawingTest, ThreeDayEventAndOneDayEventInTheSingleProjectView) {
    view.SingleProjectView = true;
    Add(1, 0, kMarch1 + 2, kMarch1 + 4);  // the 3rd to the 5th
    Add(1, 1, kMarch1 + 9, kMarch1 + 9);
    Draw(1);
    for (int k = 0; k < kSeenDays; ++k) {
        Rgb expected = (k >= 2 && k <= 4) ? Colour(0) : k == 9 ? Colour(1) : kWindow;
        EXPECT_EQ(Inside(k), expected) << "day " << k;
    }
    // Borders: shared columns, top and bottom rows.
    for (int k = 1; k < kSeenDays; ++k) EXPECT_EQ(canvas.At(CellLeft(k, kP), 5), kBlack) << k;
    EXPECT_EQ(canvas.At(25, 0), kBlack);
    EXPECT_EQ(canvas.At(25, kH - 1), kBlack);
    EXPECT_EQ(canvas.At(22, 1), Colour(0));  // the inside starts right after the border
    EXPECT_EQ(canvas.At(21, 1), kBlack);
    EXPECT_EQ(canvas.At(0, 5), kWindow);     // day 0's left border lies off the bar
    EXPECT_EQ(canvas.At(kW - 1, 5), kWindow);  // the last cell runs past the edge
}

TEST_F(BarDrawingTest, TheEventStoredFirstWinsADayTwoEventsCover) {
    view.SingleProjectView = true;
    Add(0, 2, kMarch1 + 5, kMarch1 + 8);
    Add(0, 3, kMarch1 + 3, kMarch1 + 6);
    Draw(0);
    EXPECT_EQ(Inside(3), Colour(3));
    EXPECT_EQ(Inside(4), Colour(3));
    EXPECT_EQ(Inside(5), Colour(2));
    EXPECT_EQ(Inside(6), Colour(2));
    EXPECT_EQ(Inside(8), Colour(2));
    EXPECT_EQ(Inside(9), kWindow);
}

TEST_F(BarDrawingTest, OnlyTheShownDaysOfAnEventAreColoured) {
    view.SingleProjectView = true;
    Add(0, 0, kMarch1 - 10, kMarch1 + 1);   // starts before the view
    Add(0, 1, kMarch1 + 28, kMarch1 + 60);  // ends after it
    Add(0, 2, kMarch1 - 30, kMarch1 - 2);   // wholly before
    Add(0, 3, kMarch1 + 40, kMarch1 + 50);  // wholly after
    Draw(0);
    for (int k = 0; k < kSeenDays; ++k) {
        Rgb expected = k <= 1 ? Colour(0) : k >= 28 ? Colour(1) : kWindow;
        EXPECT_EQ(Inside(k), expected) << k;
    }
}

TEST_F(BarDrawingTest, BandsInTheAllProjectsViewFollowTheProcessOrder) {
    Add(0, 0, kMarch1 + 4, kMarch1 + 4);
    Add(2, 1, kMarch1 + 4, kMarch1 + 5);
    Draw(0);
    // Two bands in 17 rows: ceil(16 / 2) = 8 rows each, the last one a separator.
    const int x = CellLeft(4, kP) + 5;
    for (int y = 1; y <= 7; ++y) EXPECT_EQ(canvas.At(x, y), Colour(0)) << y;
    EXPECT_EQ(canvas.At(x, 8), kBlack);
    for (int y = 9; y <= 15; ++y) EXPECT_EQ(canvas.At(x, y), Colour(1)) << y;
    EXPECT_EQ(canvas.At(x, 16), kBlack);
    // A day with one process's event is one band over the whole cell.
    for (int y = 1; y <= 15; ++y) EXPECT_EQ(Inside(5, y), Colour(1)) << y;
    // A day without events is a plain cell.
    EXPECT_EQ(Inside(3), kWindow);
    // The frame around the bar: column 0, the top and the bottom row.
    for (int y = 0; y < kH; ++y) EXPECT_EQ(canvas.At(0, y), kBlack) << y;
    EXPECT_EQ(canvas.At(kW - 1, 5), kWindow);
}

TEST_F(BarDrawingTest, BandsThatDoNotFitAreCutAtTheBottom) {
    Add(0, 0, kMarch1 + 1, kMarch1 + 1);
    Add(1, 1, kMarch1 + 1, kMarch1 + 1);
    Add(2, 2, kMarch1 + 1, kMarch1 + 1);
    Draw(0);
    // ceil(16 / 3) = 6: bands on rows 1-5, 7-11, 13-17; separators on 6 and 12.
    const int x = CellLeft(1, kP) + 5;
    struct Row {
        int y;
        Rgb colour;
    } rows[] = {{1, Colour(0)}, {5, Colour(0)}, {6, kBlack}, {7, Colour(1)}, {11, Colour(1)},
                {12, kBlack},   {13, Colour(2)}, {15, Colour(2)}, {16, kBlack}};
    for (const Row& r : rows) EXPECT_EQ(canvas.At(x, r.y), r.colour) << r.y;
}

TEST_F(BarDrawingTest, TodaysCellHasADoubleFrameInBothViews) {
    today = kMarch1 + 6.4;
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        view.SingleProjectView = single;
        ProcessOf(0).NrEvents = 0;
        Add(0, 0, kMarch1 + 6, kMarch1 + 6);
        canvas.Clear({1, 2, 3});
        Draw(0);
        const int left = CellLeft(6, kP), right = left + kP;
        for (int column : {left, left + 1, right - 1, right}) EXPECT_EQ(canvas.At(column, 8), kBlack) << column;
        EXPECT_EQ(canvas.At(left + 2, 8), Colour(0));
        EXPECT_EQ(canvas.At(left + 5, 2), kBlack);   // its top, two rows below the border
        EXPECT_EQ(canvas.At(left + 5, 3), Colour(0));
        EXPECT_EQ(canvas.At(left + 5, kH - 3), kBlack);
        // The neighbours keep a single border.
        EXPECT_EQ(canvas.At(CellLeft(5, kP) + 1, 8), kWindow);
        EXPECT_EQ(canvas.At(right + 1, 8), kWindow);
    }
}

TEST_F(BarDrawingTest, NoCellIsFramedWhenTodayIsNotShown) {
    for (double shownToday : {kMarch1 - 1, kMarch1 + 31}) {
        today = shownToday;
        for (bool single : {false, true}) {
            view.SingleProjectView = single;
            Draw(0);
            for (int k = 0; k < kSeenDays; ++k) {
                EXPECT_EQ(canvas.At(CellLeft(k, kP) + 2, 8), kWindow) << k;
                if (k > 0) EXPECT_EQ(canvas.At(CellLeft(k, kP) + 1, 8), kWindow) << k;
            }
        }
    }
}

TEST_F(BarDrawingTest, EmptyRowsAreABareGridWithTodaysFrame) {
    today = kMarch1 + 3;
    Add(0, 0, kMarch1, kMarch1 + 30);
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        view.SingleProjectView = single;
        canvas.Clear({1, 2, 3});
        Draw(-1);
        for (int k = 0; k < kSeenDays; ++k) EXPECT_EQ(Inside(k), kWindow) << k;
        EXPECT_EQ(canvas.At(CellLeft(10, kP), 8), kBlack);
        EXPECT_EQ(canvas.At(CellLeft(3, kP) + 1, 8), kBlack);
    }
}

TEST_F(BarDrawingTest, CategoriesWithoutAnEntryUseTheFallbackColour) {
    view.SingleProjectView = true;
    Add(0, -3, kMarch1, kMarch1);
    Add(0, 50, kMarch1 + 1, kMarch1 + 1);
    Add(0, 120, kMarch1 + 2, kMarch1 + 2);
    Draw(0);
    EXPECT_EQ(Inside(0), RgbOfColor(kUnknownCategoryColor));
    EXPECT_EQ(Inside(1), Colour(50));
    EXPECT_EQ(Inside(2), RgbOfColor(kUnknownCategoryColor));
}

TEST_F(BarDrawingTest, BoxFramesTheShownPartOfARange) {
    // From two days before the view to its fourth day: days 0 to 3.
    DrawBox(canvas, view, kMarch1 - 2, kMarch1 + 3);
    const int left = 0, right = 4 * kP;
    for (int column : {left, left + 1, right - 1, right}) EXPECT_EQ(canvas.At(column, 8), kWhite) << column;
    for (int row : {1, 2, kH - 2, kH - 1}) EXPECT_EQ(canvas.At(20, row), kWhite) << row;
    EXPECT_EQ(canvas.At(20, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(canvas.At(20, 3), (Rgb{1, 2, 3}));
    EXPECT_EQ(canvas.At(right + 1, 8), (Rgb{1, 2, 3}));
}

TEST_F(BarDrawingTest, BoxOfOneDayAndOfARangeBeyondTheView) {
    struct Case {
        double start, end;
        int first, span;
    } cases[] = {{kMarch1 + 5, kMarch1 + 5, 5, 1}, {kMarch1 + 5, kMarch1 + 6, 5, 2}, {kMarch1 + 21, kMarch1 + 26, 21, 6}};
    for (const Case& c : cases) {
        canvas.Clear({1, 2, 3});
        DrawBox(canvas, view, c.start, c.end);
        EXPECT_EQ(canvas.At(c.first * kP, 8), kWhite) << c.start;
        EXPECT_EQ(canvas.At((c.first + c.span) * kP, 8), kWhite) << c.start;
        EXPECT_EQ(canvas.At(c.first * kP + 3, 8), (Rgb{1, 2, 3})) << c.start;
    }
    // A range past the last shown day runs to the end of the view, beyond the bar's edge.
    canvas.Clear({1, 2, 3});
    DrawBox(canvas, view, kMarch1 + 27, kMarch1 + 90);
    EXPECT_EQ(canvas.At(27 * kP, 8), kWhite);
    EXPECT_EQ(canvas.At(kW - 1, 1), kWhite);
    EXPECT_EQ(canvas.At(kW - 1, 8), (Rgb{1, 2, 3}));
    canvas.Clear({1, 2, 3});
    DrawBox(canvas, view, kMarch1 + 31, kMarch1 + 32);  // starts after the last shown day
    for (int x = 0; x < kW; ++x) ASSERT_EQ(canvas.At(x, 1), (Rgb{1, 2, 3})) << x;
}

TEST(DateLine, EveryDayIsLabelledWithSundaysInRed) {
    ViewState view;
    view.FirstDate = kMarch1 - 2;  // Friday 27 February
    view.ViewDays = 31;
    RasterCanvas canvas(331, 11);
    DrawTimeLine(canvas, view, kFace);
    EXPECT_EQ(canvas.At(0, 0), kFace);
    EXPECT_EQ(canvas.At(330, 10), kFace);
    const auto& texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 31u);
    EXPECT_EQ(texts[0].Text, "27");
    EXPECT_EQ(texts[2].Text, "1");
    EXPECT_EQ(texts[11].Text, "10");
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].Color, (k == 2 || k == 9 || k == 16 || k == 23 || k == 30) ? kSundayRed : kBlack) << k;
        EXPECT_EQ(texts[k].Family, "Arial");
        EXPECT_EQ(texts[k].PointSize, 6);
        EXPECT_EQ(texts[k].Y, 0);
    }
    // Centres 5 + 11k; the fake measure is four columns a character.
    EXPECT_EQ(texts[0].X, 5 - 4);
    EXPECT_EQ(texts[2].X, 27 - 2);
    EXPECT_EQ(texts[11].X, 5 + 121 - 4);
}

TEST(DateLine, TheNinetyThreeDayViewLabelsEveryThirdDayFromTheThird) {
    ViewState view;
    view.FirstDate = kMarch1;
    view.ViewDays = 93;
    RasterCanvas canvas(331, 11);
    DrawTimeLine(canvas, view, kFace);
    const auto& texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 31u);
    EXPECT_EQ(texts[0].Text, "3");
    EXPECT_EQ(texts[1].Text, "6");
    EXPECT_EQ(texts[10].Text, "2");  // k = 32: 2 April
    // Over the bar's cells of 4 (ceil(329 / 93)): the centre of day k is 1 + (4k - 1) + 2.
    EXPECT_EQ(texts[0].X, 1 + 7 + 2 - 2);
    // Day 14, 15 March, is a Sunday.
    EXPECT_EQ(texts[4].Text, "15");
    EXPECT_EQ(texts[4].Color, kSundayRed);
}

TEST(RowNames, NamesOfItemsAndEmptyRows) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 2;
    plan->Projects[0].Name = "Alpha";
    plan->Projects[1].Name = "Beta";
    plan->Projects[1].NrProcesses = 1;
    plan->Projects[1].Processes[0].Name = "Design";
    ViewState view;
    EXPECT_EQ(RowName(view, *plan, 0), "Alpha");
    EXPECT_EQ(RowName(view, *plan, 1), "Beta");
    EXPECT_EQ(RowName(view, *plan, 2), "");
    view.SingleProjectView = true;
    view.CurrentProject = 1;
    EXPECT_EQ(RowName(view, *plan, 0), "Design");
    EXPECT_EQ(RowName(view, *plan, 1), "");
}
