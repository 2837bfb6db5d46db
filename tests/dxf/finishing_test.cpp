// The stages after consolidation: cleanup, longest path first, logging, trimming of jumps
// at the path ends, scaling and centring.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dxf/placement.h"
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
    // The reader parses each vertex list as its own POLYLINE entity and runs every later stage on
    // it.
    return dxftest::ParseText(dxftest::Drawing(entities));
}

using Paths = std::vector<std::vector<Point>>;

// What consolidation hands to the later stages in Finish(): a plain function pointer cannot
// carry it.
Paths g_consolidated;

// Installed as the consolidate hook. It replaces whatever the reader built from the parsed drawing
// with one Polyline per path in g_consolidated, and empties combinelastlines.
Consolidator::Outcome Consolidated(std::vector<Polyline>& plines,
                                   std::vector<Polyline>& combinelastlines) {
    // Drops the line that Finish's drawing produced, so only the given paths reach the later
    // stages.
    plines.clear();
    for (const std::vector<Point>& ps : g_consolidated) plines.push_back(Polyline{ps});
    combinelastlines.clear();
    return {};
}

// The stages after consolidation, run on paths as consolidation would leave them, with the
// reader's own markers (kDotMarker, kDashMarker) inside them.
Conversion Finish(const Paths& paths) {
    // Must be set before parsing, because the hook reads it during ParseText.
    g_consolidated = paths;
    PathBuilder builder;
    builder.consolidate = Consolidated;
    // One short line, so the drawing has an entity to read; Consolidated then discards whatever it
    // produced.
    return dxftest::ParseText(dxftest::Drawing(dxftest::LineEntity(0, 0, 1, 0)), builder);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too:
    // Count("aaa", "aa") is 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// --- Jump trimming ------------------------------------------------------------------------------

TEST(JumpTrimming, MarkersNextToAnEndGoWithThePointBeyondThem) {
    const struct {
        const char* name;
        std::vector<Point> path;
        std::vector<Point> result;  // empty: the polyline disappears
        size_t front_trims, end_trims;
    } cases[] = {
        {"marker second: first two points go",
         {P(0, 0), kDotMarker, P(5, 5), P(10, 5), P(10, 10)},
         {P(-2.5, -2.5), P(2.5, -2.5), P(2.5, 2.5)},
         1,
         0},
        {"repeated at the front",
         {P(0, 0), kDotMarker, P(1, 1), kDashMarker, P(2, 2), P(3, 3), P(4, 4)},
         {P(-1, -1), P(0, 0), P(1, 1)},
         2,
         0},
        {"marker second to last: last two points go",
         {P(0, 0), P(1, 1), kDashMarker, P(3, 3)},
         {P(-0.5, -0.5), P(0.5, 0.5)},
         0,
         1},
        {"front and end",
         {P(0, 0), kDotMarker, P(1, 1), P(2, 2), kDotMarker, P(4, 4)},
         {P(-0.5, -0.5), P(0.5, 0.5)},
         1,
         1},
        {"a marker as the last point stays",
         {P(0, 0), P(1, 1), kDotMarker},
         {P(-0.5, -0.5), P(0.5, 0.5), kDotMarker},
         0,
         0},
        {"three points with the marker in the middle disappear",
         {P(0, 0), kDotMarker, P(5, 5)},
         {},
         1,
         0},
    };
    // Trims are counted from the trace, so a path trimmed twice at the front must log the front
    // line twice. The results are also centred: in "repeated at the front", the first trim drops
    // (0,0) and the dot marker, and the second trim drops (1,1) and the dash marker. That leaves
    // (2,2),(3,3),(4,4), which is centred on (3,3).
    for (const auto& c : cases) {
        const Conversion run = Finish({c.path});
        EXPECT_EQ(run.result, 0) << c.name;
        // An empty expected result means the trimming left too little and the polyline was removed
        // entirely, as with the dot in the middle of three points.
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
    // The fixture holds a single dot line: three entries with the marker at ps[1]. The front trim
    // leaves one point, and the polyline is dropped.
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

// A drawing point far out is drawing like any other: measured, scaled, moved, never taken
// for a jump.
TEST(JumpTrimming, DrawingPointBeyond9999IsGeometry) {
    const Conversion run = dxftest::ParseFixture("finishing/drawing_point_beyond_9999.dxf");
    EXPECT_EQ(run.result, 0);
    EXPECT_FALSE(Contains(run.trace, "Jump/TieOff")) << run.trace;
    EXPECT_FALSE(Contains(run.trace, "erasing")) << run.trace;
    ASSERT_EQ(run.plines.size(), 1u);
    // Five points come out, in their original order, including the one at 10000 * f between
    // left-hand points, so the far point stayed in the path. Here f is 20 over the width 20000
    // plus the height 3.
    const double f = 20.0 / 20003.0;
    EXPECT_TRUE(SamePoints(run.plines[0].ps,
                           {P(-10000 * f, -1.5 * f), P(-9990 * f, -1.5 * f), P(10000 * f, 1.5 * f),
                            P(-9980 * f, -1.5 * f), P(-9970 * f, -1.5 * f)},
                           1e-12));
}

// --- Longest first ------------------------------------------------------------------------------

TEST(LongestFirst, OnlyTheLongestAndTheFirstChangePlaces) {
    // Only the longest path and the first path trade places, with no sort: in "third longest", the
    // middle path keeps its place, giving sizes 4, 3, 2. A tie keeps the earlier path, so nothing
    // is swapped.
    const struct {
        const char* name;
        Paths polylines;
        const char* swap;  // nullptr: no swap
        std::vector<size_t> sizes;
    } cases[] = {
        {"third longest",
         {{P(0, 0), P(1, 0)},
          {P(50, 0), P(51, 0), P(52, 0)},
          {P(0, 50), P(1, 50), P(2, 50), P(3, 50)}},
         "Swapping: 2\n",
         {4, 3, 2}},
        {"tie: the earliest wins",
         {{P(0, 0), P(1, 0), P(2, 0)}, {P(50, 0), P(51, 0), P(52, 0)}},
         nullptr,
         {3, 3}},
        {"markers count as points",
         {{P(0, 0), P(1, 0), P(2, 0)}, {P(50, 50), P(51, 51), kDashMarker, P(52, 52)}},
         "Swapping: 1\n",
         {2, 3}},  // the end trimming then shortens the first
    };
    for (const auto& c : cases) {
        const Conversion run = Finish(c.polylines);
        EXPECT_EQ(run.result, 0) << c.name;
        // "Swapping: " must appear exactly when a swap is expected, so an unexpected swap fails
        // the test too.
        EXPECT_EQ(Contains(run.trace, "Swapping: "), c.swap != nullptr) << c.name;
        if (c.swap) {
            EXPECT_TRUE(Contains(run.trace, c.swap)) << c.name << "\n" << run.trace;
        }
        std::vector<size_t> sizes;
        // Sizes are read after the end trimming. In "markers count as points", the swapped-in path
        // (50,50),(51,51),dash,(52,52) has its marker second to last, so its last two entries go
        // and it ends with 2.
        for (const Polyline& p : run.plines) sizes.push_back(p.ps.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
}

// --- Scaling and centring
// -------------------------------------------------------------------------

TEST(ScalingAndCentring, FirstPathDecidesForAll) {
    // In every scaled case, the factor is 20 divided by the width plus the height of the first
    // path: 200 + 100 gives 20/300, 100.5 + 0 gives 20/100.5, and 0.5 + 0.5 gives 20. Sizes such
    // as 100 by 0, 50 by 0.5 and 1 by 0.2 are only centred.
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
        {"other paths scale and move with the first",
         {{{0, 0}, {200, 0}, {200, 100}}, {{300, 0}, {400, 0}}},
         {{P(-100 * f, -50 * f), P(100 * f, -50 * f), P(100 * f, 50 * f)},
          {P(200 * f, -50 * f), P(300 * f, -50 * f)}}},
        {"a small second path does not count",
         {{{0, 0}, {10, 0}, {10, 10}}, {{50, 50}, {50.5, 50}}},
         {{P(-5, -5), P(5, -5), P(5, 5)}, {P(45, 45), P(45.5, 45)}}},
    };
    // Later paths are shifted by the first path's shift: in "a small second path", the 10 by 10
    // path is centred on (5,5), so (50,50) moves to (45,45).
    for (const auto& c : cases) {
        const Conversion run = ParsePolylines(c.polylines);
        EXPECT_EQ(run.result, 0) << c.name;
        ASSERT_EQ(run.plines.size(), c.result.size()) << c.name;
        for (size_t i = 0; i < c.result.size(); ++i) {
            EXPECT_TRUE(SamePoints(run.plines[i].ps, c.result[i], 1e-12)) << c.name << ", " << i;
        }
    }
}

// Scaling and centring one walk at a time: measure, scale, measure again, centre.
std::vector<std::vector<Point>> ScaledAndCentredWalkByWalk(Paths paths) {
    // Markers are left out of the extent, so their far-out coordinates never affect the scale or
    // the centre.
    const auto measure = [](const std::vector<Point>& path) {
        Extent extent;
        for (const Point& p : path) {
            if (!IsMarker(p)) extent.Add(p.x, p.y);
        }
        return extent;
    };
    // f(p) for every point of every path that is not a marker.
    const auto each = [&paths](auto&& f) {
        for (std::vector<Point>& path : paths) {
            for (Point& p : path) {
                if (!IsMarker(p)) f(p);
            }
        }
    };
    // Only the first path is measured; every path is then scaled and moved by what it gives.
    Extent extent = measure(paths[0]);
    double factor = 1.0;
    // When SizeRuleFactor returns true, it has written the factor, and every non-marker point of
    // every path is multiplied by it.
    if (SizeRuleFactor(extent, factor)) {
        each([factor](Point& p) {
            p.x = p.x * factor;
            p.y = p.y * factor;
        });
        // The extent is measured again from the scaled points rather than multiplied by the
        // factor, so it holds exactly the rounded values of those points.
        extent = measure(paths[0]);
    }
    double dx = 0.0, dy = 0.0;
    // The shift comes from the final extent; markers are left where they are.
    CentringShift(extent, dx, dy);
    each([dx, dy](Point& p) {
        p.x = p.x + dx;
        p.y = p.y + dy;
    });
    return paths;
}

// The reader scales the points in the walk that centres them when it knows the scaled extent
// beforehand: the result is that of walk by walk to the bit, signs of zero included, in the cases
// where knowing it beforehand works and in those where it does not.
TEST(ScalingAndCentring, ScaledInTheCentringWalkAsInAWalkOfItsOwn) {
    // Multiplying this value by any factor below 1 rounds it to a zero that keeps its sign, so
    // -tiny becomes -0.0.
    const double tiny = 4.9406564584124654e-324;  // the smallest double above 0
    const struct {
        const char* name;
        Paths paths;
    } cases[] = {
        {"scaled down, extremes away from 0",
         {{P(3, 7), P(203, 7), kDotMarker, P(203, 107), P(50, 60)}, {P(400, -20), P(410, -30)}}},
        {"scaled down, an extreme at 0", {{P(0, 0), P(200, 0), P(200, 100)}}},
        {"scaled up, zeros of both signs at the extremes",
         {{P(0.0, -0.0), P(-0.0, 0.25), P(0.5, 0.0), P(0.25, -0.0)}}},
        // The x extremes are -tiny and 0, both 0 once scaled down: the first point measured
        // decides the sign of the scaled extreme, and with it the signs of the zeros written.
        {"scaled down, a tiny extreme becoming 0", {{P(0.0, 0), P(-tiny, 400), P(0.0, 200)}}},
        {"scaled down, tiny first", {{P(-tiny, 0), P(0.0, 400), P(-0.0, 200)}}},
    };
    // The points are compared as raw bytes, because EXPECT_EQ on doubles treats 0.0 and -0.0 as
    // equal, and the signs of zero are what these cases check.
    const auto bits = [](const std::vector<Point>& ps) {
        std::vector<unsigned char> out(ps.size() * sizeof(Point));
        if (!ps.empty()) std::memcpy(out.data(), ps.data(), out.size());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases keep each marker away from both ends and keep the longest path first, so
        // trimming and swapping change nothing; only the scaling and centring are compared.
        const Conversion run = Finish(c.paths);
        const Paths expected = ScaledAndCentredWalkByWalk(c.paths);
        ASSERT_EQ(run.plines.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(bits(run.plines[i].ps), bits(expected[i])) << "path " << i;
        }
    }
}

TEST(ScalingAndCentring, MarkersAreNeitherMeasuredScaledNorMoved) {
    const double f = 20.0 / 300.0;
    // The first path measures 200 by 100 without its marker, so f is 20/300 and the centre is
    // (100,50) before scaling: (100,0) lands on x = 0, and both markers come out unchanged.
    const Conversion run = Finish({{P(0, 0), P(100, 0), kDashMarker, P(200, 0), P(200, 100)},
                                   {P(300, 0), P(350, 0), kDotMarker, P(400, 0), P(450, 0)}});
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.plines.size(), 2u);
    EXPECT_TRUE(SamePoints(
        run.plines[0].ps,
        {P(-100 * f, -50 * f), P(0, -50 * f), kDashMarker, P(100 * f, -50 * f), P(100 * f, 50 * f)},
        1e-12));
    EXPECT_TRUE(SamePoints(run.plines[1].ps,
                           {P(200 * f, -50 * f), P(250 * f, -50 * f), kDotMarker,
                            P(300 * f, -50 * f), P(350 * f, -50 * f)},
                           1e-12));
}

// Drawings far out convert whole: every point is drawing, measured by the path's own box
// (wherever it lies, beyond +-100000 too), scaled and centred like any other; nothing is cut
// off or left in place as a marker.
TEST(ScalingAndCentring, DrawingsFarOutConvertWhole) {
    const auto square = [](double x, double y) {
        // Four lines chain into one closed path of five points.
        return dxftest::LineEntity(x, y, x + 50, y) +
               dxftest::LineEntity(x + 50, y, x + 50, y + 50) +
               dxftest::LineEntity(x + 50, y + 50, x, y + 50) +
               dxftest::LineEntity(x, y + 50, x, y);
    };
    std::string chain;
    // 20000 unit lines chain into 20001 points, 20000 wide and 0 high, so the factor is 20/20000
    // and the half-width is 10.
    for (int i = 0; i < 20000; ++i) chain += dxftest::LineEntity(i, 0, i + 1, 0);
    const struct {
        const char* name;
        std::string entities;
        size_t points;
        double halfwidth, halfheight;  // of the centred box
    } cases[] = {
        {"50 x 50 square across x = 9999", square(9980, 0), 5, 25, 25},
        {"50 x 50 square at x = 20000", square(20000, 0), 5, 25, 25},
        {"50 x 50 square beyond 100000", square(200000, 300000), 5, 25, 25},
        {"50 x 50 square beyond -100000", square(-200000, -300000), 5, 25, 25},
        {"20000 lines reaching x = 20000", chain, 20001, 10, 0},
        // Scaled up by 80, the path reaches x = 52000 before it is centred.
        {"0.2 x 0.05 line at x = 650", dxftest::LineEntity(650, 347, 650.2, 347.05), 2, 8, 2},
    };
    for (const auto& c : cases) {
        const Conversion run = dxftest::ParseText(dxftest::Drawing(c.entities));
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_FALSE(Contains(run.trace, "Jump/TieOff")) << c.name;
        ASSERT_EQ(run.plines.size(), 1u) << c.name;
        const std::vector<Point>& ps = run.plines[0].ps;
        EXPECT_EQ(ps.size(), c.points) << c.name;
        // The box starts at the first point rather than at zero, so it measures only the points
        // themselves.
        double minx = ps[0].x, maxx = ps[0].x, miny = ps[0].y, maxy = ps[0].y;
        for (const Point& p : ps) {
            EXPECT_FALSE(IsMarker(p)) << c.name;
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y);
            maxy = std::max(maxy, p.y);
        }
        EXPECT_NEAR(minx, -c.halfwidth, 1e-9) << c.name;
        EXPECT_NEAR(maxx, c.halfwidth, 1e-9) << c.name;
        EXPECT_NEAR(miny, -c.halfheight, 1e-9) << c.name;
        EXPECT_NEAR(maxy, c.halfheight, 1e-9) << c.name;
    }
}

// The reader's own markers stay markers among points far out.
TEST(ScalingAndCentring, DashLineFarOutKeepsItsMarker) {
    const Conversion run =
        dxftest::ParseText(dxftest::Drawing(dxftest::LineEntity(20000, 0, 20010, 0) +
                                            dxftest::LineEntity(20010, 0, 20020, 0, "DASHED") +
                                            dxftest::LineEntity(20020, 0, 20030, 0)));
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(Contains(run.trace, "plines[0].size() 5\nJump/TieOff at plines[0].ps[2]\n"))
        << run.trace;
    ASSERT_EQ(run.plines.size(), 1u);
    EXPECT_TRUE(
        SamePoints(run.plines[0].ps, {P(-15, 0), P(-5, 0), kDashMarker, P(5, 0), P(15, 0)}));
}

TEST(ScalingAndCentring, OnePolylineDrawingGoesThroughEveryStage) {
    const Conversion run = dxftest::ParseFixture("finishing/scale_200x100.dxf");
    EXPECT_EQ(run.result, 0);
    // The whole trace must match exactly, so any line added to this path's logging breaks the
    // test.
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
    // 200 * 20/300 = 40/3 and 100 * 20/300 = 20/3; each pair of coordinates summing to 0 shows the
    // path is centred on the origin.
    EXPECT_NEAR(ps[1].x - ps[0].x, 40.0 / 3.0, 1e-12);
    EXPECT_NEAR(ps[2].y - ps[1].y, 20.0 / 3.0, 1e-12);
    EXPECT_NEAR(ps[0].x + ps[1].x, 0.0, 1e-12);
    EXPECT_NEAR(ps[1].y + ps[2].y, 0.0, 1e-12);

    // Sizes 50 and 0.5 sum to 50.5, below the threshold, so this fixture is only moved so that its
    // centre lies at the origin.
    const Conversion small = dxftest::ParseFixture("finishing/centre_only_50x0_5.dxf");
    EXPECT_EQ(small.result, 0);
    ASSERT_EQ(small.plines.size(), 1u);
    EXPECT_TRUE(SamePoints(small.plines[0].ps, {P(-25, -0.25), P(25, -0.25), P(25, 0.25)}));
}

}  // namespace
