/*
 * Checks that the usage report is laid out, cut to width and broken into pages as intended, by
 * printing onto a canvas that records each text instead of drawing it. Every recorded text carries
 * the page and font in force at that moment, so a test prints first and then reads order,
 * positions and fonts back from the recording. Expected pixels follow from the canvas's fixed
 * metrics and can be worked out by hand. A second canvas with uneven character widths tries the
 * cutting of cells on pseudo-random texts and counts the measurements taken.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "timemgmt/UsageReport.h"

using namespace veldrin;

namespace {

// Fixed metrics: every character is 10 pixels wide, a cell is 10 pixels per point high,
// and the printer's own font is 50 pixels high.
class FakeCanvas : public ReportCanvas {
public:
    // Page, Points and Bold are copied at the moment of drawing, because a later SetFont or
    // NewPage changes them on the canvas.
    struct Drawn {
        int Page;
        int X;
        int Y;
        std::string Text;
        int Points;
        bool Bold;
    };
    int Width = 4400;  // usable 4000
    int Height = 3000;
    std::vector<Drawn> Texts;
    int Page = 1;
    int Points = 0;  // 0 = the printer's own font
    bool Bold = false;

    int PageWidth() const override { return Width; }
    int PageHeight() const override { return Height; }
    void SetFont(int points, bool bold) override {
        Points = points;
        Bold = bold;
    }
    int LineHeight() const override { return Points == 0 ? 50 : Points * 10; }
    // Bytes of the form 10xxxxxx continue a UTF-8 character and add no width, so a two-byte letter
    // is 10 pixels wide, not 20.
    int TextWidth(std::string_view text) const override {
        int chars = 0;
        for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return chars * 10;
    }
    void DrawText(int x, int y, std::string_view text) override {
        Texts.push_back({Page, x, y, std::string(text), Points, Bold});
    }
    void NewPage() override { ++Page; }

    // Matches the exact x on all pages, in drawing order. At x = 200 this yields the title as
    // well, which starts at the same left edge as the first column.
    std::vector<std::string> Column(int x) const {
        std::vector<std::string> out;
        for (const Drawn& d : Texts)
            if (d.X == x) out.push_back(d.Text);
        return out;
    }
};

// The selection may be shorter than the project list; rows past its end count as not selected.
ReportRows RowsOf(const std::vector<std::string>& projects, std::vector<bool> selected = {}) {
    ReportRows rows;
    rows.Count = projects.size();
    // Captured by value, so the returned rows do not depend on how long the caller's list lives.
    rows.Cell = [projects](size_t r, int c) { return c == 0 ? projects[r] : "c" + std::to_string(c); };
    std::vector<RowSpan> spans;
    for (size_t r = 0; r < selected.size(); ++r)
        if (selected[r]) spans.push_back({r, r + 1});
    // Each selected row is a half-open span of one row, so rows 3 and 4 give {3, 4} and {4, 5},
    // which touch and merge to {3, 5}.
    rows.Selected = MergeRowSpans(spans);
    return rows;
}

}  // namespace

TEST(UsageReportTest, ColumnsSitAtTheirRoundedDownShares) {
    // Usable 4001: 20% is 800.2, rounded down; each column starts where the last ended.
    const int widths[] = {800, 400, 320, 600, 320, 280, 480, 600, 200};
    // Starts at the left margin of 200 and adds up the expected widths, so a gap or overlap
    // between columns shows as a wrong x. The widths sum to 4000, which leaves one of the 4001
    // usable pixels over.
    int x = 200;
    for (int c = 0; c < kReportColumnCount; ++c) {
        EXPECT_EQ(ReportColumnWidth(4401, c), widths[c]) << c;
        EXPECT_EQ(ReportColumnX(4401, c), x) << c;
        x += widths[c];
    }
    EXPECT_EQ(ReportColumnWidth(4400, 5), 280);  // 7% of 4000 in whole numbers, no 279.99...
}

TEST(UsageReportTest, CellsAreCutWithDotsAndKeepTheGap) {
    FakeCanvas canvas;
    struct Case {
        std::string text;
        int width;
        std::string printed;
    } cases[] = {
        {"abcdefgh", 90, "abcdefgh"},       // 80 fits in 90 - 10
        {"abcdefghi", 90, "abcde..."},      // 90 does not: 90 - 30 - 10 leaves 5 characters
        {"\xc3\xa6\xc3\xb8\xc3\xa5\xc3\xa6\xc3\xb8\xc3\xa5xxxx", 90, "\xc3\xa6\xc3\xb8\xc3\xa5\xc3\xa6\xc3\xb8..."},
        {"abcd", 45, "..."},                // room for the dots only
        {"abc", 35, ""},                    // not even the dots fit: nothing
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        std::string printed = FitCellText(canvas, c.text, c.width);
        EXPECT_EQ(printed, c.printed) << c.text << " in " << c.width;
        // An empty result is left out because the limit can be negative: a width of 5 less the gap
        // of 10 is -5, which even an empty text of width 0 exceeds.
        if (!printed.empty()) EXPECT_LE(canvas.TextWidth(printed), c.width - kReportCellGap);
    }
}

// Characters of every width, as a proportional font has them; counts its measurements.
class ProportionalCanvas : public FakeCanvas {
public:
    // Mutable because TextWidth is const in the interface and still has to count its calls.
    mutable int Measured = 0;
    // A character's lead byte alone decides its width, from 3 to 13 pixels, so the number of
    // characters no longer tells whether a text fits.
    int TextWidth(std::string_view text) const override {
        ++Measured;
        int width = 0;
        for (char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 3 + static_cast<unsigned char>(c) % 11;
        return width;
    }
};

TEST(UsageReportTest, LongCellsAreCutAtTheLongestStartThatFits) {
    // A fixed seed and plain remainders give the same 200 texts on every run, so a failure can be
    // repeated.
    std::mt19937 random(5);
    // Characters of one, two and three bytes are mixed, so a cut at an arbitrary byte would
    // sometimes split one.
    const char* pieces[] = {"a", "W", "i", " ", "\xc3\xa6", "\xe2\x82\xac", "m"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int k = 0; k < length; ++k) text += pieces[random() % 7];
        const int width = static_cast<int>(random() % 300);
        ProportionalCanvas canvas;
        const std::string printed = FitCellText(canvas, text, width);
        if (canvas.TextWidth(text) <= width - kReportCellGap) {
            EXPECT_EQ(printed, text);
            continue;
        }
        // A dot is 3 + 46 % 11 = 5 pixels here, so the three take 15. A width of 24 leaves 24 - 15
        // - 10 = -1 and nothing is printed; 25 leaves 0, which is still enough for the dots alone.
        const int room = width - canvas.TextWidth("...") - kReportCellGap;
        if (room < 0) {
            EXPECT_EQ(printed, "");
            continue;
        }
        // The start kept fits, and one character more would not.
        ASSERT_GE(printed.size(), 3u);
        // The size check above must stop the test first, as size() - 3 would wrap around for a
        // shorter result.
        const std::string kept = printed.substr(0, printed.size() - 3);
        EXPECT_EQ(printed.substr(kept.size()), "...");
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0) << text;
        EXPECT_LE(canvas.TextWidth(kept), room);
        // Steps to the end of the next whole character: one byte for its lead, then any
        // continuation bytes. There is always a next character, because a text that fits whole has
        // already left the loop.
        size_t next = kept.size() + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        EXPECT_GT(canvas.TextWidth(text.substr(0, next)), room) << text << " in " << width;
    }
    // A pasted page in one cell is measured a few dozen times, not once per character.
    ProportionalCanvas canvas;
    // An 'a' is 3 + 97 % 11 = 12 pixels wide. The room is 200 - 15 - 10 = 175, which takes 14 of
    // them (168), while a fifteenth would need 180.
    EXPECT_EQ(FitCellText(canvas, std::string(100000, 'a'), 200), std::string(14, 'a') + "...");
    // Halving 100000 characters takes about 17 steps, since 2^17 is 131072, so 25 leaves a few for
    // the whole text and the dots.
    EXPECT_LE(canvas.Measured, 25);
}

TEST(UsageReportTest, SelectionSpansMergeInRowOrder) {
    struct Case {
        std::vector<RowSpan> given;
        std::vector<RowSpan> merged;
    } cases[] = {
        {{}, {}},
        {{{5, 7}, {0, 2}}, {{0, 2}, {5, 7}}},           // clicked bottom first
        {{{0, 3}, {2, 6}, {6, 8}}, {{0, 8}}},           // overlapping and touching
        {{{4, 4}, {9, 3}, {1, 2}}, {{1, 2}}},           // empty spans are dropped
        {{{0, 10}, {3, 4}, {12, 13}}, {{0, 10}, {12, 13}}},  // one inside another
    };
    // The merged spans must come out sorted, apart from each other and not empty, whatever order
    // they are given in.
    for (const Case& c : cases) EXPECT_EQ(MergeRowSpans(c.given), c.merged);
}

TEST(UsageReportTest, TitleHeaderAndRowsInListOrder) {
    FakeCanvas canvas;
    ReportOptions options;
    options.FontSize = 12;
    int pages = PrintUsageReport(canvas, RowsOf({"Web", "Audit"}), options);
    EXPECT_EQ(pages, 1);
    ASSERT_FALSE(canvas.Texts.empty());
    // Top = 5 x the printer's own 50-pixel line; the title is bold at 12 + 4 points.
    const FakeCanvas::Drawn& title = canvas.Texts[0];
    EXPECT_EQ(title.Text, kReportTitle);
    EXPECT_EQ(title.X, 200);
    EXPECT_EQ(title.Y, 250);
    EXPECT_EQ(title.Points, 16);
    EXPECT_TRUE(title.Bold);
    // The header two title lines lower, bold at 12; the rows regular, one line apart.
    ASSERT_EQ(canvas.Texts.size(), 1u + 9u * 3u);
    // Texts are recorded line by line: the title is 0, the header cells 1 to 9, the first row 10
    // to 18 and the second 19 to 27.
    for (int c = 0; c < 9; ++c) {
        const FakeCanvas::Drawn& h = canvas.Texts[1 + c];
        EXPECT_EQ(h.Text, kReportHeaders[c]);
        EXPECT_EQ(h.Y, 250 + 2 * 160);
        EXPECT_EQ(h.X, ReportColumnX(4400, c));
        EXPECT_TRUE(h.Bold);
        EXPECT_EQ(h.Points, 12);
    }
    EXPECT_EQ(canvas.Column(200), (std::vector<std::string>{kReportTitle, "Project", "Web", "Audit"}));
    // A row is one 12-point line high, 120 pixels, below the header at 570.
    EXPECT_EQ(canvas.Texts[10].Y, 570 + 120);
    EXPECT_FALSE(canvas.Texts[10].Bold);
    EXPECT_EQ(canvas.Texts[19].Y, 570 + 240);
    EXPECT_EQ(canvas.Texts[19].Text, "Audit");
}

TEST(UsageReportTest, SelectedOnlyPrintsThoseRowsWithoutGaps) {
    struct Case {
        std::vector<bool> selected;
        std::vector<std::string> printed;
    } cases[] = {
        {{false, true, false, true, true}, {"B", "D", "E"}},
        {{}, {}},  // ticked earlier, nothing selected now: title and header only
    };
    for (const Case& c : cases) {
        FakeCanvas canvas;
        ReportOptions options;
        options.SelectedOnly = true;
        PrintUsageReport(canvas, RowsOf({"A", "B", "C", "D", "E"}, c.selected), options);
        std::vector<std::string> column = canvas.Column(200);
        // Guards the begin() + 2 below, which skips the title and the first header cell.
        ASSERT_GE(column.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(column.begin() + 2, column.end()), c.printed);
        // The font size is left at its default of 10, so the title is 14 points: two title lines
        // of 140 and one header line of 100 below the top at 250. B, D and E then sit at 630, 730
        // and 830.
        int y = 250 + 2 * 140 + 100;
        for (const FakeCanvas::Drawn& d : canvas.Texts)
            if (d.X == 200 && !d.Bold) {
                EXPECT_EQ(d.Y, y) << d.Text;
                y += 100;
            }
    }
}

TEST(UsageReportTest, LongListsBreakPagesAtTheBottomMargin) {
    struct Where {
        int Page;
        int Y;
    };
    struct Case {
        int rows;
        std::vector<Where> expected;
        int pages;
    } cases[] = {
        // Rows start at 250 + 2 x 140 + 100 = 630; the margin begins at 1200 - 300 = 900.
        // Later pages start at the top, 250, and hold no title or header.
        {7, {{1, 630}, {1, 730}, {1, 830}, {2, 250}, {2, 350}, {2, 450}, {2, 550}}, 2},
        // The third row fills the page exactly: no empty page after it.
        {3, {{1, 630}, {1, 730}, {1, 830}}, 1},
    };
    for (const Case& c : cases) {
        FakeCanvas canvas;
        // A row is placed as long as it starts above 900, even if it runs past it: the third
        // starts at 830 and ends at 930. A fourth would start at 930 and so goes to the next page.
        canvas.Height = 1200;
        std::vector<std::string> projects;
        for (int i = 0; i < c.rows; ++i) projects.push_back("R" + std::to_string(i));
        int pages = PrintUsageReport(canvas, RowsOf(projects), {});
        std::vector<Where> rows;
        for (const FakeCanvas::Drawn& d : canvas.Texts)
            if (d.X == 200 && !d.Bold) rows.push_back({d.Page, d.Y});
        ASSERT_EQ(rows.size(), c.expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Page, c.expected[i].Page) << c.rows << " rows, row " << i;
            EXPECT_EQ(rows[i].Y, c.expected[i].Y) << c.rows << " rows, row " << i;
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(canvas.Page, c.pages);
        int headers = 0;
        // Adds one for each bold "Project" on any page. The rows are named R0, R1 and so on, so
        // they cannot be mistaken for it.
        for (const FakeCanvas::Drawn& d : canvas.Texts) headers += d.Text == "Project" && d.Bold;
        EXPECT_EQ(headers, 1);
    }
}

TEST(UsageReportTest, FontSizeOfZeroOrBelowPrintsAtTen) {
    EXPECT_EQ(ReportFontSize(12), 12);
    EXPECT_EQ(ReportFontSize(0), 10);
    EXPECT_EQ(ReportFontSize(-5), 10);
    FakeCanvas canvas;
    ReportOptions options;
    // A negative size falls back to 10 before the title's 4 points are added, so the title is 14
    // and not 1.
    options.FontSize = -3;
    PrintUsageReport(canvas, RowsOf({"A"}), options);
    EXPECT_EQ(canvas.Texts.front().Points, 14);
    EXPECT_EQ(canvas.Texts.back().Points, 10);
}
