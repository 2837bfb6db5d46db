// Flattening: chords within the tolerance, exact end points, and the point cap.
#include "curves/flatten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/portable_math.h"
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

// Arcs about as long as one chord allows, on both sides of it: as many chords as the arc
// cosine of the tolerance asks for, whether or not the count is settled without it.
TEST(Flatten, ArcsNearOneChordTakeAsManyChordsAsTheArcCosineAsks) {
    for (double radius : {0.003, 0.5, 3.0, 70.0, 1e4}) {
        for (double tolerance : {1e-4, 0.01, 0.2}) {
            const double step = radius > tolerance
                                    ? std::min(M_PI / 2, 2 * portable::Acos(1 - tolerance / radius))
                                    : M_PI / 2;
            for (double share : {1e-6, 0.5, 0.999, 1 - 1e-9, 1.0, 1 + 1e-12, 1.001, 1.7, 3.2}) {
                const double sweep = std::min(step * share, 6.0);
                // A circular arc, and the same arc squeezed into an ellipse.
                for (double squeeze : {1.0, 0.25}) {
                    const EllipticArc arc = MakeEllipticArc(
                        {1, -2, 0}, {radius, 0, 0}, {0, radius * squeeze, 0}, 0.3, 0.3 + sweep);
                    std::vector<Point> points;
                    ASSERT_TRUE(Flatten(arc, tolerance, 1000, points));
                    const double chords =
                        std::max(1.0, std::ceil((arc.endparam - arc.startparam) / step));
                    EXPECT_EQ(points.size(), static_cast<std::size_t>(chords) + 1)
                        << "radius " << radius << " tolerance " << tolerance << " share " << share;
                }
            }
        }
    }
}

// An arc whose start parameter is not worked out is taken as a single chord only where its
// chords, counted with any start parameter, are one: near the limit from both sides and past
// it, with the rounding of start plus sweep.
TEST(Flatten, ArcsKnownAsOneChordWithoutTheirStartTakeOneChord) {
    // Circles whose radius squared is exact, so that the limit here is the one ArcSteps has.
    for (double radius : {0.5, 3.0, 70.0, 1e4}) {
        for (double tolerance : {1e-4, 0.01, 0.2}) {
            const Point major{radius, 0, 0}, minor{0, radius, 0};
            const double cosine = 1.0 - tolerance / radius;
            const double limit =
                std::min(M_PI / 2.0, 2.0 * std::sqrt(2.0 * (1.0 - cosine))) * (1.0 - 1e-9);
            if (radius > tolerance) {
                EXPECT_TRUE(ArcTakesOneChord(major, minor, limit * 0.5, tolerance));
            }
            for (double offset :
                 {-1e-13, -2e-14, -1.1e-14, -9e-15, -4e-15, -1e-15, 0.0, 1e-15, 4e-15, 2e-14}) {
                for (double sweep : {limit + offset, 1e-15 + offset, 3e-14 + offset,
                                     limit * 1.0001 + offset, limit * 1.5, limit * 1.9}) {
                    if (!ArcTakesOneChord(major, minor, sweep, tolerance)) continue;
                    for (int k = 0; k <= 64; ++k) {
                        const double start = -M_PI + 2.0 * M_PI * k / 64.0 + 1e-3 * (k % 3);
                        const EllipticArc arc{{1, -2, 0},    major, minor, start,
                                              start + sweep, {},    {}};
                        EXPECT_EQ(ArcSteps(arc, tolerance), 1.0)
                            << "radius " << radius << " tolerance " << tolerance << " sweep "
                            << sweep << " start " << start;
                    }
                }
            }
        }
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

// A point of the Bézier curve with the given control points, by repeated interpolation.
Point BezierPoint(std::vector<Point> controls, double t) {
    for (std::size_t n = controls.size(); n > 1; --n)
        for (std::size_t i = 0; i + 1 < n; ++i)
            controls[i] = Add(Scale(controls[i], 1 - t), Scale(controls[i + 1], t));
    return controls[0];
}

TEST(Flatten, BezierCurvesStayWithinTheToleranceBothWays) {
    struct Case {
        const char* name;
        std::vector<Point> controls;
    };
    const Case cases[] = {
        {"straight segment", {{0, 0, 0}, {3, 4, 0}}},
        {"parabola", {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}},
        {"flat-topped quadratic", {{0, 0, 0}, {100, 0.5, 0}, {200, 0, 0}}},
        {"S-bend, middle on the chord", {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}},
        {"loop", {{0, 0, 0}, {15, 10, 0}, {-5, 10, 0}, {10, 0, 0}}},
        {"cusp", {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}}},
        {"quarter circle", {{1, 0, 0}, {1, 0.5523, 0}, {0.5523, 1, 0}, {0, 1, 0}}},
        {"coincident inner points", {{0, 0, 0}, {5, 5, 0}, {5, 5, 0}, {10, 0, 0}}},
        {"sharp hook", {{0, 0, 0}, {40, 0.1, 0}, {-30, 0.2, 0}, {10, 0.3, 0}}},
        {"rising in z", {{0, 0, 0}, {2, 4, 1}, {6, -2, 3}, {8, 0, 8}}},
        {"far from the origin", {{1e5, 1e5, 0}, {1e5 + 3, 1e5 + 9, 0}, {1e5 + 7, 1e5 - 4, 0}}},
    };
    for (const Case& c : cases) {
        for (const double tolerance : {0.1, 0.01, 0.001}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(tolerance));
            const int degree = static_cast<int>(c.controls.size()) - 1;
            std::vector<Point> points;
            ASSERT_TRUE(FlattenBezier(c.controls.data(), degree, tolerance, 1000000, points));
            ASSERT_GE(points.size(), 2u);
            ExpectSame(points.front(), c.controls.front());
            ExpectSame(points.back(), c.controls.back());
            std::vector<Point> truth;
            for (int i = 0; i <= 4000; ++i) truth.push_back(BezierPoint(c.controls, i / 4000.0));
            // Every point of the curve lies near a chord...
            EXPECT_LE(Deviation(points, truth), tolerance);
            // ... and every point of every chord near the curve (the dense polyline of the
            // curve strays from it by less than 1e-5).
            std::vector<Point> along;
            for (std::size_t i = 1; i < points.size(); ++i)
                for (int j = 0; j < 16; ++j)
                    along.push_back(
                        Add(points[i - 1], Scale(Sub(points[i], points[i - 1]), j / 16.0)));
            EXPECT_LE(Deviation(truth, along), tolerance + 1e-5);
        }
    }
}

TEST(Flatten, BezierPiecesAsFewPointsAsTheirBendAsks) {
    // Control points evenly along a line: one chord is exact.
    const Point line[] = {{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {3, 6, 0}};
    std::vector<Point> points;
    ASSERT_TRUE(FlattenBezier(line, 3, 1e-6, 1000, points));
    EXPECT_EQ(points.size(), 2u);
    // A parabola of height 5 over a width of 10 at a tolerance of 0.01: every chord of
    // parameter step h strays 5 h^2 straight across at its middle, so 23 even steps are the
    // fewest that fit (22 leave the chords at the top 0.0103 away).
    const Point parabola[] = {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}};
    points.clear();
    ASSERT_TRUE(FlattenBezier(parabola, 2, 0.01, 1000, points));
    EXPECT_EQ(points.size(), 24u);
    // Past the cap: false, at most the cap's points.
    const Point wiggle[] = {{0, 0, 0}, {1, 1000, 0}, {2, -1000, 0}, {3, 0, 0}};
    points.clear();
    EXPECT_FALSE(FlattenBezier(wiggle, 3, 1e-9, 1000, points));
    EXPECT_LE(points.size(), 1000u);
}

TEST(Flatten, BezierCurvesAsCurvesMoveWithTheirControlPoints) {
    // A cubic turned a quarter and doubled: flattened through the curve's own interface, it
    // gives the points of the moved control points, and its box is theirs.
    const BezierCurve cubic{3, {{0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}}};
    Affine turn;
    turn.m[0][0] = 0, turn.m[0][1] = -2, turn.m[1][0] = 2, turn.m[1][1] = 0;
    turn.t[0] = 5;
    const Curve moved = Transformed(cubic, turn);
    const BezierCurve& placed = std::get<BezierCurve>(moved);
    ExpectSame(placed.controls[1], {1, 2, 0});
    ExpectSame(placed.controls[3], {3, 8, 0});
    std::vector<Point> points, direct;
    ASSERT_TRUE(Flatten(moved, 0.01, 1000, points));
    ASSERT_TRUE(FlattenBezier(placed.controls, 3, 0.01, 1000, direct));
    ASSERT_EQ(points.size(), direct.size());
    for (std::size_t i = 0; i < points.size(); ++i) ExpectSame(points[i], direct[i]);
    Point lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    ExtendBounds(moved, lo, hi);
    ExpectSame(lo, {1, 0, 0});
    ExpectSame(hi, {7, 8, 0});
}

}  // namespace
