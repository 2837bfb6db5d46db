// Entities placed in the world: exact geometry of each kind, blocks, layers and markers.
#include "whole/drawing_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "curves/nurbs.h"
#include "drawing/drawing_reader.h"
#include "drawing/drawing_text.h"

using namespace drawingtest;

namespace {

// The outcome of one read: the reader's status (0 on success, -1 on the failures tested below),
// its error, and copies of what the collector kept. These are straight route pieces, curved
// shapes, and a count per description of each entity left out.
struct Placed {
    int status = 0;
    DrawingError error;
    std::vector<RoutePiece> straight;
    std::vector<Shape> curved;
    std::map<std::string, std::size_t> skipped;
};

// Builds a fresh context and collector per call, so no layer, block or shape state carries from
// one test to the next. The results are copied out after the read even when it fails, so a failing
// test can still look at them.
Placed Place(const std::string& text, const ShapeLimits& limits = ShapeLimits()) {
    Placed placed;
    DrawingContext context;
    ShapeCollector collector(context, limits);
    // The same context goes to the reader and to the collector. Every entity the reader yields
    // goes to collector.Add, whose return value is handed back to the reader along with the shared
    // error.
    placed.status = ReadDrawingMemory(
        text.data(), text.size(), DrawingLimits(), context,
        [&collector](Entity& entity, DrawingError& error) { return collector.Add(entity, error); },
        placed.error);
    placed.straight = collector.straight();
    placed.curved = collector.curved().Shapes();
    placed.skipped = collector.skipped();
    return placed;
}

// Checks both coordinates against the tolerance; a tolerance of 0 asks for exact equality.
void ExpectPoint(const Point& p, double x, double y, double tolerance = 1e-12) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// Uses EXPECT rather than ASSERT, since a helper returning a reference cannot return early. If
// nothing was kept, at() throws instead of reading past the end, and std::get throws if the one
// curve is not an EllipticArc, so the test fails either way.
const EllipticArc& OnlyArc(const Placed& placed) {
    EXPECT_EQ(placed.curved.size(), 1u);
    EXPECT_EQ(placed.curved.at(0).curves.size(), 1u);
    return std::get<EllipticArc>(placed.curved.at(0).curves.at(0));
}

// The bulge is the tangent of a quarter of the included angle, so tan(pi/8) gives 4 * pi/8 = pi/2.
// That is a quarter turn from (1,0) to (0,1), whose chord of length sqrt(2) puts the centre at the
// origin with radius 1.
TEST(Shapes, BulgeQuarterCircle) {
    const Placed placed = Place(Drawing(Text({{0, "LWPOLYLINE"},
                                              {8, "0"},
                                              {90, "2"},
                                              {70, "0"},
                                              {10, "1"},
                                              {20, "0"},
                                              {42, Num(std::tan(M_PI / 8))},
                                              {10, "0"},
                                              {20, "1"}})));
    ASSERT_EQ(placed.status, 0) << placed.error.Describe();
    const EllipticArc& arc = OnlyArc(placed);
    ExpectPoint(arc.centre, 0, 0);
    // Exact equality: the arc's ends must be the vertices themselves, not recomputed from centre,
    // radius and angle.
    EXPECT_EQ(arc.startpoint.x, 1.0);
    EXPECT_EQ(arc.endpoint.y, 1.0);
    EXPECT_NEAR(arc.endparam - arc.startparam, M_PI / 2, 1e-15);
    EXPECT_NEAR(Length(arc.major), 1.0, 1e-15);
}

TEST(Shapes, ClosedPolylinesKeepTheirLastEdge) {
    // A closed square without bulges: five points, back at the start.
    Placed placed = Place(Drawing(Text({{0, "LWPOLYLINE"},
                                        {8, "0"},
                                        {70, "1"},
                                        {10, "0"},
                                        {20, "0"},
                                        {10, "2"},
                                        {20, "0"},
                                        {10, "2"},
                                        {20, "2"},
                                        {10, "0"},
                                        {20, "2"}})));
    ASSERT_EQ(placed.straight.size(), 1u);
    const std::vector<Point>& square = placed.straight[0].points;
    ASSERT_EQ(square.size(), 5u);
    ExpectPoint(square[4], 0, 0, 0);
    // The same as a POLYLINE whose closing edge is a half circle (bulge on the last vertex).
    placed = Place(Drawing(Text({{0, "POLYLINE"},
                                 {8, "0"},
                                 {70, "1"},
                                 {0, "VERTEX"},
                                 {10, "0"},
                                 {20, "0"},
                                 {0, "VERTEX"},
                                 {10, "2"},
                                 {20, "0"},
                                 {0, "VERTEX"},
                                 {10, "2"},
                                 {20, "2"},
                                 {0, "VERTEX"},
                                 {10, "0"},
                                 {20, "2"},
                                 {42, "1"},
                                 {0, "SEQEND"}})));
    // Bulge 1 is a half turn (4 * atan 1 = pi). The closing edge from (0,2) back to (0,0)
    // therefore has its centre at the midpoint (0,1), and the shape holds four curves, this arc
    // last after the three edges before it.
    ASSERT_EQ(placed.curved.size(), 1u);
    const std::vector<Curve>& curves = placed.curved[0].curves;
    ASSERT_EQ(curves.size(), 4u);
    const EllipticArc& last = std::get<EllipticArc>(curves[3]);
    ExpectPoint(last.centre, 0, 1);
    EXPECT_EQ(last.endpoint.x, 0.0);
    EXPECT_EQ(last.endpoint.y, 0.0);
    EXPECT_NEAR(last.endparam - last.startparam, M_PI, 1e-15);
}

// Five vertices go in and three points come out. (0,0,0) twice becomes one, (0,0,1) differs only
// in z and stays, and (1,0,1) twice becomes one, so a repeat is judged on all three coordinates.
TEST(Shapes, PolylinePointsRepeatedExactlyAreLeftOut) {
    // A 3D polyline: the repeated first vertex goes, the one above it (z = 1) stays, although
    // it lies at the same place in the plane. The point cap counts what stays.
    auto vertex = [](const char* x, const char* y, const char* z) {
        return Text({{0, "VERTEX"}, {8, "0"}, {10, x}, {20, y}, {30, z}});
    };
    const Placed placed =
        Place(Drawing(Text({{0, "POLYLINE"}, {8, "0"}, {70, "8"}}) + vertex("0", "0", "0") +
                      vertex("0", "0", "0") + vertex("0", "0", "1") + vertex("1", "0", "1") +
                      vertex("1", "0", "1") + Text({{0, "SEQEND"}})));
    ASSERT_EQ(placed.status, 0) << placed.error.Describe();
    ASSERT_EQ(placed.straight.size(), 1u);
    const std::vector<Point>& points = placed.straight[0].points;
    ASSERT_EQ(points.size(), 3u);
    ExpectPoint(points[0], 0, 0);
    ExpectPoint(points[1], 0, 0);
    ExpectPoint(points[2], 1, 0);
}

// Extrusion (0,0,-1) mirrors x. The arc's centre (3,0) lands at (-3,0), its start at angle 0,
// (5,0), at (-5,0), and its end at 90 degrees, (3,2), at (-3,2); the circle's centre (3,1) lands
// at (-3,1).
TEST(Shapes, MirroredArcAndCircle) {
    const Placed placed = Place(
        Drawing(Text({{0, "ARC"},
                      {8, "0"},
                      {10, "3"},
                      {20, "0"},
                      {30, "0"},
                      {40, "2"},
                      {50, "0"},
                      {51, "90"},
                      {210, "0"},
                      {220, "0"},
                      {230, "-1"}}) +
                Text({{0, "CIRCLE"}, {8, "0"}, {10, "3"}, {20, "1"}, {40, "0.5"}, {230, "-1"}})));
    ASSERT_EQ(placed.curved.size(), 2u);
    const EllipticArc& arc = std::get<EllipticArc>(placed.curved[0].curves[0]);
    ExpectPoint(arc.centre, -3, 0);
    ExpectPoint(arc.startpoint, -5, 0);
    ExpectPoint(arc.endpoint, -3, 2);
    const EllipticArc& circle = std::get<EllipticArc>(placed.curved[1].curves[0]);
    ExpectPoint(circle.centre, -3, 1);
    // A full circle starts and ends at the same point, and its parameters span a whole turn.
    EXPECT_EQ(circle.startpoint.x, circle.endpoint.x);
    EXPECT_NEAR(circle.endparam - circle.startparam, 2 * M_PI, 1e-15);
}

TEST(Shapes, CircleRadiusSigns) {
    // A negative radius traces the same circle from the opposite side; zero is no circle.
    const Placed placed =
        Place(Drawing(Text({{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "0"}, {40, "-1"}}) +
                      Text({{0, "CIRCLE"}, {8, "0"}, {10, "1"}, {20, "0"}, {40, "0"}})));
    // With radius -1 about (1,0), angle 0 lands at (1,0) + (-1,0) = (0,0), while the axis length
    // stays 1. The zero-radius circle is not kept but counted under "empty CIRCLE".
    const EllipticArc& circle = OnlyArc(placed);
    ExpectPoint(circle.centre, 1, 0);
    ExpectPoint(circle.startpoint, 0, 0);
    EXPECT_NEAR(Length(circle.major), 1.0, 1e-15);
    EXPECT_EQ(placed.skipped, (std::map<std::string, std::size_t>{{"empty CIRCLE", 1}}));
}

TEST(Shapes, Ellipse) {
    const Placed placed = Place(Drawing(Text({{0, "ELLIPSE"},
                                              {8, "0"},
                                              {10, "1"},
                                              {20, "1"},
                                              {11, "0"},
                                              {21, "2"},
                                              {40, "0.5"},
                                              {41, "0"},
                                              {42, Num(M_PI / 2)}})));
    const EllipticArc& arc = OnlyArc(placed);
    // The major axis points up; the minor one (half as long) turns left of it.
    ExpectPoint(arc.startpoint, 1, 3);
    // Parameter pi/2 is the centre plus the minor axis: (1,1) + (-1,0) = (0,1). The minor axis is
    // 0.5 times the major length 2.
    ExpectPoint(arc.endpoint, 0, 1);
    EXPECT_NEAR(Length(arc.minor), 1.0, 1e-15);
}

// Degree 2 with twelve knots and nine control points. Knots tripled at 0 and 1 and doubled at each
// quarter split the curve into four quadratic pieces, one per quarter circle. The corner control
// points at (±5, ±5) carry weight sqrt(0.5) and the axis points weight 1, the rational form of an
// exact circle of radius 5, checked at 101 parameters.
TEST(Shapes, RationalSplineCircle) {
    const double w = std::sqrt(0.5);
    Pairs pairs{{0, "SPLINE"}, {8, "0"}, {70, "4"}, {71, "2"}, {72, "12"}, {73, "9"}};
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0}) {
        pairs.push_back({40, Num(k)});
    }
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) {
        pairs.push_back({10, Num(xs[i] * 5)});
        pairs.push_back({20, Num(ys[i] * 5)});
        pairs.push_back({30, "0"});
        pairs.push_back({41, Num(i % 2 ? w : 1.0)});
    }
    const Placed placed = Place(Drawing(Text(pairs)));
    ASSERT_EQ(placed.curved.size(), 1u);
    const NurbsCurve& curve = std::get<NurbsCurve>(placed.curved[0].curves[0]);
    for (int i = 0; i <= 100; ++i) {
        const Point p = EvaluateNurbs(curve, i / 100.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-13);
    }
}

// Only four fit points at degree 3, with no knots or control points. The curve made from them must
// still start at the first fit point and end at the last, at parameters 0 and 1.
TEST(Shapes, SplineFromFitPointsOnly) {
    const Placed placed = Place(Drawing(Text({{0, "SPLINE"},
                                              {8, "0"},
                                              {71, "3"},
                                              {74, "4"},
                                              {11, "0"},
                                              {21, "0"},
                                              {11, "1"},
                                              {21, "1"},
                                              {11, "2"},
                                              {21, "0"},
                                              {11, "3"},
                                              {21, "1"}})));
    ASSERT_EQ(placed.curved.size(), 1u);
    const NurbsCurve& curve = std::get<NurbsCurve>(placed.curved[0].curves[0]);
    ExpectPoint(EvaluateNurbs(curve, 0), 0, 0);
    ExpectPoint(EvaluateNurbs(curve, 1), 3, 1);
}

TEST(Shapes, SplineFromFitPointsFollowsItsTangents) {
    // Three fit points and the directions at both ends, as a CAD program writes them; it
    // made the control points below of them.
    const Placed placed = Place(Drawing(
        Text({{0, "SPLINE"}, {8, "0"},  {70, "1064"}, {71, "3"}, {74, "3"}, {12, "0"}, {22, "1"},
              {32, "0"},     {13, "1"}, {23, "0"},    {33, "0"}, {11, "0"}, {21, "0"}, {31, "0"},
              {11, "3"},     {21, "4"}, {31, "0"},    {11, "6"}, {21, "4"}, {31, "0"}})));
    ASSERT_EQ(placed.curved.size(), 1u);
    const NurbsCurve& curve = std::get<NurbsCurve>(placed.curved[0].curves[0]);
    // Chords 5 and 3: P1 = (0, 5 / 3), P3 = (6 - 1, 4), and P2 from the middle point.
    ASSERT_EQ(curve.controlpoints.size(), 5u);
    ExpectPoint(curve.controlpoints[1], 0, 5.0 / 3);
    ExpectPoint(curve.controlpoints[3], 5, 4);
    // Chord-length parameters put the middle fit point at 5 / (5 + 3) = 5/8, and the curve must
    // pass through it there. P1 lies a third of the first chord along the start direction (0,1)
    // from (0,0); P3 lies a third of the last chord back along the end direction (1,0) from (6,4).
    ExpectPoint(EvaluateNurbs(curve, 5.0 / 8), 3, 4);
    ExpectPoint(EvaluateNurbs(curve, 1), 6, 4);
}

TEST(Shapes, NestedMirroredBlock) {
    // Inner: a line (0,0)-(1,0). Outer (base 1,0): Inner at (2,0) mirrored in x.
    // Model space: Outer at (10,5) turned 90 degrees.
    const std::string blocks = BlockText("Inner", 0, 0, LineText(0, 0, 1, 0)) +
                               BlockText("Outer", 1, 0, InsertText("Inner", 2, 0, -1, 1));
    const Placed placed = Place(Drawing(InsertText("Outer", 10, 5, 1, 1, 90), blocks));
    ASSERT_EQ(placed.status, 0) << placed.error.Describe();
    ASSERT_EQ(placed.straight.size(), 1u);
    // In Outer: (2,0) and (1,0); less the base: (1,0), (0,0); turned: (0,1), (0,0).
    ExpectPoint(placed.straight[0].points[0], 10, 6);
    ExpectPoint(placed.straight[0].points[1], 10, 5);
}

// Scale (-2, 2) mirrors but keeps the arc round. The centre (1,0) goes to (-2,0), the radius
// becomes 2, the start (2,0) goes to (-4,0) and the end (1,1) to (-2,2).
TEST(Shapes, MirroredBlockArcStaysOnItsCircle) {
    const std::string blocks = BlockText(
        "A", 0, 0,
        Text({{0, "ARC"}, {8, "0"}, {10, "1"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}}));
    const Placed placed = Place(Drawing(InsertText("A", 0, 0, -2, 2), blocks));
    const EllipticArc& arc = OnlyArc(placed);
    ExpectPoint(arc.centre, -2, 0);
    ExpectPoint(arc.startpoint, -4, 0);
    ExpectPoint(arc.endpoint, -2, 2);
}

// Codes 70 and 71 give 2 columns and 3 rows, 44 and 45 spacings of 10 and 20, 41 an x scale of 2,
// and 50 a turn of 90 degrees: six copies, counted with the column changing fastest. Copy 1
// (column 1, row 0) starts 10 up from (100,0), and its line of length 1, doubled, runs to
// (100,12). Copy 5 (column 1, row 2) moves a further 2 * 20 left, to (60,10).
TEST(Shapes, BlockGridCells) {
    const std::string blocks = BlockText("Dot", 0, 0, LineText(0, 0, 1, 0));
    const Placed placed = Place(Drawing(Text({{0, "INSERT"},
                                              {8, "0"},
                                              {2, "Dot"},
                                              {10, "100"},
                                              {20, "0"},
                                              {41, "2"},
                                              {50, "90"},
                                              {70, "2"},
                                              {71, "3"},
                                              {44, "10"},
                                              {45, "20"}}),
                                        blocks));
    ASSERT_EQ(placed.straight.size(), 6u);
    // Columns step along the turned x axis (up), rows along the turned y axis (left); the
    // spacing is not scaled.
    ExpectPoint(placed.straight[1].points[0], 100, 10);
    ExpectPoint(placed.straight[1].points[1], 100, 12);
    ExpectPoint(placed.straight[5].points[0], 60, 10);
}

// Layer names match regardless of case: "OFF" and "off" hit layer "Off", and "frozen" hits
// "Frozen". Those lines, the block's line on "off" and the INSERT on "Off" are all dropped, as is
// the paper-space LINE (67 = 1). Only B's line on layer 0 remains, at (5,5) + (0,1). Hidden and
// paper-space entities are not counted in skipped; TEXT, HATCH and the INSERT of an unknown block
// are.
TEST(Shapes, HiddenLayersPaperSpaceAndCounts) {
    const std::string tables = LayerText("Off", -1, 0) + LayerText("Frozen", 1, 1);
    const std::string blocks =
        BlockText("B", 0, 0, LineText(0, 0, 1, 0, "off") + LineText(0, 1, 1, 1, "0"));
    const std::string entities =
        LineText(0, 0, 1, 0, "OFF") + LineText(0, 0, 1, 0, "frozen") + InsertText("B", 5, 5) +
        Text({{0, "INSERT"}, {8, "Off"}, {2, "B"}}) + Text({{0, "TEXT"}, {8, "0"}}) +
        Text({{0, "TEXT"}, {8, "0"}}) + Text({{0, "HATCH"}, {8, "0"}}) +
        Text({{0, "INSERT"}, {8, "0"}, {2, "Missing"}}) +
        Text({{0, "LINE"}, {8, "0"}, {67, "1"}, {11, "1"}});
    const Placed placed = Place(Drawing(entities, blocks, tables));
    ASSERT_EQ(placed.status, 0);
    ASSERT_EQ(placed.straight.size(), 1u);
    ExpectPoint(placed.straight[0].points[0], 5, 6);
    const std::map<std::string, std::size_t> expected{
        {"HATCH", 1}, {"INSERT of a missing block", 1}, {"TEXT", 2}};
    EXPECT_EQ(placed.skipped, expected);
}

// Only the exact names DASHED and DOT2 on lines, and DASHDOT on the arc, give markers here. The
// arc goes to the curved list, which leaves five straight pieces in the order written.
TEST(Shapes, OwnDotAndDashLineTypesMakeMarkers) {
    const Placed placed = Place(
        Drawing(LineText(0, 0, 1, 0, "0", "DASHED") + LineText(1, 0, 2, 0, "0", "DOT2") +
                LineText(2, 0, 3, 0, "0", "dashed") + LineText(3, 0, 4, 0, "0", "CONTINUOUS") +
                Text({{0, "ARC"}, {8, "0"}, {6, "DASHDOT"}, {40, "1"}, {50, "0"}, {51, "90"}}) +
                Text({{0, "LWPOLYLINE"},
                      {8, "0"},
                      {6, "DASHED"},
                      {10, "0"},
                      {20, "0"},
                      {10, "1"},
                      {20, "1"}})));
    ASSERT_EQ(placed.straight.size(), 5u);
    EXPECT_EQ(placed.straight[0].kind, PieceKind::kDash);
    EXPECT_EQ(placed.straight[1].kind, PieceKind::kDot);
    EXPECT_EQ(placed.straight[2].kind, PieceKind::kStitch);  // case counts, as in the default mode
    EXPECT_EQ(placed.straight[3].kind, PieceKind::kStitch);
    EXPECT_EQ(placed.straight[4].kind, PieceKind::kStitch);  // only lines and arcs are markers
    ASSERT_EQ(placed.curved.size(), 1u);
    EXPECT_EQ(placed.curved[0].kind, PieceKind::kDash);
}

// Sets limits of 5 levels and 1000 placements. The chain L0 to L6, with the line only in L6, nests
// too deep, and the error names L5. Row places Cell 40 times (70 = 40) and the drawing places Row
// 30 times (71 = 30): 1200 copies, over the cap.
TEST(Shapes, BlockCyclesDepthAndPlacementsAreErrors) {
    ShapeLimits limits;
    limits.maxdepth = 5;
    limits.maxplacements = 1000;
    std::string deep;
    for (int i = 0; i < 7; ++i) {
        deep +=
            BlockText("L" + std::to_string(i), 0, 0,
                      i < 6 ? InsertText("L" + std::to_string(i + 1), 1, 0) : LineText(0, 0, 1, 0));
    }
    std::string grid = BlockText("Cell", 0, 0, LineText(0, 0, 1, 0));
    grid +=
        BlockText("Row", 0, 0, Text({{0, "INSERT"}, {8, "0"}, {2, "Cell"}, {70, "40"}, {44, "1"}}));
    // Block names match regardless of case, so A inserting "a" is A containing itself.
    struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"itself", Drawing(InsertText("A", 0, 0), BlockText("A", 0, 0, InsertText("a", 1, 1))),
         "block \"A\" contains itself"},
        {"through another",
         Drawing(InsertText("A", 0, 0),
                 BlockText("A", 0, 0, InsertText("B", 1, 1)) +
                     BlockText("B", 0, 0, LineText(0, 0, 1, 1) + InsertText("A", 1, 1))),
         "block \"A\" contains itself (through \"B\")"},
        {"depth", Drawing(InsertText("L0", 0, 0), deep),
         "blocks nested more than 5 levels deep (block \"L5\")"},
        {"placements",
         Drawing(Text({{0, "INSERT"}, {8, "0"}, {2, "Row"}, {71, "30"}, {45, "1"}}), grid),
         "the drawing places more than 1000 entities (counting every copy of a block)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Placed placed = Place(c.text, limits);
        // Each failure returns -1 with the exact message and a line number above 0.
        EXPECT_EQ(placed.status, -1);
        EXPECT_EQ(placed.error.message, c.message);
        EXPECT_GT(placed.error.line, 0);
    }
    // Reusing a block side by side is no cycle.
    const Placed twice = Place(Drawing(InsertText("A", 0, 0) + InsertText("B", 0, 0),
                                       BlockText("A", 0, 0, InsertText("C", 1, 0)) +
                                           BlockText("B", 0, 0, InsertText("C", 2, 0)) +
                                           BlockText("C", 0, 0, LineText(0, 0, 1, 0))));
    // C is reached twice, once through A and once through B, but never through itself, so both
    // copies of its line are placed.
    EXPECT_EQ(twice.status, 0) << twice.error.Describe();
    EXPECT_EQ(twice.straight.size(), 2u);
}

}  // namespace

// Compact circular arcs come back as the very arc (every bit) that their placement makes,
// under each kind of transform, in order among kept curves and multi-curve shapes, with
// each shape's kind; draining hands out the same shapes and leaves the store empty.
TEST(Shapes, CurveStoreGivesBackTheExactArcs) {
    // One circular arc as handed to AddCircular: centre, radius, start and end angles, and the
    // transform into the world.
    struct Arc {
        Point centre;
        double radius, start, end;
        Affine toworld;
    };
    // Extrusion (0,0,-1) mirrors. The block transform mixes a translation, a turn and an uneven
    // scaling with a negative y factor, and (0.6, 0, 0.8) is a unit extrusion tilted off the z
    // axis.
    const Affine mirrored = Affine::ObjectToWorld({0, 0, -1});
    const Affine block = Affine::Translation(3.25, -7.5, 0.125)
                             .After(Affine::RotationZ(0.3))
                             .After(Affine::Scaling(1.5, -0.7, 2.0));
    const Affine tilted = Affine::ObjectToWorld({0.6, 0.0, 0.8});
    const Arc arcs[] = {
        {{1.1, 2.2, 0.0}, 1.0, 0.0, M_PI, Affine()},
        {{-3.3, 0.7, 0.5}, 2.5, 0.1, 2.0 * M_PI, mirrored},
        {{0.0, 0.0, 0.0}, -0.75, 1.0, 0.5, block},  // a negative radius, an end before start
        {{5.0, -5.0, 1.0}, 1e-3, 4.0, 6.0, block},  // shares the transform before it
        {{0.3, 0.4, 0.0}, 7.0, 0.0, 2.0 * M_PI, tilted},
    };
    const Curve kept = LineCurve{{0, 0, 0}, {1, 1, 0}};
    CurveStore store;
    std::vector<Shape> expected;
    for (std::size_t i = 0; i < std::size(arcs); ++i) {
        const Arc& a = arcs[i];
        // The expected arc is built the long way: an ellipse with axes (r,0,0) and (0,r,0), then
        // transformed. AddCircular takes the compact form and must give back these very bits.
        const Curve arc = Transformed(
            MakeEllipticArc(a.centre, {a.radius, 0, 0}, {0, a.radius, 0}, a.start, a.end),
            a.toworld);
        store.AddCircular(a.centre, a.radius, a.start, a.end, a.toworld);
        // Odd shapes are dashes and even ones stitches, so a kind lost or shifted between shapes
        // shows.
        Shape shape{{arc}, i % 2 ? PieceKind::kDash : PieceKind::kStitch};
        if (i == 2) {  // an arc and a kept curve in one shape
            store.Add(kept);
            shape.curves.push_back(kept);
        }
        store.EndShape(shape.kind);
        expected.push_back(shape);
        if (i == 3) {  // a shape of a kept curve alone between arcs
            store.Add(kept);
            store.EndShape(PieceKind::kDot);
            expected.push_back({{kept}, PieceKind::kDot});
        }
    }
    store.EndShape(PieceKind::kStitch);  // no curve open: no shape
    // Expects six shapes: the five arcs plus the kept curve alone after the fourth. The empty
    // EndShape added none.
    ASSERT_EQ(store.size(), expected.size());

    auto expect = [&expected](const char* how, const std::vector<Shape>& got) {
        SCOPED_TRACE(how);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, expected[k].kind) << "shape " << k;
            ASSERT_EQ(got[k].curves.size(), expected[k].curves.size()) << "shape " << k;
            for (std::size_t c = 0; c < got[k].curves.size(); ++c) {
                const Curve &a = got[k].curves[c], &b = expected[k].curves[c];
                ASSERT_EQ(a.index(), b.index()) << "shape " << k;
                // memcmp compares the object bytes, which is stricter than == on doubles: -0.0 and
                // 0.0 differ, and a NaN matches only the same bits.
                if (const EllipticArc* arc = std::get_if<EllipticArc>(&a))
                    EXPECT_EQ(std::memcmp(arc, &std::get<EllipticArc>(b), sizeof *arc), 0)
                        << "shape " << k;
                else
                    EXPECT_EQ(std::memcmp(&std::get<LineCurve>(a), &std::get<LineCurve>(b),
                                          sizeof(LineCurve)),
                              0)
                        << "shape " << k;
            }
        }
    };
    expect("looked at", store.Shapes());
    std::vector<Shape> drained;
    // The first callback gets each shape's kind and curves in order and returns true each time;
    // the second ignores the number it is handed.
    EXPECT_TRUE(store.Drain(
        [&drained](PieceKind kind, const std::vector<Curve>& curves) {
            drained.push_back({curves, kind});
            return true;
        },
        [](std::size_t) {}));
    expect("drained", drained);
    // After draining, the store holds no shapes, so a later Shapes() finds none.
    EXPECT_TRUE(store.empty());
    EXPECT_TRUE(store.Shapes().empty());
}
