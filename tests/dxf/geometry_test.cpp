// Point equality, distance, pushing and component access: the contracts every chaining and
// joining decision of the reader rests on.
#include <cmath>
#include <limits>

#include "support/dxf_fixtures.h"

namespace {

using dxftest::P;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EqualityCase {
    const char* name;
    Point a;
    Point b;
    bool equal;
};

TEST(PointEquality, ToleranceIsOneTenMillionthPerCoordinateInclusive) {
    const EqualityCase cases[] = {
        {"identical", P(1, 2, 3), P(1, 2, 3), true},
        {"x off by exactly 1e-7", P(0, 0, 0), P(1e-7, 0, 0), true},
        {"y off by exactly 1e-7", P(0, 0, 0), P(0, -1e-7, 0), true},
        {"z off by exactly 1e-7", P(0, 0, 0), P(0, 0, 1e-7), true},
        {"x off by a little more than 1e-7", P(0, 0, 0), P(1.0000001e-7, 0, 0), false},
        {"x off by 2e-7", P(0, 0, 0), P(2e-7, 0, 0), false},
        {"z off by 2e-7", P(0, 0, 0), P(0, 0, 2e-7), false},
        // Per coordinate, not Euclidean: 1e-7 in every coordinate is still equal.
        {"every coordinate off by 1e-7", P(0, 0, 0), P(1e-7, 1e-7, 1e-7), true},
        {"NaN against itself", P(kNaN, 0, 0), P(kNaN, 0, 0), false},
        {"NaN in z only", P(0, 0, kNaN), P(0, 0, 0), false},
        {"NaN on the right", P(5, 5, 5), P(5, kNaN, 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointsEqual(c.a, c.b), c.equal) << c.name;
        EXPECT_EQ(PointsEqual(c.b, c.a), c.equal) << c.name << " (swapped)";
    }
}

TEST(PointDistance, EuclideanIn3DAndZeroWithNaN) {
    EXPECT_DOUBLE_EQ(Distance(P(0, 0, 0), P(3, 4, 0)), 5.0);
    EXPECT_DOUBLE_EQ(Distance(P(1, 2, 3), P(1, 2, 3)), 0.0);
    EXPECT_DOUBLE_EQ(Distance(P(0, 0, 0), P(2, 3, 6)), 7.0);
    // A NaN anywhere gives distance 0, so NaN ends count as meeting at any tolerance.
    EXPECT_EQ(Distance(P(kNaN, 0, 0), P(100, 100, 100)), 0.0);
    EXPECT_EQ(Distance(P(0, 0, 0), P(0, 0, kNaN)), 0.0);
}

TEST(PointIndex, ClampsOutOfRangeIndices) {
    const Point p = P(1, 2, 3);
    EXPECT_EQ(p[-5], 1);
    EXPECT_EQ(p[-1], 1);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
    EXPECT_EQ(p[3], 3);
    EXPECT_EQ(p[1000], 3);
}

TEST(PolylinePush, SkipsOnlyAPointEqualToTheLastOne) {
    Polyline line;
    line.Push(P(0, 0));
    line.Push(P(1e-7, 0));  // equal to the last point: skipped
    line.Push(P(1, 0));
    line.Push(P(0, 0));  // equal to an earlier point, not the last: kept
    line.Push(P(0, 0));
    line.Push(P(kNaN, 0));  // never equal to anything
    line.Push(P(kNaN, 0));
    ASSERT_EQ(line.ps.size(), 5u) << dxftest::Describe(line.ps);
    EXPECT_TRUE(
        dxftest::SamePoints({line.ps.begin(), line.ps.begin() + 3}, {P(0, 0), P(1, 0), P(0, 0)}));
    EXPECT_TRUE(std::isnan(line.ps[3].x));
    EXPECT_TRUE(std::isnan(line.ps[4].x));
}

// In a path, markers are the reader's own copies; a drawing point (z = 0) is never one,
// however far out it lies. Stored in a pattern file, a marker is any x above 9999.
TEST(Markers, InAPathOnlyTheMarkerPointsThemselves) {
    EXPECT_TRUE(IsMarker(kDotMarker));
    EXPECT_TRUE(IsMarker(kDashMarker));
    EXPECT_FALSE(IsMarker(P(9999.5, 0, 0)));
    EXPECT_FALSE(IsMarker(P(12000, 12000, 0)));
    EXPECT_FALSE(IsMarker(P(11000, 11000, 0)));
    EXPECT_FALSE(IsMarker(P(0, 12000, 12000)));
    EXPECT_TRUE(IsStoredMarker(9999.5));
    EXPECT_TRUE(IsStoredMarker(kDotMarker.x));
    EXPECT_FALSE(IsStoredMarker(9999));
    EXPECT_TRUE(dxftest::SamePoints({kDotMarker, kDashMarker},
                                    {P(12000, 12000, 12000), P(11000, 11000, 11000)}));
}

}  // namespace
