// NURBS evaluation on curves with known answers, the checks of a drawing's spline data, and
// interpolation through fit points.
#include "curves/nurbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curve_checks.h"

namespace {

// Samples the whole parameter range at 1001 points and checks each is at radius 1. The three
// checks below pin the quarters: 0.25 gives (0, 1), 0.5 gives (-1, 0), and 1.0 comes back to the
// start (1, 0).
TEST(Nurbs, RationalCircleLiesOnTheCircle) {
    NurbsCurve circle = RationalCircle();
    std::string why;
    // The curve is normalised before evaluation. On failure, why holds the reason that the
    // assertion prints.
    ASSERT_TRUE(NormaliseNurbs(circle, why)) << why;
    // The circle's weights are not all ones, so normalising keeps them; the "unit weights dropped"
    // case below shows all-one weights being removed.
    ASSERT_FALSE(circle.weights.empty());
    for (int i = 0; i <= 1000; ++i) {
        const Point p = EvaluateNurbs(circle, i / 1000.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14) << i;
    }
    ExpectNear(EvaluateNurbs(circle, 0.25), {0, 1, 0}, 1e-15);
    ExpectNear(EvaluateNurbs(circle, 0.5), {-1, 0, 0}, 1e-15);
    ExpectNear(EvaluateNurbs(circle, 1.0), {1, 0, 0}, 1e-15);
    // Without its weights the same control points give a rounded square, not a circle.
    circle.weights.clear();
    // With the weights cleared, the point at 0.125 lies more than 1.01 from the origin, so only
    // the weights pull it onto the circle.
    EXPECT_GT(std::hypot(EvaluateNurbs(circle, 0.125).x, EvaluateNurbs(circle, 0.125).y), 1.01);
}

// Four equal knots at each end make the NURBS one Bezier segment, so it starts on the first
// control point and ends on the last. At 0.5: x = (0 + 3*1 + 3*3 + 4) / 8 = 2 and y = (0 + 6 + 6 +
// 0) / 8 = 1.5.
TEST(Nurbs, ClampedCubicBezier) {
    NurbsCurve c;
    c.degree = 3;
    c.controlpoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    c.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::string why;
    ASSERT_TRUE(NormaliseNurbs(c, why));
    // The tolerance is 0 here: the start must come out exact.
    ExpectNear(EvaluateNurbs(c, 0), {0, 0, 0}, 0);
    ExpectNear(EvaluateNurbs(c, 1), {4, 0, 0}, 1e-15);
    // Bezier at t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    ExpectNear(EvaluateNurbs(c, 0.5), {2, 1.5, 0}, 1e-15);
    // Partition of unity in every span.
    double basis[4];
    // For a cubic, BasisFunctions writes degree + 1 = 4 values for the span that FindSpan picks at
    // 0.3, so a four-element array is enough.
    BasisFunctions(c, FindSpan(c, 0.3), 0.3, basis);
    EXPECT_NEAR(basis[0] + basis[1] + basis[2] + basis[3], 1.0, 1e-15);
}

// Knots {0,0,0,1,2,3,3,3} with degree 2 give spans 2 to 4. A parameter in [knot[i], knot[i+1])
// gets span i: 1 gives 3 and 2.5 gives 4. Values below 0 clamp to span 2. The end value 3 and
// anything above it stay in span 4, the last span that is not empty.
TEST(Nurbs, FindSpanKeepsToTheDomain) {
    NurbsCurve c;
    c.degree = 2;
    c.controlpoints.resize(5);
    c.knots = {0, 0, 0, 1, 2, 3, 3, 3};
    // Parameter -1 is outside the domain on the low side.
    EXPECT_EQ(FindSpan(c, -1), 2);
    EXPECT_EQ(FindSpan(c, 0), 2);
    EXPECT_EQ(FindSpan(c, 0.5), 2);
    EXPECT_EQ(FindSpan(c, 1), 3);
    EXPECT_EQ(FindSpan(c, 2.5), 4);
    EXPECT_EQ(FindSpan(c, 3), 4);
    // Parameter 7 is outside the domain on the high side.
    EXPECT_EQ(FindSpan(c, 7), 4);
}

// ok is the expected return value. degreeafter and weightsafter are only checked when ok is true.
// In the degree cases the degree becomes points - 1 when it is too high (5 with 3 points gives 2)
// and 3 when it is zero.
TEST(Nurbs, NormalisingDrawingData) {
    struct {
        const char* name;
        int degree;
        std::size_t points;
        std::vector<double> knots;
        std::vector<double> weights;
        bool ok;
        int degreeafter;
        bool weightsafter;
    } cases[] = {
        {"as written", 2, 3, {0, 0, 0, 1, 1, 1}, {1, 0.5, 1}, true, 2, true},
        {"unit weights dropped", 2, 3, {0, 0, 0, 1, 1, 1}, {1, 1, 1}, true, 2, false},
        {"wrong weight count ignored", 2, 3, {0, 0, 0, 1, 1, 1}, {1, 2}, true, 2, false},
        {"zero weight ignored", 2, 3, {0, 0, 0, 1, 1, 1}, {1, 0, 1}, true, 2, false},
        {"knots missing: clamped uniform", 3, 5, {}, {}, true, 3, false},
        {"degree too high for the points", 5, 3, {}, {}, true, 2, false},
        {"degree zero", 0, 4, {}, {}, true, 3, false},
        {"decreasing knots", 1, 2, {0, 1, 0.5, 1}, {}, false, 0, false},
        {"no parameter range", 1, 2, {0, 0, 0, 0}, {}, false, 0, false},
        {"one point", 1, 1, {}, {}, false, 0, false},
    };
    // Control points run along x at 0, 1, 2, ..., and y alternates 0, 1, 0, so no two neighbours
    // coincide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NurbsCurve curve;
        curve.degree = c.degree;
        for (std::size_t i = 0; i < c.points; ++i) {
            curve.controlpoints.push_back({static_cast<double>(i), static_cast<double>(i % 2), 0});
        }
        curve.knots = c.knots;
        curve.weights = c.weights;
        std::string why;
        EXPECT_EQ(NormaliseNurbs(curve, why), c.ok);
        // why is filled exactly when normalising fails.
        EXPECT_EQ(why.empty(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(curve.degree, c.degreeafter);
        // After any successful normalise the knot count matches the control points: for example 3
        // points of degree 2 need 6 knots, and 5 points of degree 3 need 9.
        EXPECT_EQ(curve.knots.size(), curve.controlpoints.size() + curve.degree + 1);
        EXPECT_EQ(!curve.weights.empty(), c.weightsafter);
    }
    // An infinite coordinate makes the whole curve unusable, even though the knots and degree are
    // left at their defaults.
    NurbsCurve infinite;
    infinite.controlpoints = {{0, 0, 0}, {INFINITY, 0, 0}};
    std::string why;
    EXPECT_FALSE(NormaliseNurbs(infinite, why));
}

// The fit points include a repeated point, to check that interpolation does not stall on a
// zero-length step.
TEST(Nurbs, InterpolationPassesThroughEveryFitPoint) {
    const std::vector<Point> fit = {{0, 0, 0},  {1, 1, 0}, {2, 0, 0}, {2, 0, 0},
                                    {3, -1, 0}, {5, 0, 0}, {6, 2, 0}};
    // A default FitEnds gives no end tangents.
    NurbsCurve curve = InterpolateFitPoints(fit, FitEnds());
    std::string why;
    ASSERT_TRUE(NormaliseNurbs(curve, why)) << why;
    EXPECT_EQ(curve.degree, 3);
    ASSERT_EQ(curve.controlpoints.size(), 8u);  // the repeated point counted once, and two more
    // The curve is clamped, so its end control points are the end fit points themselves.
    ExpectSame(curve.controlpoints.front(), fit.front());
    ExpectSame(curve.controlpoints.back(), fit.back());
    // Each fit point is on the curve: the nearest of many samples lies on it.
    for (const Point& p : fit) {
        // No sample lands exactly on a fit point, so the nearest of 20001 samples has to come
        // within 1e-3.
        double nearest = 1e9;
        for (int i = 0; i <= 20000; ++i) {
            const Point q = EvaluateNurbs(curve, i / 20000.0);
            nearest = std::min(nearest, std::hypot(q.x - p.x, q.y - p.y));
        }
        EXPECT_LT(nearest, 1e-3) << p.x << "," << p.y;
    }
    // One point makes no curve.
    EXPECT_TRUE(InterpolateFitPoints({{1, 1, 0}, {1, 1, 0}}, FitEnds()).controlpoints.empty());
}

// Splines a CAD program wrote with both their fit points and the control points it made of
// them (knots at the chord lengths): the fit points alone must give the same control points.
TEST(Nurbs, FitPointsGiveTheCurveOfACadProgram) {
    // control holds the control points that the CAD program wrote for fit and ends.
    struct Case {
        const char* name;
        std::vector<Point> fit;
        FitEnds ends;
        std::vector<Point> control;
    };
    // These tangents are of unit length. Together with the scaled one below, they show that length
    // does not change the result.
    FitEnds both;  // tangents at both ends
    both.hasstart = both.hasend = true;
    both.start = {-0.8122360233169471, -0.5833289315868635, 0};
    both.end = {-0.0360413721468526, -0.9993502986909906, 0};
    FitEnds first;  // a tangent at the start only, not of unit length
    first.hasstart = true;
    first.start = {2 * 0.9514183274466854, 2 * 0.3079012279913022, 0};
    // The closed case repeats its first fit point at the end.
    FitEnds closed;
    closed.closed = true;
    // In every case the number of control points is the number of fit points plus two: 7 to 9, 6
    // to 8, 3 to 5 and 7 to 9.
    const Case cases[] = {
        {"no tangents",
         {{-0.6748121985226609, 2.999547557682159, 0},
          {-2.977244530792576, 1.607622556809893, 0},
          {-1.208557875548868, 0.2575599619788962, 0},
          {-3.060969342875118, -0.7052753769703406, 0},
          {-1.135298664976644, -1.793697934043391, 0},
          {-3.322609380633063, -3.499590980225192, 0},
          {1.104340058231364, -7.319535531491186, 0}},
         FitEnds(),
         {{-0.6748121985226609, 2.999547557682159, 0},
          {-2.036398131611446, 2.569523608990628, 0},
          {-4.524038255299083, 1.783862709509311, 0},
          {0.4079557244657449, 0.1801399025116883, 0},
          {-4.734702936511616, -0.6951810363053812, 0},
          {0.6860352663255553, -1.830916668457324, 0},
          {-6.364407142616306, -4.155340729059665, 0},
          {-1.914075266320932, -6.040759610350885, 0},
          {1.104340058231364, -7.319535531491186, 0}}},
        {"both tangents",
         {{-1160.70828949499, 1466.29959801825, 0},
          {-803.2584206390579, 1216.773557430618, 0},
          {-1263.536333621469, 1021.066859620477, 0},
          {-1297.812348330295, 1896.854333640411, 0},
          {-1493.675290112675, 1867.498328089189, 0},
          {-1449.606128933269, 1436.943592467027, 0}},
         both,
         {{-1160.70828949499, 1466.29959801825, 0},
          {-1278.733898858219, 1381.536363400083, 0},
          {-393.9544459252916, 1231.131526494542, 0},
          {-1793.156271927829, 719.5692228288901, 0},
          {-936.5505143705686, 1967.430418368798, 0},
          {-1656.363244849998, 1879.620298503901, 0},
          {-1444.406509911975, 1581.117926364117, 0},
          {-1449.606128933269, 1436.943592467027, 0}}},
        {"start tangent",
         {{0, 0, 0},
          {1522.67200320285, 275.0960618560202, 0},
          {4994.861260930288, 329.5329955163307, 0}},
         first,
         {{0, 0, 0},
          {490.717092713168, 158.8075309082932, 0},
          {2164.905820751131, 388.1223313710202, 0},
          {3837.689038507039, 353.4902462273104, 0},
          {4994.861260930288, 329.5329955163307, 0}}},
        {"closed",
         {{-1.135298664976644, -5.184552823386357, 0},
          {0.4973351706329325, -4.16938947688553, 0},
          {1.721810547340114, -4.922912785628411, 0},
          {2.266021825876639, -4.504288725215701, 0},
          {0.8217688174527835, -6.628805831810213, 0},
          {-0.5387593788885294, -5.320605643020488, 0},
          {-1.135298664976644, -5.184552823386357, 0}},
         closed,
         {{-1.135298664976644, -5.184552823386357, 0},
          {-1.476839932054117, -4.976346816997665, 0},
          {0.6933965948434737, -3.272375518465274, 0},
          {1.433830295746211, -5.424947301661069, 0},
          {3.018639792331153, -3.572852803680145, 0},
          {0.5999523680431931, -8.242281734217539, 0},
          {0.0724465206984408, -5.204275996902797, 0},
          {-1.026599927903641, -5.250816353234804, 0},
          {-1.135298664976644, -5.184552823386357, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // size is the largest distance of any fit point from the first. It makes the tolerance
        // relative: about 5e-9 for the start-tangent case, whose points reach about 5000 away.
        double size = 0;
        for (const Point& p : c.fit) size = std::max(size, Length(Sub(p, c.fit[0])));
        NurbsCurve curve = InterpolateFitPoints(c.fit, c.ends);
        std::string why;
        ASSERT_TRUE(NormaliseNurbs(curve, why)) << why;
        EXPECT_EQ(curve.degree, 3);
        ASSERT_EQ(curve.controlpoints.size(), c.control.size());
        for (std::size_t i = 0; i < c.control.size(); ++i)
            ExpectNear(curve.controlpoints[i], c.control[i], 1e-12 * size);
    }
}

TEST(Nurbs, FitPointsOnALineGiveTheLine) {
    // Two points, and points along one line unevenly spaced: without tangents the curve is
    // the straight line between the ends.
    const std::vector<std::vector<Point>> lines = {
        {{1, 2, 0}, {4, 6, 0}}, {{0, 0, 0}, {1, 2, 0}, {2.5, 5, 0}, {2.75, 5.5, 0}, {4, 8, 0}}};
    // The second line has uneven spacing on purpose, since the knots follow chord lengths.
    for (const std::vector<Point>& fit : lines) {
        SCOPED_TRACE(fit.size());
        NurbsCurve curve = InterpolateFitPoints(fit, FitEnds());
        std::string why;
        ASSERT_TRUE(NormaliseNurbs(curve, why)) << why;
        const Point a = fit.front(), d = Sub(fit.back(), a);
        for (int i = 0; i <= 1000; ++i) {
            const Point p = EvaluateNurbs(curve, i / 1000.0);
            const Point ap = Sub(p, a);
            // A zero cross product of ap and d means p is on the line through the ends. The bound
            // scales with |d|^2 because the cross product does.
            EXPECT_NEAR(ap.x * d.y - ap.y * d.x, 0.0, 1e-12 * Dot(d, d)) << i;
            // t is the position along the chord. Staying within [0, 1] means the curve never
            // overshoots either end.
            const double t = Dot(ap, d) / Dot(d, d);
            EXPECT_GE(t, -1e-15);
            EXPECT_LE(t, 1 + 1e-15);
        }
    }
    // Two points with tangents: the cubic leaves and reaches them along the tangents, a third
    // of the chord from its ends.
    FitEnds ends;
    // The fit points are (0,0) and (3,0), so a third of the chord is 1. The inner control points
    // are start + 1 * (0,1) = (0,1), and end - 1 * (0,-1) = (3,1).
    ends.hasstart = ends.hasend = true;
    ends.start = {0, 5, 0};  // only the direction counts
    ends.end = {0, -1, 0};
    const NurbsCurve arch = InterpolateFitPoints({{0, 0, 0}, {3, 0, 0}}, ends);
    // Two fit points with two tangents give four control points: one cubic segment.
    ASSERT_EQ(arch.controlpoints.size(), 4u);
    ExpectNear(arch.controlpoints[1], {0, 1, 0}, 1e-15);
    ExpectNear(arch.controlpoints[2], {3, 1, 0}, 1e-15);
}

}  // namespace
