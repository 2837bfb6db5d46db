// Comparisons shared by the curve tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "curves/curve.h"

inline void ExpectNear(const Point& a, const Point& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectSame(const Point& a, const Point& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// The full unit circle as a rational quadratic curve: nine control points on the square
// around it, corner weights sqrt(1/2).
inline NurbsCurve RationalCircle() {
    const double w = std::sqrt(0.5);
    NurbsCurve c;
    c.degree = 2;
    c.controlpoints = {{1, 0, 0},   {1, 1, 0},  {0, 1, 0},  {-1, 1, 0}, {-1, 0, 0},
                       {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
    c.weights = {1, w, 1, w, 1, w, 1, w, 1};
    c.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return c;
}
