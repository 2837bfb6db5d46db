/*
 * Tests that read SVG documents into a drawing and check what comes out: its straight pieces, its
 * curved shapes, the counts of what was left out, and the messages of refused documents. Read and
 * ReadFails call ReadSvgDrawing and expect it to succeed or to fail. Straight, Box, ExpectPoints
 * and ArcAt take the resulting PieceTable and curves apart. Most documents go through Millimetres,
 * where one user unit is a millimetre and a screen point (x, y) lands at world (x, -y). The later
 * tests pass WholeOptions so that curves are flattened while reading, and compare that against
 * flattening the kept curves afterwards or against clipping by nested viewports.
 */
#include "svg/svg_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "curves/flatten.h"

namespace {

// A drawing whose user unit is one millimetre: world coordinates are then (x, -y).
std::string Millimetres(const std::string& body) {
    // A 100 mm wide viewport over a viewBox 100 units wide gives 1 mm per user unit. The xlink
    // namespace is declared so that the xlink:href attributes in the use tests are bound.
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
           " width='100mm' height='100mm' viewBox='0 0 100 100'>" +
           body + "</svg>";
}

// EXPECT_TRUE only records a failure with the reader's message. The drawing is still returned,
// possibly partial, so the caller's own checks then fail too. The line number is discarded.
SvgDrawing Read(const std::string& svg, const SvgLimits& limits = SvgLimits()) {
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    EXPECT_TRUE(ReadSvgDrawing(svg.data(), svg.size(), limits, drawing, message, line)) << message;
    return drawing;
}

// Returns the reader's message so that tests can compare it exactly. The drawing and the line
// number are thrown away.
std::string ReadFails(const std::string& svg, const SvgLimits& limits = SvgLimits()) {
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    EXPECT_FALSE(ReadSvgDrawing(svg.data(), svg.size(), limits, drawing, message, line));
    return message;
}

// The straight pieces as lists of points.
std::vector<std::vector<PlanePoint>> Straight(const SvgDrawing& drawing) {
    // Piece k covers the half-open range [Begin(k), End(k)) of the table's one shared point list.
    // Copying each range gives one vector per piece. Curved shapes appear here only if they were
    // flattened into pieces.
    std::vector<std::vector<PlanePoint>> out;
    const PieceTable& t = drawing.shapes.pieces;
    for (std::size_t k = 0; k < t.size(); ++k)
        out.emplace_back(t.points().begin() + static_cast<std::ptrdiff_t>(t.Begin(k)),
                         t.points().begin() + static_cast<std::ptrdiff_t>(t.End(k)));
    return out;
}

// ASSERT_EQ on the sizes returns from this helper only, so a size mismatch skips the point checks
// but the calling test goes on. Each coordinate must then agree within 1e-9.
void ExpectPoints(const std::vector<PlanePoint>& got, const std::vector<PlanePoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

// The box of every straight point.
void Box(const SvgDrawing& drawing, double& minx, double& miny, double& maxx, double& maxy) {
    // The starting values of ±1e300 are replaced by the first real point. With no pieces the box
    // stays inverted, min above max. Only straight pieces count; curved shapes are not looked at.
    minx = miny = 1e300;
    maxx = maxy = -1e300;
    for (const PlanePoint& p : drawing.shapes.pieces.points()) {
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
}

// Evaluates the parametric ellipse centre + major·cos t + minor·sin t. This lets the tests check
// that startparam and endparam really land on the stored end points.
Point ArcAt(const EllipticArc& arc, double t) {
    return Add(arc.centre, Add(Scale(arc.major, std::cos(t)), Scale(arc.minor, std::sin(t))));
}

// The path goes (10,10) down to (10,30) and right to (20,30) on the screen. With y negated in the
// world, its foot is therefore lower than its top there as well.
TEST(SvgReader, FlipsYSoThatThePatternLooksLikeTheDrawing) {
    // An L drawn downwards on the screen: its foot lies below its top in the world too.
    const SvgDrawing drawing =
        Read(Millimetres("<path d='M10 10 V30 H20' fill='none' stroke='black'/>"));
    ASSERT_EQ(drawing.shapes.pieces.size(), 1u);
    ExpectPoints(Straight(drawing)[0], {{10, -10}, {10, -30}, {20, -30}});
    // placed counts the elements that were drawn, and here only the one path is.
    EXPECT_EQ(drawing.placed, 1u);
}

// The polyline has no fill attribute, so the initial black fill applies and the outline is closed
// by appending its first point again.
TEST(SvgReader, ClosesTheOutlineOfAFilledShape) {
    // Filled (the initial fill is black): the outline goes back to its start.
    const SvgDrawing drawing = Read(Millimetres("<polyline points='0,0 10,0 10,10'/>"));
    ExpectPoints(Straight(drawing)[0], {{0, 0}, {10, 0}, {10, -10}, {0, 0}});
    // Stroked only: the line as drawn.
    const SvgDrawing open =
        Read(Millimetres("<polyline points='0,0 10,0 10,10' fill='none' stroke='red'/>"));
    ExpectPoints(Straight(open)[0], {{0, 0}, {10, 0}, {10, -10}});
}

// One arc case: its two flags, and where the resulting arc's centre and middle should fall in the
// world.
struct ArcCase {
    const char* flags;  // large-arc and sweep
    double cx, cy;      // the centre in the world
    double sweep;       // the parameter range
    double midx, midy;  // the arc's middle in the world
};

// Worked numbers: the chord is 10 long and the radius is 10, so the centre lies sqrt(100 − 25) =
// 8.66 = h from the chord's middle (5, 0). The chord subtends an angle θ with 10 = 2·10·sin(θ/2),
// so θ = 60°. The arc's middle is 10 from the centre, on the far side from the centre.
TEST(SvgReader, ArcsFollowTheirFlags) {
    // From (0, 0) to (10, 0) with radius 10: the centre lies 8.66 off the chord, on the side
    // the flags choose; small arcs sweep 60 degrees and large ones 300.
    const double h = 10.0 * std::sqrt(0.75);
    // When the two flags are equal the centre lies on the world's +y side of the chord, and when
    // they differ it lies on the −y side. For "0 1" the centre is (5, −8.66) and the middle is (5,
    // 10 − 8.66) = (5, 1.34).
    const ArcCase cases[] = {
        {"0 1", 5, -h, M_PI / 3, 5, 10 - h},
        {"1 1", 5, h, 5 * M_PI / 3, 5, h + 10},
        {"0 0", 5, h, M_PI / 3, 5, h - 10},
        {"1 0", 5, -h, 5 * M_PI / 3, 5, -h - 10},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.flags);
        // fill='none' with a stroke keeps the path open, so no closing line joins the curve.
        const SvgDrawing drawing = Read(Millimetres(std::string("<path d='M0 0 A10 10 0 ") +
                                                    c.flags + " 10 0' fill='none' stroke='red'/>"));
        // Without WholeOptions the reader keeps arcs as exact curves rather than flattening them,
        // so the arc is found among the curved shapes.
        ASSERT_EQ(drawing.shapes.curved.size(), 1u);
        ASSERT_EQ(drawing.shapes.curved[0].curves.size(), 1u);
        const EllipticArc& arc = std::get<EllipticArc>(drawing.shapes.curved[0].curves[0]);
        EXPECT_NEAR(arc.centre.x, c.cx, 1e-9);
        EXPECT_NEAR(arc.centre.y, c.cy, 1e-9);
        // The parameter span equals the swept angle: π/3 for small arcs, 5π/3 for large ones.
        EXPECT_NEAR(arc.endparam - arc.startparam, c.sweep, 1e-9);
        // Exact ends, and the curve really passes through them.
        EXPECT_NEAR(arc.startpoint.x, 0.0, 1e-12);
        EXPECT_NEAR(arc.startpoint.y, 0.0, 1e-12);
        EXPECT_NEAR(arc.endpoint.x, 10.0, 1e-12);
        EXPECT_NEAR(arc.endpoint.y, 0.0, 1e-12);
        std::vector<Point> points;
        // The flattened points are compared with EXPECT_EQ, not within a tolerance. Flattening
        // must therefore emit the stored end points themselves, not values recomputed from the
        // parameters.
        ASSERT_TRUE(Flatten(arc, 1e-3, 100000, points));
        EXPECT_EQ(points.front().x, arc.startpoint.x);
        EXPECT_EQ(points.front().y, arc.startpoint.y);
        EXPECT_EQ(points.back().x, arc.endpoint.x);
        EXPECT_EQ(points.back().y, arc.endpoint.y);
        // Recomputing the ends from the parameters only matches to rounding, hence 1e-9 here
        // against exact equality above.
        const Point start = ArcAt(arc, arc.startparam), end = ArcAt(arc, arc.endparam);
        EXPECT_NEAR(start.x, 0.0, 1e-9);
        EXPECT_NEAR(start.y, 0.0, 1e-9);
        EXPECT_NEAR(end.x, 10.0, 1e-9);
        EXPECT_NEAR(end.y, 0.0, 1e-9);
        const Point mid = ArcAt(arc, (arc.startparam + arc.endparam) * 0.5);
        EXPECT_NEAR(mid.x, c.midx, 1e-9);
        EXPECT_NEAR(mid.y, c.midy, 1e-9);
    }
}

// A radius of 1 cannot span a chord of 10, so it is scaled up to 5, half the chord: the centre is
// the chord's middle and the arc is a half turn. The second path has rx 0, so it becomes a
// straight line.
TEST(SvgReader, ScalesUpArcRadiiThatCannotReachAndDrawsZeroRadiiStraight) {
    SvgDrawing drawing =
        Read(Millimetres("<path d='M0 0 A1 1 0 0 1 10 0' fill='none' stroke='red'/>"
                         "<path d='M0 20 A0 5 0 0 1 10 20' fill='none' stroke='red'/>"));
    // Only the first path stays curved. The zero-radius arc ends up among the straight pieces.
    ASSERT_EQ(drawing.shapes.curved.size(), 1u);
    const EllipticArc& arc = std::get<EllipticArc>(drawing.shapes.curved[0].curves[0]);
    // Radius 5 about the chord's middle, a half turn over the top of the screen (world +y).
    EXPECT_NEAR(arc.centre.x, 5.0, 1e-9);
    EXPECT_NEAR(arc.centre.y, 0.0, 1e-9);
    EXPECT_NEAR(Length(arc.major), 5.0, 1e-9);
    const Point mid = ArcAt(arc, (arc.startparam + arc.endparam) * 0.5);
    EXPECT_NEAR(mid.x, 5.0, 1e-9);
    // With flags 0 1 the half turn passes over the top of the screen, which is world y = +5.
    EXPECT_NEAR(mid.y, 5.0, 1e-9);
    ASSERT_EQ(drawing.shapes.pieces.size(), 1u);
    ExpectPoints(Straight(drawing)[0], {{0, -20}, {10, -20}});
}

// skewX(30) turns the circle into an ellipse. The reader keeps it as one exact curve rather than
// an approximation.
TEST(SvgReader, KeepsTheExactEllipseOfASkewedCircle) {
    const SvgDrawing drawing =
        Read(Millimetres("<circle cx='0' cy='0' r='10' transform='skewX(30)' fill='none' "
                         "stroke='red'/>"));
    ASSERT_EQ(drawing.shapes.curved.size(), 1u);
    std::vector<Point> points;
    ASSERT_TRUE(Flatten(drawing.shapes.curved[0].curves[0], 1e-4, 100000, points));
    ASSERT_GT(points.size(), 50u);
    // Undo the skew (and the flip): every point lies on the circle of radius 10.
    const double t = std::tan(M_PI / 6);
    for (const Point& p : points) {
        const double y = -p.y, x = p.x - t * y;
        EXPECT_NEAR(std::hypot(x, y), 10.0, 1e-9);
    }
    // A full ellipse flattens to a closed ring, with exactly equal first and last points.
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);
}

// The path has three segments of different kinds. They stay one curved shape of three curves, each
// keeping its own type.
TEST(SvgReader, DrawsCurvesAsBezierCurvesWithExactEnds) {
    const SvgDrawing drawing = Read(Millimetres(
        "<path d='M0 0 C0 10 10 10 10 0 Q15 -10 20 0 L30 0' fill='none' stroke='red'/>"));
    ASSERT_EQ(drawing.shapes.curved.size(), 1u);
    const std::vector<Curve>& curves = drawing.shapes.curved[0].curves;
    ASSERT_EQ(curves.size(), 3u);
    const BezierCurve& cubic = std::get<BezierCurve>(curves[0]);
    EXPECT_EQ(cubic.degree, 3);
    // The cubic's second control point (0, 10) on the screen becomes world y −10.
    EXPECT_NEAR(cubic.controls[1].y, -10.0, 1e-12);
    const BezierCurve& quadratic = std::get<BezierCurve>(curves[1]);
    EXPECT_EQ(quadratic.degree, 2);
    // The quadratic starts at the current point (10, 0), where the cubic ended, and ends at (20,
    // 0).
    EXPECT_NEAR(quadratic.controls[0].x, 10.0, 1e-12);
    EXPECT_NEAR(quadratic.controls[2].x, 20.0, 1e-12);
    const LineCurve& line = std::get<LineCurve>(curves[2]);
    EXPECT_NEAR(line.end.x, 30.0, 1e-12);
}

// The first rect has rx 5 and no ry, so ry takes 5 too and its corners are curved. The second rect
// has neither, so its corners are sharp and it becomes one closed straight piece: it is filled by
// default.
TEST(SvgReader, DrawsRectanglesWithRoundedCorners) {
    const SvgDrawing drawing =
        Read(Millimetres("<rect x='10' y='10' width='40' height='20' rx='5' fill='none' "
                         "stroke='red'/><rect x='0' y='0' width='4' height='2'/>"));
    // The rounded one: four lines and four quarter arcs; ry follows rx.
    ASSERT_EQ(drawing.shapes.curved.size(), 1u);
    const std::vector<Curve>& curves = drawing.shapes.curved[0].curves;
    ASSERT_EQ(curves.size(), 8u);
    // The curves alternate line and quarter arc, so curves[1] is the first corner. Its centre is
    // (10 + 40 − 5, 10 + 5) = (45, 15) on the screen, which is (45, −15) in the world.
    const EllipticArc& corner = std::get<EllipticArc>(curves[1]);
    EXPECT_NEAR(corner.endparam - corner.startparam, M_PI / 2, 1e-12);
    EXPECT_NEAR(corner.centre.x, 45.0, 1e-12);
    EXPECT_NEAR(corner.centre.y, -15.0, 1e-12);
    ExpectPoints(Straight(drawing)[0], {{0, 0}, {4, 0}, {4, -2}, {0, -2}, {0, 0}});
}

// One case: the element's markup, and the radii it should get, with 0 and −1 as the sentinels the
// comment gives.
struct RadiusCase {
    const char* element;
    double rx, ry;  // the corner's or the ellipse's radii; 0: sharp corners; -1: not drawn
};

// Worked numbers: rx 20% is taken of the width 200, giving 40, and ry 20% of the height 100,
// giving 20. rx 100 is clamped to half the rect's width, 160/2 = 80. The circle's 10% is taken of
// sqrt((200² + 100²)/2) = 158.11, giving 15.81.
TEST(SvgReader, ResolvesMissingNegativeAndRelativeSizesOfShapes) {
    // A viewport of 200 x 100 user units, one millimetre each: percentages of the width, the
    // height or the normalised diagonal (158.11) differ.
    const RadiusCase cases[] = {
        {"<rect x='20' y='10' width='160' height='80' rx='20%'/>", 40, 40},
        {"<rect x='20' y='10' width='160' height='80' ry='20%'/>", 20, 20},
        {"<rect x='20' y='10' width='160' height='80' rx='-20' ry='10'/>", 10, 10},  // auto
        {"<rect x='20' y='10' width='160' height='80' rx='-20' ry='-10'/>", 0, 0},
        {"<rect x='20' y='10' width='160' height='80' rx='100' ry='5'/>", 80, 5},  // clamped
        {"<rect x='20' y='10' width='160' height='80' rx='1em' font-size='12'/>", 12, 12},
        {"<rect x='20' y='10' width='160' height='80' rx='3zz' ry='4'/>", 4, 4},
        {"<rect x='20' y='10' width='160'/>", -1, -1},
        {"<rect x='20' y='10' width='160' height='-10'/>", -1, -1},
        {"<rect x='20' y='10' width='0' height='10'/>", -1, -1},
        {"<rect x='20' y='10' width='44mmx' height='10'/>", -1, -1},
        {"<ellipse cx='100' cy='50' rx='-80' ry='30'/>", 30, 30},
        {"<ellipse cx='100' cy='50' rx='20%'/>", 40, 40},
        {"<ellipse cx='100' cy='50' ry='20%'/>", 20, 20},
        {"<ellipse cx='100' cy='50' rx='-1' ry='-1'/>", -1, -1},
        {"<ellipse cx='100' cy='50'/>", -1, -1},
        {"<circle cx='100' cy='50' r='10%'/>", 15.811388300841898, 15.811388300841898},
        {"<circle cx='100' cy='50' r='-5'/>", -1, -1},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.element);
        const SvgDrawing drawing =
            Read(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='200mm' "
                             "height='100mm' viewBox='0 0 200 100'>") +
                 c.element + "</svg>");
        // For the −1 cases nothing at all reaches the drawing, neither straight pieces nor curves.
        if (c.rx < 0) {
            EXPECT_EQ(drawing.shapes.pieces.size() + drawing.shapes.curved.size(), 0u);
            continue;
        }
        // For the 0 cases the rect is drawn with sharp corners, as one closed straight piece
        // starting at (20, −10).
        if (c.rx == 0) {
            ExpectPoints(Straight(drawing).at(0),
                         {{20, -10}, {180, -10}, {180, -90}, {20, -90}, {20, -10}});
            continue;
        }
        // Only the first arc among the shape's curves is measured. The lengths of its major and
        // minor vectors are its two radii.
        ASSERT_EQ(drawing.shapes.curved.size(), 1u);
        const EllipticArc* arc = nullptr;
        for (const Curve& curve : drawing.shapes.curved[0].curves)
            if (arc == nullptr) arc = std::get_if<EllipticArc>(&curve);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(std::hypot(arc->major.x, arc->major.y), c.rx, 1e-9);
        EXPECT_NEAR(std::hypot(arc->minor.x, arc->minor.y), c.ry, 1e-9);
    }
}

// One case: a preserveAspectRatio value, and the world box the 10 × 10 rect should fill.
struct ViewportCase {
    const char* aspect;
    double minx, miny, maxx, maxy;  // the unit square's place in the world
};

// A 10 × 10 viewBox into a 40 × 20 viewport. "meet" scales by min(4, 2) = 2, giving 20 × 20; xMid
// puts that at x 100 + (40 − 20)/2 = 110. "slice" scales by 4, giving 40 × 40; YMin puts it at y
// 100..140, which is world −140..−100. "none" scales x by 4 and y by 2.
TEST(SvgReader, FitsNestedViewportsAsPreserveAspectRatioSays) {
    // A 10 x 10 viewBox into a 40 x 20 viewport at (100, 100).
    const ViewportCase cases[] = {
        {"", 110, -120, 130, -100},  // xMidYMid meet
        {"xMinYMin meet", 100, -120, 120, -100},
        {"xMaxYMax", 120, -120, 140, -100},
        {"none", 100, -120, 140, -100},
        {"xMidYMin slice", 100, -140, 140, -100},
        {"xMidYMax slice", 100, -120, 140, -80},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.aspect);
        const SvgDrawing drawing = Read(Millimetres(
            std::string("<svg x='100' y='100' width='40' height='20' viewBox='0 0 10 10' "
                        "preserveAspectRatio='") +
            c.aspect + "'><rect width='10' height='10'/></svg>"));
        double minx, miny, maxx, maxy;
        // The box covers only straight points. That is enough here because the filled rect is
        // drawn straight.
        Box(drawing, minx, miny, maxx, maxy);
        EXPECT_NEAR(minx, c.minx, 1e-9);
        EXPECT_NEAR(miny, c.miny, 1e-9);
        EXPECT_NEAR(maxx, c.maxx, 1e-9);
        EXPECT_NEAR(maxy, c.maxy, 1e-9);
    }
}

// The use of the symbol gives it a 40 × 40 viewport at (20, 0), and the symbol's viewBox of 10
// scales its content by 4. The path's use applies translate(10 10) and then its own x and y (1,
// 2), so (0, 0) goes to (11, 12), which is (11, −12) in the world.
TEST(SvgReader, UsesSymbolsInTheirOwnViewportAndElementsWhereTheyAreUsed) {
    const SvgDrawing drawing =
        Read(Millimetres("<defs><symbol id='s' viewBox='0 0 10 10' transform='skewX(30)'>"
                         "<rect width='10' height='10'/></symbol>"
                         "<path id='p' d='M0 0 H5' stroke='red'/></defs>"
                         "<use href='#s' x='20' y='0' width='40' height='40'/>"
                         "<use xlink:href='#p' x='1' y='2' transform='translate(10 10)'/>"
                         "<use xlink:href='other.svg#p'/><use href='#nothing'/>"));
    // Only the two resolved uses draw: nothing inside defs is drawn directly. The two uses that
    // cannot be resolved are counted in skipped, each under its own reason.
    ASSERT_EQ(drawing.shapes.pieces.size(), 2u);
    // Only what is used is drawn: the symbol scaled by 4 and moved by (20, 0), its own
    // transform no part of it ...
    ExpectPoints(Straight(drawing)[0], {{20, 0}, {60, 0}, {60, -40}, {20, -40}, {20, 0}});
    // ... and the path moved by its use's transform, then by x and y (filled: closed).
    ExpectPoints(Straight(drawing)[1], {{11, -12}, {16, -12}, {11, -12}});
    EXPECT_EQ(drawing.skipped.at("linked file"), 1u);
    EXPECT_EQ(drawing.skipped.at("missing reference"), 1u);
}

// One case: a document body, and the x of each rectangle expected to be drawn.
struct ConditionCase {
    const char* body;
    std::vector<double> drawn;  // the x of each rectangle drawn, in order
};

// The cases expect English language tags such as EN and en-GB to be met and tags such as ru and de
// not to be. An empty systemLanguage or requiredExtensions attribute fails as well.
TEST(SvgReader, DrawsOnlyWhatConditionsAndSwitchesChoose) {
    const ConditionCase cases[] = {
        // A switch draws its first child whose conditions hold, and nothing else.
        {"<switch><rect x='10' requiredExtensions='http://example.org/x'/><rect x='20'/>"
         "<rect x='30'/></switch>",
         {20}},
        {"<switch><!-- a comment --><random/><rect x='10'/><rect x='20'/></switch>", {10}},
        {"<switch><rect x='10' requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape'/>"
         "<rect x='20'/></switch>",
         {10}},
        {"<switch><rect x='10' systemLanguage='ru-RU'/><rect x='20' systemLanguage='ru, en-GB'/>"
         "<rect x='30'/></switch>",
         {20}},
        {"<switch><g systemLanguage='de'><rect x='10'/></g><g><rect x='20'/><rect x='30'/></g>"
         "<rect x='40'/></switch>",
         {20, 30}},
        // The chosen child is chosen also when it does not show.
        {"<switch><rect x='10' display='none'/><rect x='20'/></switch>", {}},
        // Outside a switch an element whose conditions fail is not drawn either.
        {"<rect x='10' systemLanguage='ru'/><rect x='20' systemLanguage='EN'/>"
         "<rect x='30' systemLanguage=''/><g requiredExtensions=''><rect x='40'/></g>",
         {20}},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.body);
        std::string body = c.body;
        // Each "<rect " gets the same y, width and height inserted, so that the cases can give
        // only x. Searching from at + 1 finds the next tag, because the inserted text holds no
        // "<rect ".
        for (std::size_t at = body.find("<rect "); at != std::string::npos;
             at = body.find("<rect ", at + 1))
            body.insert(at + 6, "y='0' width='5' height='5' ");
        const auto straight = Straight(Read(Millimetres(body)));
        ASSERT_EQ(straight.size(), c.drawn.size());
        // Every drawn rect is filled by default, so each is a closed five-point square of side 5
        // at its x.
        for (std::size_t i = 0; i < straight.size(); ++i)
            ExpectPoints(straight[i], {{c.drawn[i], 0},
                                       {c.drawn[i] + 5, 0},
                                       {c.drawn[i] + 5, -5},
                                       {c.drawn[i], -5},
                                       {c.drawn[i], 0}});
    }
    // A root whose language is not English draws nothing.
    const SvgDrawing russian = Read(
        "<svg xmlns='http://www.w3.org/2000/svg' systemLanguage='ru'><rect width='5' height='5'/>"
        "</svg>");
    // The root itself carries a failing systemLanguage, so nothing inside it is drawn.
    EXPECT_EQ(russian.shapes.pieces.size(), 0u);
}

// A group that uses itself, and two groups that use each other, both fail with the same message,
// which names the use that first comes back round.
TEST(SvgReader, RefusesUsesThatReferBackToThemselves) {
    EXPECT_EQ(ReadFails(Millimetres("<g id='a'><rect width='1' height='1'/><use href='#a'/></g>")),
              "the drawing's use of '#a' refers back to itself");
    EXPECT_EQ(ReadFails(Millimetres("<defs><g id='a'><use href='#b'/></g><g id='b'><use "
                                    "href='#a'/></g></defs><use href='#a'/>")),
              "the drawing's use of '#a' refers back to itself");
    // Used copies of copies are bounded by the number of placements.
    std::string uses = "<defs><rect id='r0' width='1' height='1'/>";
    // Each of the 12 levels uses the level below four times, so using r12 would place 4^12 =
    // 16,777,216 copies of r0. The read must stop at the bound of 100,000 placements instead of
    // expanding them all.
    for (int i = 1; i <= 12; ++i) {
        const std::string prev = "#r" + std::to_string(i - 1);
        uses += "<g id='r" + std::to_string(i) + "'><use href='" + prev + "'/><use href='" + prev +
                "'/><use href='" + prev + "'/><use href='" + prev + "'/></g>";
    }
    uses += "</defs><use href='#r12'/>";
    SvgLimits limits;
    limits.maxplacements = 100000;
    EXPECT_EQ(ReadFails(Millimetres(uses), limits),
              "the drawing places more than 100000 elements (counting every used copy)");
}

// One case: the outermost width and height, and how many millimetres the viewBox's width should
// span.
struct UnitCase {
    const char* width;
    double millimetres;  // the world width of the viewBox
};

// A bare number is CSS pixels: 100 px is 100 · 25.4 / 96 = 26.46 mm. 144 pt and 12 pc are both 2
// in = 50.8 mm. The path H100 crosses the whole 100-unit viewBox, so its width is the viewport's
// width. In this setting 50% comes out as 50 px.
TEST(SvgReader, KeepsTheRealSizeOfTheOutermostViewport) {
    const UnitCase cases[] = {
        {"100", 100 * 25.4 / 96},
        {"100px", 100 * 25.4 / 96},
        {"50mm", 50},
        {"5cm", 50},
        {"2in", 50.8},
        {"144pt", 50.8},
        {"12pc", 50.8},
        {"50%", 50 * 25.4 / 96},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.width);
        const SvgDrawing drawing = Read(std::string("<svg xmlns='http://www.w3.org/2000/svg' "
                                                    "width='") +
                                        c.width + "' height='" + c.width +
                                        "' viewBox='0 0 100 100'><path d='M0 0 H100' "
                                        "stroke='red'/></svg>");
        double minx, miny, maxx, maxy;
        Box(drawing, minx, miny, maxx, maxy);
        EXPECT_NEAR(maxx - minx, c.millimetres, 1e-9);
    }
    // Without a viewBox a user unit is a CSS pixel whatever the size.
    const SvgDrawing plain = Read(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10cm' height='10cm'><path d='M0 0 H96' "
        "stroke='red'/></svg>");
    // Without a viewBox, 96 user units are 96 px = 25.4 mm. The path has a stroke but no fill
    // attribute, so the default fill closes it back to (0, 0).
    ExpectPoints(Straight(plain)[0], {{0, 0}, {25.4, 0}, {0, 0}});
}

// With font-size 20, x = 1em = 20 and width 2em = 40 span x 20..60, and height 1ex = 10. The inner
// group's 50% gives a font size of 10, so width 1em = 10.
TEST(SvgReader, MeasuresFontRelativeLengthsWithTheInheritedFontSize) {
    // em is the font size, ex half of it; a percentage font size is one of the parent's.
    const SvgDrawing drawing = Read(Millimetres(
        "<g font-size='20'><rect x='1em' y='0' width='2em' height='1ex'/>"
        "<g style='font-size: 50%'><rect x='0' y='40' width='1em' height='101.6Q'/></g></g>"));
    const auto straight = Straight(drawing);
    ASSERT_EQ(straight.size(), 2u);
    ExpectPoints(straight[0], {{20, 0}, {60, 0}, {60, -10}, {20, -10}, {20, 0}});
    // 101.6 quarter millimetres are an inch of CSS: 96 user units.
    ExpectPoints(straight[1], {{0, -40}, {10, -40}, {10, -136}, {0, -136}, {0, -40}});
}

// One case: the root's style, the group's style, a length, and what that length should measure in
// user units.
struct RelativeUnitCase {
    const char* rootstyle;   // the root's font size is 20 unless this says otherwise
    const char* groupstyle;  // the style of the group around the measured line
    const char* length;      // the line's x2
    double userunits;        // what the length is
};

// Worked numbers: 10vw is 10% of 200 = 20, and 10vmin is 10% of the smaller side, 100, which is
// 10. With font-size 10px, 10cap = 70 and 3ch = 15, as the cases state. A rem follows the root's
// font size, so a group's 2rem is 2 · 20 = 40.
TEST(SvgReader, MeasuresEveryCssUnitAsItsFontsAndViewportGiveIt) {
    // The outermost viewport is 200 x 100 CSS pixels, one user unit each.
    const RelativeUnitCase cases[] = {
        {"", "font-size: 10px", "3em", 30},
        {"", "font-size: 10px", "3ex", 15},
        {"", "font-size: 10px", "3ch", 15},
        {"", "font-size: 10px", "3ic", 30},
        {"", "font-size: 10px", "10cap", 70},
        {"", "font-size: 10px", "3rem", 60},
        {"font-size: 2rem", "font-size: 10px", "1rem", 32},  // the root's rem is the initial 16
        {"", "font-size: 2rem", "1em", 40},
        {"", "font-size: 10px", "1lh", 12},  // normal: 1.2 times the font size
        {"", "font-size: 10px; line-height: 2", "1lh", 20},
        {"", "font-size: 10px; line-height: 150%", "1lh", 15},
        {"", "font-size: 10px; line-height: 2em", "1lh", 20},
        {"line-height: 2", "font-size: 10px", "1lh", 20},     // a factor inherits as a factor
        {"line-height: 25px", "font-size: 10px", "1lh", 25},  // a length as a length
        {"line-height: 2", "font-size: 10px", "1rlh", 40},
        {"", "", "1rlh", 24},
        {"", "", "10vw", 20},
        {"", "", "10vh", 10},
        {"", "", "10vi", 20},
        {"", "", "10vb", 10},
        {"", "", "10vmin", 10},
        {"", "", "10vmax", 20},
        {"", "", "10%", 20},
        {"", "", "101.6Q", 96},
        {"", "", "1.5e1px", 15},
        {"", "", "3zz", 0},  // not a length: the attribute's default
        {"", "", "3 px", 0},
    };
    for (const RelativeUnitCase& c : cases) {
        SCOPED_TRACE(std::string(c.rootstyle) + " | " + c.groupstyle + " | " + c.length);
        const SvgDrawing drawing =
            Read(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' "
                             "viewBox='0 0 200 100' font-size='20' style='") +
                 c.rootstyle + "'><g style='" + c.groupstyle + "'><line x1='0' y1='0' x2='" +
                 c.length + "' y2='0' stroke='red'/></g></svg>");
        ASSERT_EQ(drawing.shapes.pieces.size(), 1u);
        // The root's width='200' is in pixels, so a user unit is one CSS pixel. The expected world
        // x is therefore the length in user units times kMillimetresPerPixel.
        ExpectPoints(Straight(drawing)[0], {{0, 0}, {c.userunits * kMillimetresPerPixel, 0}});
    }
}

// A child can override an inherited visibility='hidden' with visibility:visible, but
// display='inline' cannot bring back content inside a display:none group. So only the 2 × 2 rect
// at x 10 is drawn.
TEST(SvgReader, LeavesOutWhatDoesNotShow) {
    const SvgDrawing drawing = Read(Millimetres(
        "<g visibility='hidden'><rect id='a' width='1' height='1'/>"
        "<rect x='10' width='2' height='2' style='visibility:visible'/></g>"
        "<g style='display:none'><rect x='20' width='1' height='1' display='inline'/></g>"
        "<rect x='30' width='1' height='1' fill='none'/>"
        "<rect x='40' width='1' height='1' fill='none' stroke='red' stroke-width='0'/>"
        "<line x1='0' y1='0' x2='5' y2='0'/>"
        "<text>words</text><image href='a.png'/><text>more</text><clipPath/><mask/>"
        "<marker/><pattern/>"));
    // The three unpainted elements are the unfilled rect, the rect with a zero stroke width, and
    // the line, which has no stroke. Text, images and the definition-only elements are each
    // counted by their element name.
    ASSERT_EQ(drawing.shapes.pieces.size(), 1u);
    ExpectPoints(Straight(drawing)[0], {{10, 0}, {12, 0}, {12, -2}, {10, -2}, {10, 0}});
    EXPECT_EQ(drawing.skipped, (std::map<std::string, std::size_t>{{"hidden", 2},
                                                                   {"unpainted", 3},
                                                                   {"text", 2},
                                                                   {"image", 1},
                                                                   {"clipPath", 1},
                                                                   {"mask", 1},
                                                                   {"marker", 1},
                                                                   {"pattern", 1}}));
}

// The sheet's rules sit between presentation attributes and the style attribute. A class rule
// overrides fill='black', and style='fill: black' overrides a class rule.
TEST(SvgReader, AppliesTheStyleSheetBetweenAttributesAndStyle) {
    const SvgDrawing drawing = Read(Millimetres(
        "<style>.cut { fill: none; stroke: red } .ghost { fill: none } #gone { display: none }"
        " rect.shown { visibility: visible }</style>"
        "<path class='cut' d='M0 0 H10'/>"
        "<path class='ghost' d='M0 5 H10'/>"
        "<path class='ghost' style='fill: black' d='M0 8 H10'/>"
        "<path id='gone' class='cut' d='M0 10 H10'/>"
        "<path class='cut' fill='black' d='M0 20 H10'/>"));
    // Five paths but three pieces: the ghost without a style paints nothing, and #gone is hidden
    // by the sheet.
    const auto straight = Straight(drawing);
    ASSERT_EQ(straight.size(), 3u);
    ExpectPoints(straight[0], {{0, 0}, {10, 0}});             // stroked, not filled
    ExpectPoints(straight[1], {{0, -8}, {10, -8}, {0, -8}});  // style beats class
    ExpectPoints(straight[2], {{0, -20}, {10, -20}});         // class beats attribute
    EXPECT_EQ(drawing.skipped.at("unpainted"), 1u);
    EXPECT_EQ(drawing.skipped.at("hidden"), 1u);
}

// The first path breaks off at "L20", which lacks its y, so the segments before it are kept. The
// second breaks off at 1e308, which is outside the numbers path data accepts. The circle's radius
// 'nan' is not a number, so the circle is empty.
TEST(SvgReader, KeepsThePartOfAPathBeforeItsDataBreaksOff) {
    const SvgDrawing drawing =
        Read(Millimetres("<path d='M0 0 L10 0 L10 10 L20' fill='none' stroke='red'/>"
                         "<path d='M0 50 L1e308 0' stroke='red'/><circle r='nan' stroke='red'/>"));
    // Only the first path is checked. It is stroked and unfilled, so it is kept open: three
    // points, with no closing line.
    ExpectPoints(Straight(drawing)[0], {{0, 0}, {10, 0}, {10, -10}});
    EXPECT_EQ(drawing.skipped.at("path cut short"), 2u);
    EXPECT_EQ(drawing.skipped.at("empty circle"), 1u);
}

// One refused document: a label for the trace, the document, and the start of the expected
// message.
struct BadCase {
    const char* name;
    std::string svg;
    const char* message;
};

// In the laughs document each entity repeats the one before ten times. Entity a holds 10 numbers,
// so i would expand to 10^9 of them. The reader must refuse it with a message instead of expanding
// it.
TEST(SvgReader, RefusesBadDocumentsWithAMessage) {
    const std::string laughs =
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a '1 1 1 1 1 1 1 1 1 1'>"
        "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
        "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
        "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
        "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'><!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>"
        "]><svg xmlns='http://www.w3.org/2000/svg'><polyline points='&i;'/></svg>";
    const BadCase cases[] = {
        {"not XML", "this is not a drawing",
         "not an SVG drawing: the XML is not well formed (Start tag expected, '<' not found)"},
        {"empty", "", "not an SVG drawing: the XML is not well formed"},
        {"truncated", "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0 L1 1'/",
         "not an SVG drawing: the XML is not well formed"},
        {"unknown root", "<html><body/></html>", "not an SVG drawing: its root element is <html>"},
        {"billion laughs", laughs, "not an SVG drawing: its entities expand without bound"},
        {"external entity",
         "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>"
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='&x;'/></svg>",
         "not an SVG drawing: the XML is not well formed"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = ReadFails(c.svg);
        // Only the expected prefix is compared, so any detail the XML parser appends after it does
        // not matter.
        EXPECT_EQ(message.compare(0, std::strlen(c.message), c.message), 0) << message;
    }
}

// The external entity sits in a style element and in a text element. Neither stops the reading:
// the path is still drawn and the text is counted as skipped once.
TEST(SvgReader, NeverReadsExternalEntitiesInText) {
    // An external entity in content is neither loaded nor an error: the text is left out.
    const SvgDrawing drawing = Read(
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
        "<svg xmlns='http://www.w3.org/2000/svg'><style>&x;</style><text>&x;</text>"
        "<path d='M0 0 H10' stroke='red'/></svg>");
    EXPECT_EQ(drawing.shapes.pieces.size(), 1u);
    EXPECT_EQ(drawing.skipped.at("text"), 1u);
}

// The first document is over 100 bytes. The second nests six groups, deeper than the limit of 5
// levels. Each fails with its own message.
TEST(SvgReader, BoundsSizeAndDepth) {
    SvgLimits limits;
    limits.maxbytes = 100;
    EXPECT_EQ(
        ReadFails(Millimetres("<path d='M0 0 H10 V10 H0 V0 H10 V10 H0' stroke='red'/>"), limits),
        "the drawing is larger than 100 bytes");
    limits = SvgLimits();
    limits.maxdepth = 5;
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += "<g>";
    deep += "<rect width='1' height='1'/>";
    for (int i = 0; i < 6; ++i) deep += "</g>";
    EXPECT_EQ(ReadFails(Millimetres(deep), limits),
              "the drawing nests elements deeper than 5 levels");
}

// 11 << 20 is 11,534,336 spaces between the two commands. H96 is 96 px = 25.4 mm, and fill='none'
// keeps the line open.
TEST(SvgReader, ReadsPathDataLongerThanTenMegabytes) {
    const std::string data = "M0 0" + std::string(11 << 20, ' ') + "H96";
    const SvgDrawing drawing = Read("<svg xmlns='http://www.w3.org/2000/svg'><path d='" + data +
                                    "' fill='none' stroke='red'/></svg>");
    ASSERT_EQ(drawing.shapes.pieces.size(), 1u);
    ExpectPoints(Straight(drawing)[0], {{0, 0}, {25.4, 0}});
}

// The root's xmlns and the path's style both come from internal entities. They must be expanded
// before the namespace is checked and before the style is parsed.
TEST(SvgReader, ReadsDocumentsWhoseNamespacesComeFromEntities) {
    const SvgDrawing drawing = Read(
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>"
        "<!ENTITY st 'fill:none;stroke:red'>]>"
        "<svg xmlns='&ns_svg;'><path style='&st;' d='M0 0 H96'/></svg>");
    ExpectPoints(Straight(drawing)[0], {{0, 0}, {25.4, 0}});
}

// An entity whose text is markup yields real elements wherever it is used. Its second use,
// translated 96 units down, lands at world y −25.4.
TEST(SvgReader, DrawsElementsThatInternalEntitiesHold) {
    const SvgDrawing drawing = Read(
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY r \"<path d='M0 0 H96' stroke='red' "
        "fill='none'/>\">]><svg xmlns='http://www.w3.org/2000/svg'><g>&r;</g>"
        "<g transform='translate(0 96)'>&r;</g></svg>");
    const auto straight = Straight(drawing);
    ASSERT_EQ(straight.size(), 2u);
    ExpectPoints(straight[0], {{0, 0}, {25.4, 0}});
    ExpectPoints(straight[1], {{0, -25.4}, {25.4, -25.4}});
}

// Worked numbers: the style's translate(10px, 0) rotate(90deg) takes (10, 0) to (0, 10) and then
// to (10, 10) on the screen. Rotating by 90 about the origin (10, 0) takes (0, 0) to (10, −10).
// The origin 'right bottom' resolves to (100, 100) here, so scale(2) takes (0, 0) to 2·(0 − 100) +
// 100 = −100.
TEST(SvgReader, AppliesTransformsFromStyleAboutTheirOrigin) {
    const SvgDrawing drawing = Read(Millimetres(
        "<style>#a { transform: translate(10px, 0) rotate(90deg) }</style>"
        "<path id='a' d='M0 0 H10' stroke='red' fill='none'/>"
        "<path d='M0 0 H10' transform='rotate(90)' transform-origin='10 0' stroke='red' "
        "fill='none'/>"
        "<path d='M0 0 H10' transform='scale(2)' transform-origin='right bottom' stroke='red' "
        "fill='none'/>"));
    const auto straight = Straight(drawing);
    ASSERT_EQ(straight.size(), 3u);
    ExpectPoints(straight[0], {{10, 0}, {10, -10}});
    ExpectPoints(straight[1], {{10, 10}, {10, 0}});
    ExpectPoints(straight[2], {{-100, 100}, {-80, 100}});
}

}  // namespace

namespace {

// A drawing with straight pieces before, between and after curved ones, an arc, a used copy
// and a filled shape, so that the order of pieces and the box both matter.
const std::string kMixed = Millimetres(
    "<path d='M5 5 L20 5 L20 20' fill='none' stroke='black'/>"
    "<path d='M25 35 L30 30 C40 10 50 50 60 30 Q70 10 80 30 A10 5 30 1 0 90 90 L95 95' fill='none' "
    "stroke='black'/>"
    "<defs><path id='p' d='M0 0 q5 -8 10 0 t10 0'/></defs>"
    "<polygon points='10,90 30,70 20,95' fill='red'/>"
    "<use href='#p' x='40' y='70' fill='none' stroke='black'/>"
    "<ellipse cx='70' cy='70' rx='12' ry='4' transform='skewX(20)' fill='green'/>"
    "<line x1='0' y1='99' x2='99' y2='99' stroke='black'/>");

// A path whose segments hold more numbers than the first few blocks of the reader's store.
std::string LongPath() {
    // 16,000 repeats of a cubic, an arc and a line, 15 numbers each, give 240,000 numbers, more
    // than the first few blocks of the reader's store hold.
    std::string d = "M0 0";
    for (int i = 0; i < 16000; ++i) d += " c1 1 2 -1 3 0 a2 1 0 0 1 2 0 l0.5 0.5";
    return Millimetres("<path d='" + d + "' fill='none' stroke='black'/>");
}

// Each document is read twice: once keeping its curves, which are then flattened here, and once
// flattening while reading. The pieces, their ends and kinds, every point and the box must all
// match exactly.
TEST(SvgReader, FlattensAsItReadsIntoTheSamePiecesAsTheKeptShapesGive) {
    for (const std::string& svg : {kMixed, LongPath()})
        for (const double tolerance : {0.0, 0.05}) {
            SCOPED_TRACE(svg.size());
            WholeOptions options;
            options.tolerance = tolerance;
            // The kept shapes, flattened as the conversion flattens them.
            SvgDrawing kept = Read(svg);
            ASSERT_FALSE(kept.shapes.curved.empty());
            // The tolerance comes from WholeTolerance over the kept shapes, the value the
            // flattening reader is expected to arrive at as well.
            const double expected = WholeTolerance(kept.shapes, options);
            // One budget of points is shared by all shapes, and each FlattenShape call draws from
            // it.
            std::size_t budget = options.maxpoints;
            // FlattenShape appends each curved shape's pieces after the straight pieces already in
            // the table. The flattening reader must therefore produce its pieces in that same
            // order.
            for (const Shape& shape : kept.shapes.curved)
                ASSERT_TRUE(
                    FlattenShape(shape.curves, shape.kind, expected, budget, kept.shapes.pieces));

            // The bytes are said to be no longer needed before the curves are flattened: what
            // becomes of them then changes nothing.
            SvgDrawing flat;
            std::string message;
            long line = 0;
            std::string bytes = svg;
            bool released = false;
            // The callback overwrites the input with '#'. Any read of the bytes after release
            // would change the output and break the comparison.
            ASSERT_TRUE(ReadSvgDrawing(bytes.data(), bytes.size(), SvgLimits(), flat, message, line,
                                       &options,
                                       [&bytes, &released] {
                                           bytes.assign(bytes.size(), '#');
                                           released = true;
                                       }))
                << message;
            EXPECT_TRUE(released);
            // Everything was flattened while reading, so no curved shapes remain.
            EXPECT_TRUE(flat.shapes.curved.empty());
            EXPECT_EQ(flat.placed, kept.placed);
            // The box is compared exactly, so both paths must reach it from the same points.
            EXPECT_EQ(flat.shapes.low.x, kept.shapes.low.x);
            EXPECT_EQ(flat.shapes.low.y, kept.shapes.low.y);
            EXPECT_EQ(flat.shapes.high.x, kept.shapes.high.x);
            EXPECT_EQ(flat.shapes.high.y, kept.shapes.high.y);
            const PieceTable& a = flat.shapes.pieces;
            const PieceTable& b = kept.shapes.pieces;
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a.End(k), b.End(k)) << "piece " << k;
                EXPECT_EQ(a.Kind(k), b.Kind(k)) << "piece " << k;
            }
            ASSERT_EQ(a.points().size(), b.points().size());
            for (std::size_t i = 0; i < a.points().size(); ++i) {
                EXPECT_EQ(a.points()[i].x, b.points()[i].x) << "point " << i;
                EXPECT_EQ(a.points()[i].y, b.points()[i].y) << "point " << i;
            }
        }
}

// kMixed needs more than 50 points, so the read fails. The message must be the one TooManyPoints
// builds, as spelled out below.
TEST(SvgReader, StopsFlatteningPastTheBoundOfPoints) {
    WholeOptions options;
    options.maxpoints = 50;
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    EXPECT_FALSE(ReadSvgDrawing(kMixed.data(), kMixed.size(), SvgLimits(), drawing, message, line,
                                &options));
    EXPECT_EQ(message, TooManyPoints(options));
    EXPECT_EQ(message,
              "the drawing needs more than 50 points (lower the precision with a larger "
              "tolerance)");
}

}  // namespace

namespace {

// The pieces of a drawing read with flattening, each as its list of points.
std::vector<std::vector<PlanePoint>> FlatPieces(const std::string& svg) {
    // Reads with default WholeOptions, so curves are flattened and clipped while reading. Failure
    // is only recorded, and the pieces read so far are returned.
    SvgDrawing drawing;
    std::string message;
    long line = 0;
    WholeOptions options;
    EXPECT_TRUE(
        ReadSvgDrawing(svg.data(), svg.size(), SvgLimits(), drawing, message, line, &options))
        << message;
    return Straight(drawing);
}

// The rect's 0..60 square lies in a viewport spanning 20..40 on both axes. Clipping leaves that
// square, whose y of 20..40 becomes −20..−40 in the world.
TEST(SvgReader, NestedViewportsClipWhatTheyHold) {
    // A filled square of 0..60 in a viewport at (20, 20) of 20 x 20 (user units are
    // millimetres, y flipped): only the viewport's square shows, its outline stitched.
    const auto filled =
        FlatPieces(Millimetres("<svg x='20' y='20' width='20' height='20'>"
                               "<rect width='60' height='60' fill='green'/></svg>"));
    ASSERT_EQ(filled.size(), 1u);
    ExpectPoints(filled[0], {{20, -20}, {40, -20}, {40, -40}, {20, -40}, {20, -20}});

    // A stroked line through the viewport keeps its part inside; nested viewports clip by
    // both; a viewport with overflow visible leaves its content to the clip around it.
    const auto stroked = FlatPieces(
        Millimetres("<svg x='20' y='20' width='20' height='20'>"
                    "<line x1='-10' y1='10' x2='50' y2='10' stroke='black'/>"
                    "<svg x='5' width='100' height='100'>"
                    "<line x1='-10' y1='5' x2='50' y2='5' stroke='black'/></svg>"
                    "<svg overflow='visible' width='5' height='5'>"
                    "<line x1='0' y1='15' x2='20' y2='15' stroke='black'/></svg></svg>"));
    // Line one, at y 10 of the viewport, lands at screen y 30 and is clipped to x 20..40. The
    // inner svg at x 5 puts its line at x 25..40, with y 5 at 25. The overflow-visible svg's line,
    // at y 15 (35 on screen), is clipped only by the outer viewport, to x 20..40.
    ASSERT_EQ(stroked.size(), 3u);
    ExpectPoints(stroked[0], {{20, -30}, {40, -30}});
    ExpectPoints(stroked[1], {{25, -25}, {40, -25}});
    ExpectPoints(stroked[2], {{20, -35}, {40, -35}});

    // A viewport wholly outside the one around it shows nothing of what it holds.
    EXPECT_TRUE(FlatPieces(Millimetres("<svg width='10' height='10'><line x1='0' y1='5' x2='50' "
                                       "y2='5' stroke='black'/>"
                                       "<svg x='20' width='10' height='10'><rect width='10' "
                                       "height='10' fill='red'/></svg></svg>"))
                    .size() == 1u);

    // A viewport under a transform clips along its own edges: a circle in a rotated
    // viewport comes out within the rotated square, and one wholly outside not at all.
    const auto rotated = FlatPieces(
        Millimetres("<g transform='rotate(45 50 50)'><svg x='40' y='40' width='20' height='20'>"
                    "<circle cx='10' cy='10' r='12' fill='none' stroke='black'/>"
                    "<circle cx='80' cy='80' r='5' fill='none' stroke='black'/></svg></g>"));
    // h = 10√2 is half the diagonal of the 20 × 20 square. After rotating by 45° about (50, 50),
    // the square is the diamond |dx| + |dy| ≤ h around world (50, −50).
    const double h = 10.0 * std::sqrt(2.0);
    // Every point of every piece must lie in the diamond, up to rounding. The circle at (80, 80)
    // contributes no piece.
    for (const auto& piece : rotated) {
        for (const PlanePoint& p : piece) {
            // Inside the square's diamond around (50, -50): |dx| + |dy| <= h.
            EXPECT_LE(std::fabs(p.x - 50.0) + std::fabs(p.y + 50.0), h + 1e-9);
        }
    }
    // The circle crosses each of the four edges: four arcs.
    EXPECT_EQ(rotated.size(), 4u);
}

TEST(SvgReader, SymbolsClipToTheViewportTheirUseGives) {
    const auto pieces = FlatPieces(Millimetres(
        "<symbol id='s'><rect x='10' y='40' width='120' height='120' fill='green'/></symbol>"
        "<use href='#s' width='50' height='50' x='5'/>"));
    ASSERT_EQ(pieces.size(), 1u);
    ExpectPoints(pieces[0], {{15, -40}, {55, -40}, {55, -50}, {15, -50}, {15, -40}});
}

}  // namespace
