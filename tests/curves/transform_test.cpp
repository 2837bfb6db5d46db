// Affine maps and the object coordinate system of 2-D entities.
#include "curves/transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "curve_checks.h"
#include "curves/curve.h"

namespace {

TEST(ObjectToWorld, ArbitraryAxisRule) {
    struct {
        Point extrusion;
        Point xaxis;
        Point yaxis;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // Mirrored drawings: x turns round, y stays.
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        // Far from the world z axis: x = world z x extrusion.
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Zero length: the default plane.
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.extrusion.x << "," << c.extrusion.y << "," << c.extrusion.z);
        const Affine ocs = Affine::ObjectToWorld(c.extrusion);
        ExpectNear(ocs.Apply({1, 0, 0}), c.xaxis, 1e-15);
        ExpectNear(ocs.Apply({0, 1, 0}), c.yaxis, 1e-15);
    }
    // Near the z axis (within 1/64) the world y axis is used.
    const Point tilted{0.01, 0.0, 1.0};
    const Affine ocs = Affine::ObjectToWorld(tilted);
    const Point x = ocs.ApplyLinear({1, 0, 0});
    const Point expected = Cross({0, 1, 0}, Scale(tilted, 1.0 / Length(tilted)));
    ExpectNear(x, Scale(expected, 1.0 / Length(expected)), 1e-15);
}

TEST(Affine, CompositionAppliesTheFirstMapFirst) {
    const Affine move = Affine::Translation(10, 0, 0);
    const Affine turn = Affine::RotationZ(M_PI / 2);
    ExpectNear(turn.After(move).Apply({1, 0, 0}), {0, 11, 0}, 1e-12);
    ExpectNear(move.After(turn).Apply({1, 0, 0}), {10, 1, 0}, 1e-12);
    EXPECT_DOUBLE_EQ(Affine::Scaling(-1, 2, 1).Determinant(), -2.0);
}

TEST(EllipticArc, MirroredArcRunsTheOtherWay) {
    // An ARC of 0..90 degrees, radius 2 around (3, 0) with extrusion (0, 0, -1) lies around
    // (-3, 0) and runs from (-5, 0) to (-3, 2): clockwise as seen from above.
    const EllipticArc arc = MakeEllipticArc({3, 0, 0}, {2, 0, 0}, {0, 2, 0}, 0, M_PI / 2);
    const Curve mirrored = Transformed(arc, Affine::ObjectToWorld({0, 0, -1}));
    const EllipticArc& out = std::get<EllipticArc>(mirrored);
    ExpectNear(out.centre, {-3, 0, 0}, 1e-15);
    ExpectNear(out.startpoint, {-5, 0, 0}, 1e-15);
    ExpectNear(out.endpoint, {-3, 2, 0}, 1e-15);
}

TEST(EllipticArc, SweepsAndWholeCurves) {
    struct {
        double start, end, sweep;
        bool whole;
    } cases[] = {
        {0, M_PI / 2, M_PI / 2, false},
        {350 * M_PI / 180, 10 * M_PI / 180, 20 * M_PI / 180, false},  // across zero
        {0, 2 * M_PI, 2 * M_PI, true},
        {1, 1, 2 * M_PI, true},  // no range: the whole curve
    };
    for (const auto& c : cases) {
        const EllipticArc arc = MakeEllipticArc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.start, c.end);
        EXPECT_NEAR(arc.endparam - arc.startparam, c.sweep, 1e-12);
        if (c.whole) ExpectSame(arc.startpoint, arc.endpoint);
    }
}

TEST(BulgeArc, QuarterCircleEndsOnItsVertices) {
    const double bulge = std::tan(M_PI / 8);  // a quarter turn, counter-clockwise
    EllipticArc arc;
    ASSERT_TRUE(MakeBulgeArc({1, 0, 0}, {0, 1, 0}, bulge, arc));
    ExpectNear(arc.centre, {0, 0, 0}, 1e-15);
    EXPECT_NEAR(arc.endparam - arc.startparam, M_PI / 2, 1e-15);
    ExpectSame(arc.startpoint, {1, 0, 0});
    ExpectSame(arc.endpoint, {0, 1, 0});
    // Its middle is on the circle, away from the origin side of the chord.
    const double t = 0.5 * (arc.startparam + arc.endparam);
    const Point middle =
        Add(arc.centre, Add(Scale(arc.major, std::cos(t)), Scale(arc.minor, std::sin(t))));
    ExpectNear(middle, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);

    // The same ends clockwise: the centre moves to (1, 1), the middle towards the origin.
    ASSERT_TRUE(MakeBulgeArc({1, 0, 0}, {0, 1, 0}, -bulge, arc));
    ExpectNear(arc.centre, {1, 1, 0}, 1e-15);
    const Point inner =
        Add(arc.centre, Add(Scale(arc.major, std::cos(t)), Scale(arc.minor, std::sin(t))));
    ExpectNear(inner, {1 - std::sqrt(0.5), 1 - std::sqrt(0.5), 0}, 1e-15);

    // A half circle (bulge 1) and the straight and empty edges.
    ASSERT_TRUE(MakeBulgeArc({0, 0, 0}, {2, 0, 0}, 1.0, arc));
    ExpectNear(arc.centre, {1, 0, 0}, 1e-15);
    EXPECT_FALSE(MakeBulgeArc({0, 0, 0}, {2, 0, 0}, 0.0, arc));
    EXPECT_FALSE(MakeBulgeArc({1, 1, 0}, {1, 1, 0}, 0.5, arc));
}

}  // namespace
