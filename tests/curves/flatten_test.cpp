// Flattening: chords within the tolerance, exact end points, and the point cap.
#include "curves/flatten.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curve_checks.h"
#include "curves/nurbs.h"

namespace {

// Largest distance of the true curve from the polyline, measured at many points of the curve
// against the nearest chord.
double Deviation(const std::vector<Point>& polyline, const std::vector<Point>& truth) {
    double worst = 0.0;
    for (const Point& p : truth) {
        double best = 1e300;
        for (std::size_t i = 1; i < polyline.size(); ++i) {
            const Point a = polyline[i - 1], b = polyline[i];
            const Point ab = Sub(b, a), ap = Sub(p, a);
            const double l2 = Dot(ab, ab);
            const double t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, Length(Sub(ap, Scale(ab, t))));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(Flatten, EllipseWithinTolerance) {
    // Ratio 0.3, rotated 30 degrees, from 0.2 to 4 radians.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const Point major{5 * c, 5 * s, 0}, minor{-1.5 * s, 1.5 * c, 0};
    const EllipticArc arc = MakeEllipticArc({1, 2, 0}, major, minor, 0.2, 4.0);
    for (double tolerance : {0.1, 0.01, 0.0001}) {
        SCOPED_TRACE(tolerance);
        std::vector<Point> points;
        ASSERT_TRUE(Flatten(arc, tolerance, 1000000, points));
        ExpectSame(points.front(), arc.startpoint);
        ExpectSame(points.back(), arc.endpoint);
        std::vector<Point> truth;
        for (int i = 0; i <= 4000; ++i) {
            const double t = 0.2 + 3.8 * i / 4000.0;
            truth.push_back(
                Add({1, 2, 0}, Add(Scale(major, std::cos(t)), Scale(minor, std::sin(t)))));
        }
        EXPECT_LE(Deviation(points, truth), tolerance);
        // Not far more points than needed: a circle of radius 5 needs about
        // sweep / (2 acos(1 - tol / 5)) chords.
        const double needed = 3.8 / (2 * std::acos(1 - tolerance / 5));
        EXPECT_LE(points.size(), static_cast<std::size_t>(needed) + 2);
    }
}

TEST(Flatten, RationalCircleWithinTolerance) {
    const NurbsCurve circle = RationalCircle();
    std::vector<Point> points;
    ASSERT_TRUE(Flatten(circle, 0.001, 100000, points));
    ExpectSame(points.front(), {1, 0, 0});
    ExpectSame(points.back(), {1, 0, 0});
    std::vector<Point> truth;
    for (int i = 0; i < 3600; ++i)
        truth.push_back({std::cos(i * M_PI / 1800), std::sin(i * M_PI / 1800), 0});
    EXPECT_LE(Deviation(points, truth), 0.001);
    for (const Point& p : points) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14);
}

TEST(Flatten, SBendWhoseMiddleIsOnTheChord) {
    // Symmetric S: the middle of the curve lies exactly on the chord from end to end.
    NurbsCurve s;
    s.degree = 3;
    s.controlpoints = {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}};
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<Point> points;
    ASSERT_TRUE(Flatten(s, 0.001, 100000, points));
    std::vector<Point> truth;
    for (int i = 0; i <= 2000; ++i) truth.push_back(EvaluateNurbs(s, i / 2000.0));
    EXPECT_LE(Deviation(points, truth), 0.001);
    EXPECT_GT(points.size(), 10u);
}

TEST(Flatten, LinesAndTheCap) {
    std::vector<Point> points;
    ASSERT_TRUE(Flatten(LineCurve{{0, 0, 0}, {1, 1, 0}}, 0.1, 10, points));
    ASSERT_EQ(points.size(), 2u);
    ExpectSame(points[1], {1, 1, 0});
    // A whole circle of radius 1000 at a tolerance of 1e-9 needs millions of points.
    const EllipticArc big = MakeEllipticArc({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, 0, 2 * M_PI);
    points.clear();
    EXPECT_FALSE(Flatten(big, 1e-9, 100000, points));
    NurbsCurve wiggle;
    wiggle.degree = 3;
    wiggle.controlpoints = {{0, 0, 0}, {1, 1000, 0}, {2, -1000, 0}, {3, 0, 0}};
    wiggle.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    points.clear();
    EXPECT_FALSE(Flatten(wiggle, 1e-9, 1000, points));
    EXPECT_LE(points.size(), 1001u);
}

}  // namespace
