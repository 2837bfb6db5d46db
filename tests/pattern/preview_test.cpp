/*
 * Tests how polylines become preview lines in pixel coordinates, each drawn with a pen colour, and
 * how the simulation step moves its position along a path. PreviewLines takes the polylines and
 * the picture size, and optionally a simulating flag and a position. AdvanceSimulation updates the
 * position and the flag in place, one tick per call.
 */
#include "pattern/preview.h"

#include <gtest/gtest.h>

// Compares every field, so EXPECT_EQ can check a whole line at once.
bool operator==(const PreviewLine& a, const PreviewLine& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.pen == b.pen;
}

// Lets gtest print a line when an assertion fails.
std::ostream& operator<<(std::ostream& out, const PreviewLine& l) {
    return out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") pen "
               << static_cast<int>(l.pen);
}

namespace {

Polyline Line(std::vector<Point> points) { return Polyline{std::move(points)}; }

TEST(PreviewLines, HorizontalPathIn200x100) {
    const auto lines = PreviewLines({Line({{0, 0, 0}, {100, 0, 0}})}, 200, 100);
    ASSERT_EQ(1u, lines.size());
    // A path with no height sits at mid height, y 50; its 0..100 span maps to x 9..189.
    EXPECT_EQ((PreviewLine{9, 50, 189, 50, PreviewPen::kBlack}), lines[0]);
}

TEST(PreviewLines, MarkersBridgeInTheirColourAndDoNotWidenTheBox) {
    // The point at 11000 is a marker: it turns the next segment cyan, and the box still ends at 10
    // as in the plain path.
    const auto dash =
        PreviewLines({Line({{0, 0, 0}, {11000, 11000, 11000}, {10, 10, 0}})}, 200, 100);
    ASSERT_EQ(1u, dash.size());
    EXPECT_EQ(PreviewPen::kCyan, dash[0].pen);
    const auto plain = PreviewLines({Line({{0, 0, 0}, {10, 10, 0}})}, 200, 100);
    ASSERT_EQ(1u, plain.size());
    EXPECT_EQ(plain[0].x1, dash[0].x1);
    EXPECT_EQ(plain[0].y2, dash[0].y2);

    // A 12000 marker makes only the bridging segment green; the segment after it is black again.
    const auto dot =
        PreviewLines({Line({{0, 0, 0}, {12000, 12000, 12000}, {10, 10, 0}, {20, 0, 0}})}, 200, 100);
    ASSERT_EQ(2u, dot.size());
    EXPECT_EQ(PreviewPen::kGreen, dot[0].pen);
    EXPECT_EQ(PreviewPen::kBlack, dot[1].pen);
}

TEST(PreviewLines, FurtherPolylinesAreRedAndAMarkerAtTheEndDrawsNothing) {
    // Simulating at position 0 hides the first polyline only. Its trailing marker has no point
    // after it, so it adds no line.
    const auto lines = PreviewLines(
        {Line({{0, 0, 0}, {10, 0, 0}, {11000, 11000, 11000}}), Line({{0, 5, 0}, {10, 5, 0}})}, 300,
        300, true, 0);
    ASSERT_EQ(1u, lines.size()) << "the simulation hides the path, not the other polylines";
    EXPECT_EQ(PreviewPen::kRed, lines[0].pen);
    const auto all = PreviewLines(
        {Line({{0, 0, 0}, {10, 0, 0}, {11000, 11000, 11000}}), Line({{0, 5, 0}, {10, 5, 0}})}, 300,
        300);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(PreviewPen::kBlack, all[0].pen);
}

TEST(PreviewLines, OnlyMarkersGiveAnEmptyPicture) {
    EXPECT_TRUE(PreviewLines({Line({kDashMarker, kDotMarker})}, 100, 100).empty());
    EXPECT_TRUE(PreviewLines({}, 100, 100).empty());
}

// A further path far out is drawing, not markers: it widens the box and draws no bridge, even
// where a point lies within 1 of a marker's x.
TEST(PreviewLines, FarOutPointsOfFurtherPathsAreDrawnInRed) {
    const auto lines = PreviewLines(
        {Line({{0, 0, 0}, {10, 0, 0}}), Line({{10999.5, 0, 0}, {12000.5, 5, 0}, {20000, 0, 0}})},
        200, 100);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(PreviewPen::kBlack, lines[0].pen);
    EXPECT_EQ(PreviewPen::kRed, lines[1].pen);
    EXPECT_EQ(PreviewPen::kRed, lines[2].pen);
    // The box runs from 0 to 20000: the whole picture holds all three lines.
    for (const PreviewLine& line : lines) {
        for (int x : {line.x1, line.x2}) {
            EXPECT_GE(x, 0) << line;
            EXPECT_LE(x, 200) << line;
        }
    }
    // Seen against a box 20000 wide, the 0..10 path shrinks to less than two pixels.
    EXPECT_LT(lines[0].x2 - lines[0].x1, 2) << "the first path is a dot beside the far one";
}

TEST(Simulation, AdvancePerTickDependsOnSpacing) {
    struct Case {
        double spacing;
        int advance;
    };
    // Closer points give a larger advance per tick: spacing 1 advances 1, 0.1 advances 3, 0.01
    // advances 5.
    for (const Case c : {Case{1.0, 1}, Case{0.1, 3}, Case{0.01, 5}}) {
        Polyline path;
        for (int i = 0; i < 40; ++i) path.ps.push_back({i * c.spacing, 0, 0});
        int position = 0;
        bool simulating = true;
        AdvanceSimulation(path, position, simulating);
        EXPECT_EQ(c.advance, position) << "spacing " << c.spacing;
        EXPECT_TRUE(simulating);
    }
}

TEST(Simulation, EndsOnTheTickThatFindsTheWholePathShown) {
    const Polyline path = Line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    int position = 0;
    bool simulating = true;
    int ticks = 0;
    // The tick cap stops the loop if simulating never turns false.
    while (simulating && ticks < 10) {
        AdvanceSimulation(path, position, simulating);
        ++ticks;
    }
    // Three ticks bring the position to 3, past all three points; the fourth tick finds the path
    // fully shown and ends the simulation.
    EXPECT_EQ(4, ticks);
    EXPECT_EQ(3, position);
}

}  // namespace
