// NURBS evaluation on curves with known answers, the checks of a drawing's spline data, and
// interpolation through fit points.
#include "curves/nurbs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curve_checks.h"

namespace {

TEST(Nurbs, RationalCircleLiesOnTheCircle) {
    NurbsCurve circle = RationalCircle();
    std::string why;
    ASSERT_TRUE(NormaliseNurbs(circle, why)) << why;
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
    EXPECT_GT(std::hypot(EvaluateNurbs(circle, 0.125).x, EvaluateNurbs(circle, 0.125).y), 1.01);
}

TEST(Nurbs, ClampedCubicBezier) {
    NurbsCurve c;
    c.degree = 3;
    c.controlpoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    c.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::string why;
    ASSERT_TRUE(NormaliseNurbs(c, why));
    ExpectNear(EvaluateNurbs(c, 0), {0, 0, 0}, 0);
    ExpectNear(EvaluateNurbs(c, 1), {4, 0, 0}, 1e-15);
    // Bezier at t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    ExpectNear(EvaluateNurbs(c, 0.5), {2, 1.5, 0}, 1e-15);
    // Partition of unity in every span.
    double basis[4];
    BasisFunctions(c, FindSpan(c, 0.3), 0.3, basis);
    EXPECT_NEAR(basis[0] + basis[1] + basis[2] + basis[3], 1.0, 1e-15);
}

TEST(Nurbs, FindSpanKeepsToTheDomain) {
    NurbsCurve c;
    c.degree = 2;
    c.controlpoints.resize(5);
    c.knots = {0, 0, 0, 1, 2, 3, 3, 3};
    EXPECT_EQ(FindSpan(c, -1), 2);
    EXPECT_EQ(FindSpan(c, 0), 2);
    EXPECT_EQ(FindSpan(c, 0.5), 2);
    EXPECT_EQ(FindSpan(c, 1), 3);
    EXPECT_EQ(FindSpan(c, 2.5), 4);
    EXPECT_EQ(FindSpan(c, 3), 4);
    EXPECT_EQ(FindSpan(c, 7), 4);
}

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
        EXPECT_EQ(why.empty(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(curve.degree, c.degreeafter);
        EXPECT_EQ(curve.knots.size(), curve.controlpoints.size() + curve.degree + 1);
        EXPECT_EQ(!curve.weights.empty(), c.weightsafter);
    }
    NurbsCurve infinite;
    infinite.controlpoints = {{0, 0, 0}, {INFINITY, 0, 0}};
    std::string why;
    EXPECT_FALSE(NormaliseNurbs(infinite, why));
}

TEST(Nurbs, InterpolationPassesThroughEveryFitPoint) {
    const std::vector<Point> fit = {{0, 0, 0},  {1, 1, 0}, {2, 0, 0}, {2, 0, 0},
                                    {3, -1, 0}, {5, 0, 0}, {6, 2, 0}};
    NurbsCurve curve = InterpolatePoints(fit, 3);
    std::string why;
    ASSERT_TRUE(NormaliseNurbs(curve, why)) << why;
    EXPECT_EQ(curve.degree, 3);
    ASSERT_EQ(curve.controlpoints.size(), 6u);  // the repeated point counted once
    ExpectSame(curve.controlpoints.front(), fit.front());
    ExpectSame(curve.controlpoints.back(), fit.back());
    // Each fit point is on the curve: the nearest of many samples lies on it.
    for (const Point& p : fit) {
        double nearest = 1e9;
        for (int i = 0; i <= 20000; ++i) {
            const Point q = EvaluateNurbs(curve, i / 20000.0);
            nearest = std::min(nearest, std::hypot(q.x - p.x, q.y - p.y));
        }
        EXPECT_LT(nearest, 1e-3) << p.x << "," << p.y;
    }
    // Two points make a line, one point no curve.
    EXPECT_EQ(InterpolatePoints({{0, 0, 0}, {1, 0, 0}}, 3).degree, 1);
    EXPECT_TRUE(InterpolatePoints({{1, 1, 0}, {1, 1, 0}}, 3).controlpoints.empty());
}

}  // namespace
