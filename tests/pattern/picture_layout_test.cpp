// Where the parts of a pattern picture go: the marks at the path's ends, the legend's rows and
// the corner the legend takes.
#include "pattern/picture_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureLayout, MarksSitOnTheFirstAndLastPointOfThePath) {
    const std::vector<Polyline> plines = {Polyline{{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}},
                                          Polyline{{{-3, -3, 0}, {-4, -4, 0}}}};
    const PreviewFit fit = FitPreview(plines, 200, 100);
    PicturePoint start{}, end{};
    ASSERT_TRUE(PathMarks(plines, fit, start, end));
    EXPECT_EQ(fit.X(plines[0].ps.front()), start.x);
    EXPECT_EQ(fit.Y(plines[0].ps.front()), start.y);
    EXPECT_EQ(fit.X(plines[0].ps.back()), end.x);
    EXPECT_EQ(fit.Y(plines[0].ps.back()), end.y);
    EXPECT_NE(start.x, end.x);

    // Markers at either end of the path have no place in the picture: the marks sit on the
    // real points next to them.
    const std::vector<Polyline> bracketed = {
        Polyline{{{11000, 11000, 11000}, {0, 0, 0}, {10, 5, 0}, {12000, 12000, 12000}}}};
    const PreviewFit bracketedfit = FitPreview(bracketed, 200, 100);
    ASSERT_TRUE(PathMarks(bracketed, bracketedfit, start, end));
    EXPECT_EQ(bracketedfit.X(bracketed[0].ps[1]), start.x);
    EXPECT_EQ(bracketedfit.Y(bracketed[0].ps[1]), start.y);
    EXPECT_EQ(bracketedfit.X(bracketed[0].ps[2]), end.x);
    EXPECT_EQ(bracketedfit.Y(bracketed[0].ps[2]), end.y);

    // Nothing to mark: no path, an empty path, or only marker points (no fit).
    const std::vector<Polyline> markersonly = {Polyline{{{12000, 12000, 12000}}}};
    for (const auto& none :
         {std::vector<Polyline>{}, std::vector<Polyline>{Polyline{}}, markersonly}) {
        EXPECT_FALSE(PathMarks(none, FitPreview(none, 200, 100), start, end));
    }
}

TEST(PictureLayout, LegendRowsAreThePensInUseInTheLegendsOrder) {
    const auto line = [](PreviewPen pen) { return PreviewLine{0, 0, 1, 1, pen}; };
    const struct {
        const char* what;
        std::vector<PreviewLine> lines;
        std::vector<std::string> rows;
    } cases[] = {
        {"no lines", {}, {}},
        {"the stitching path only",
         {line(PreviewPen::kBlack), line(PreviewPen::kBlack)},
         {"stitched"}},
        {"every pen, out of order",
         {line(PreviewPen::kGreen), line(PreviewPen::kRed), line(PreviewPen::kCyan),
          line(PreviewPen::kBlack)},
         {"stitched", "left out", "jump", "tie-off"}},
        {"a tie-off bridge and a further path",
         {line(PreviewPen::kBlack), line(PreviewPen::kGreen), line(PreviewPen::kRed)},
         {"stitched", "left out", "tie-off"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows;
        for (const LegendEntry& entry : LegendRows(c.lines)) rows.push_back(entry.text);
        EXPECT_EQ(c.rows, rows) << c.what;
    }
}

TEST(PictureLayout, LinesCrossingABox) {
    const PictureBox box{10, 10, 20, 10};  // x 10..30, y 10..20
    const struct {
        const char* what;
        double x1, y1, x2, y2;
        bool crosses;
    } cases[] = {
        {"inside", 12, 12, 15, 15, true},
        {"through, ends outside", 0, 15, 40, 15, true},
        {"diagonal through a corner", 5, 5, 35, 25, true},
        {"above", 0, 5, 40, 5, false},
        {"left of it, upright", 5, 0, 5, 40, false},
        {"diagonal past a corner", 0, 18, 8, 30, false},
        {"a point inside", 20, 15, 20, 15, true},
        {"a point outside", 40, 15, 40, 15, false},
        {"ending on the edge", 0, 15, 10, 15, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.crosses, LineCrossesBox(box, c.x1, c.y1, c.x2, c.y2)) << c.what;
        EXPECT_EQ(c.crosses, LineCrossesBox(box, c.x2, c.y2, c.x1, c.y1)) << c.what << ", reversed";
    }
}

TEST(PictureLayout, LegendTakesTheCornerThatHidesLeast) {
    // A 400 x 300 picture, a 100 x 50 legend 6 pixels in from the edges.
    const auto across = [](int x1, int y1, int x2, int y2) {
        return PreviewLine{x1, y1, x2, y2, PreviewPen::kBlack};
    };
    const PreviewLine topleft = across(0, 20, 50, 20), topright = across(350, 20, 399, 20),
                      bottomleft = across(0, 280, 50, 280),
                      bottomright = across(350, 280, 399, 280);
    const struct {
        const char* what;
        std::vector<PreviewLine> lines;
        std::vector<PicturePoint> marks;
        double left, top;
    } cases[] = {
        {"an empty picture", {}, {}, 6, 6},
        {"a line under the top left", {topleft}, {}, 294, 6},
        {"both top corners taken", {topleft, topright}, {}, 6, 244},
        {"only the bottom right free", {topleft, topright, bottomleft}, {}, 294, 244},
        {"every corner taken, the top left twice",
         {topleft, topleft, topright, bottomleft, bottomright},
         {},
         294,
         6},
        {"a mark just outside the top left box", {}, {{108, 30}}, 294, 6},
        {"a mark well away from it", {}, {{120, 30}}, 6, 6},
        // Start and end on one point: the end's mark rings the start's dot, wider than a dot.
        {"a closed path's ring reaching the top left box", {}, {{111, 30}, {111, 30}}, 294, 6},
        {"an open path's marks as far from it", {}, {{111, 30}, {140, 30}}, 6, 6},
    };
    for (const auto& c : cases) {
        const PictureBox box = PlaceLegend(100, 50, 400, 300, 6, c.lines, c.marks);
        EXPECT_EQ(c.left, box.left) << c.what;
        EXPECT_EQ(c.top, box.top) << c.what;
        EXPECT_EQ(100, box.width) << c.what;
        EXPECT_EQ(50, box.height) << c.what;
    }
}

// The legend's box holds its rows with their strokes and padding; without rows, or in a
// picture less than twice its size either way, there is none.
TEST(PictureLayout, LegendBoxIsSizedForItsRowsAndLeftOutOfSmallPictures) {
    PictureBox box{};
    ASSERT_TRUE(LegendBox(2, 40, 15, 400, 300, {}, {}, box));
    EXPECT_EQ(2 * kLegendPadding + kLegendStroke + kLegendGap + 40, box.width);
    EXPECT_EQ(2 * kLegendPadding + 2 * 15, box.height);
    EXPECT_EQ(kLegendPadding, box.left);
    EXPECT_EQ(kLegendPadding, box.top);
    // The box is placed where it hides least, as PlaceLegend places it.
    const PreviewLine topleft{0, 20, 60, 20, PreviewPen::kBlack};
    ASSERT_TRUE(LegendBox(2, 40, 15, 400, 300, {topleft}, {}, box));
    EXPECT_EQ(400 - kLegendPadding - box.width, box.left);

    const double width = 2 * kLegendPadding + kLegendStroke + kLegendGap + 40;  // 70
    const struct {
        const char* what;
        std::size_t rows;
        int picturewidth, pictureheight;
        bool drawn;
    } cases[] = {
        {"no rows", 0, 400, 300, false},
        {"exactly twice as wide", 2, static_cast<int>(2 * width), 300, true},
        {"a pixel narrower", 2, static_cast<int>(2 * width) - 1, 300, false},
        {"exactly twice as high", 2, 400, 2 * (12 + 30), true},
        {"a pixel lower", 2, 400, 2 * (12 + 30) - 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.drawn, LegendBox(c.rows, 40, 15, c.picturewidth, c.pictureheight, {}, {}, box))
            << c.what;
    }
}

}  // namespace
