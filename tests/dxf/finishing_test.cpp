// The stages after consolidation: cleanup, longest path first, logging, trimming of jumps
// at the path ends, scaling and centring.
#include <string>
#include <utility>
#include <vector>

#include "support/dxf_fixtures.h"

namespace {

using dxftest::Contains;
using dxftest::Conversion;
using dxftest::P;
using dxftest::SamePoints;

using Vertices = std::vector<std::pair<double, double>>;

// One POLYLINE entity per vertex list: POLYLINEs are never chained at read time.
Conversion ParsePolylines(const std::vector<Vertices>& polylines) {
    std::string entities;
    for (const Vertices& v : polylines) entities += dxftest::PolylineEntity(v);
    return dxftest::ParseText(dxftest::Drawing(entities));
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// --- Jump trimming ------------------------------------------------------------------------------

TEST(JumpTrimming, MarkersNextToAnEndGoWithThePointBeyondThem) {
    const struct {
        const char* name;
        Vertices vertices;
        std::vector<Point> result;  // empty: the polyline disappears
        size_t front_trims, end_trims;
    } cases[] = {
        {"marker second: first two points go",
         {{0, 0}, {12000, 12000}, {5, 5}, {10, 5}, {10, 10}},
         {P(-2.5, -2.5), P(2.5, -2.5), P(2.5, 2.5)},
         1,
         0},
        {"repeated at the front",
         {{0, 0}, {12000, 0}, {1, 1}, {11000, 0}, {2, 2}, {3, 3}, {4, 4}},
         {P(-1, -1), P(0, 0), P(1, 1)},
         2,
         0},
        {"marker second to last: last two points go",
         {{0, 0}, {1, 1}, {11000, 0}, {3, 3}},
         {P(-0.5, -0.5), P(0.5, 0.5)},
         0,
         1},
        {"front and end",
         {{0, 0}, {12000, 0}, {1, 1}, {2, 2}, {12000, 0}, {4, 4}},
         {P(-0.5, -0.5), P(0.5, 0.5)},
         1,
         1},
        {"a marker as the last point stays",
         {{0, 0}, {1, 1}, {12000, 5}},
         {P(-0.5, -0.5), P(0.5, 0.5), P(12000, 5)},
         0,
         0},
        {"three points with the marker in the middle disappear",
         {{0, 0}, {12000, 0}, {5, 5}},
         {},
         1,
         0},
    };
    for (const auto& c : cases) {
        const Conversion run = ParsePolylines({c.vertices});
        EXPECT_EQ(run.result, 0) << c.name;
        if (c.result.empty()) {
            EXPECT_TRUE(run.plines.empty()) << c.name;
        } else {
            ASSERT_EQ(run.plines.size(), 1u) << c.name;
            EXPECT_TRUE(SamePoints(run.plines[0].ps, c.result)) << c.name;
        }
        EXPECT_EQ(Count(run.trace, "DXF::Parse erasing a jump/autotie off the front\n"),
                  c.front_trims)
            << c.name;
        EXPECT_EQ(Count(run.trace, "DXF::Parse erasing a jump/autotie off the end\n"), c.end_trims)
            << c.name;
    }
}

TEST(JumpTrimming, LoneDotLineDisappears) {
    const Conversion run = dxftest::ParseFixture("finishing/dot_line_only.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.plines.empty());
    EXPECT_TRUE(
        Contains(run.trace,
                 "plines[0] front[0.000000,0.000000,0.000000], back[5.000000,5.000000,0.000000] "
                 "size: 3\n"
                 "plines[0].size() 3\n"
                 "Jump/TieOff at plines[0].ps[1]\n"
                 "DXF::Parse erasing a jump/autotie off the front\n"))
        << run.trace;
}

TEST(JumpTrimming, DrawingPointBeyond9999IsAMarker) {
    const Conversion run = dxftest::ParseFixture("finishing/drawing_point_beyond_9999.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(
        Contains(run.trace,
                 "plines[0] front[0.000000,0.000000,0.000000], back[30.000000,0.000000,0.000000] "
                 "size: 5\n"
                 "plines[0].size() 5\n"
                 "Jump/TieOff at plines[0].ps[2]\n"))
        << run.trace;
    ASSERT_EQ(run.plines.size(), 1u);
    // Neither counted in the size nor moved by the centring.
    EXPECT_TRUE(
        SamePoints(run.plines[0].ps, {P(-15, 0), P(-5, 0), P(20000, 3), P(5, 0), P(15, 0)}));
}

// --- Longest first ------------------------------------------------------------------------------

TEST(LongestFirst, OnlyTheLongestAndTheFirstChangePlaces) {
    const struct {
        const char* name;
        std::vector<Vertices> polylines;
        const char* swap;  // nullptr: no swap
        std::vector<size_t> sizes;
    } cases[] = {
        {"third longest",
         {{{0, 0}, {1, 0}}, {{50, 0}, {51, 0}, {52, 0}}, {{0, 50}, {1, 50}, {2, 50}, {3, 50}}},
         "Swapping: 2\n",
         {4, 3, 2}},
        {"tie: the earliest wins",
         {{{0, 0}, {1, 0}, {2, 0}}, {{50, 0}, {51, 0}, {52, 0}}},
         nullptr,
         {3, 3}},
        {"markers count as points",
         {{{0, 0}, {1, 0}, {2, 0}}, {{50, 50}, {51, 51}, {12000, 0}, {52, 52}}},
         "Swapping: 1\n",
         {2, 3}},  // the end trimming then shortens the first
    };
    for (const auto& c : cases) {
        const Conversion run = ParsePolylines(c.polylines);
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_EQ(Contains(run.trace, "Swapping: "), c.swap != nullptr) << c.name;
        if (c.swap) {
            EXPECT_TRUE(Contains(run.trace, c.swap)) << c.name << "\n" << run.trace;
        }
        std::vector<size_t> sizes;
        for (const Polyline& p : run.plines) sizes.push_back(p.ps.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

// --- Scaling and centring
// -------------------------------------------------------------------------

TEST(ScalingAndCentring, FirstPathDecidesForAll) {
    const double f = 20.0 / 300.0;
    const struct {
        const char* name;
        std::vector<Vertices> polylines;
        std::vector<std::vector<Point>> result;
    } cases[] = {
        {"200 by 100: scaled to 13.33 by 6.67",
         {{{0, 0}, {200, 0}, {200, 100}, {0, 100}}},
         {{P(-100 * f, -50 * f), P(100 * f, -50 * f), P(100 * f, 50 * f), P(-100 * f, 50 * f)}}},
        {"50 by 0.5: only centred",
         {{{0, 0}, {50, 0}, {50, 0.5}}},
         {{P(-25, -0.25), P(25, -0.25), P(25, 0.25)}}},
        {"0.5 by 0.5: scaled up to 10 by 10",
         {{{0, 0}, {0.5, 0}, {0.5, 0.5}}},
         {{P(-5, -5), P(5, -5), P(5, 5)}}},
        {"exactly 100 wide: kept", {{{0, 0}, {100, 0}}}, {{P(-50, 0), P(50, 0)}}},
        {"100.5 wide: scaled to 20", {{{0, 0}, {100.5, 0}}}, {{P(-10, 0), P(10, 0)}}},
        {"150 high: scaled to 20", {{{0, 0}, {0, 150}}}, {{P(0, -10), P(0, 10)}}},
        {"1 by 0.2: kept", {{{0, 0}, {1, 0.2}}}, {{P(-0.5, -0.1), P(0.5, 0.1)}}},
        {"markers are neither measured, scaled nor moved",
         {{{0, 0}, {100, 0}, {15000, 7}, {200, 0}, {200, 100}}},
         {{P(-100 * f, -50 * f), P(0, -50 * f), P(15000, 7), P(100 * f, -50 * f),
           P(100 * f, 50 * f)}}},
        {"other paths scale and move with the first",
         {{{0, 0}, {200, 0}, {200, 100}}, {{300, 0}, {400, 0}}},
         {{P(-100 * f, -50 * f), P(100 * f, -50 * f), P(100 * f, 50 * f)},
          {P(200 * f, -50 * f), P(300 * f, -50 * f)}}},
        {"a small second path does not count",
         {{{0, 0}, {10, 0}, {10, 10}}, {{50, 50}, {50.5, 50}}},
         {{P(-5, -5), P(5, -5), P(5, 5)}, {P(45, 45), P(45.5, 45)}}},
    };
    for (const auto& c : cases) {
        const Conversion run = ParsePolylines(c.polylines);
        EXPECT_EQ(run.result, 0) << c.name;
        ASSERT_EQ(run.plines.size(), c.result.size()) << c.name;
        for (size_t i = 0; i < c.result.size(); ++i) {
            EXPECT_TRUE(SamePoints(run.plines[i].ps, c.result[i], 1e-12)) << c.name << ", " << i;
        }
    }
}

TEST(ScalingAndCentring, OnePolylineDrawingGoesThroughEveryStage) {
    const Conversion run = dxftest::ParseFixture("finishing/scale_200x100.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(
        run.trace,
        "Dxf::OnLWPolyLine()\n"
        "DxfEOF detected\n"
        "DxfLib::Parse() Before Consolidation plines.size() 1  combinelastlines.size() 0\n"
        "DxfLib::Parse() After Consolidation plines.size() 1  combinelastlines.size() 0\n"
        "plines[0] front[0.000000,0.000000,0.000000], back[0.000000,100.000000,0.000000] size: 4\n"
        "plines[0].size() 4\n");
    ASSERT_EQ(run.plines.size(), 1u);
    const auto& ps = run.plines[0].ps;
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_NEAR(ps[1].x - ps[0].x, 40.0 / 3.0, 1e-12);
    EXPECT_NEAR(ps[2].y - ps[1].y, 20.0 / 3.0, 1e-12);
    EXPECT_NEAR(ps[0].x + ps[1].x, 0.0, 1e-12);
    EXPECT_NEAR(ps[1].y + ps[2].y, 0.0, 1e-12);

    const Conversion small = dxftest::ParseFixture("finishing/centre_only_50x0_5.dxf");
    EXPECT_EQ(small.result, 0);
    ASSERT_EQ(small.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(small.plines[0].ps, {P(-25, -0.25), P(25, -0.25), P(25, 0.25)}));
}

}  // namespace
