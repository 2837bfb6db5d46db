// Points and polylines of a converted drawing, and the comparisons every stage of the
// reader shares. The tolerances here decide which pieces chain and join, so they are
// exact contracts: change them and every stored conversion changes.
#pragma once

#include <vector>

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Component by index: 0 = x, 1 = y, 2 = z; out-of-range indices clamp to x or z.
    double operator[](int index) const;
};

// Marker points stand between the two ends of a DOT or DASH piece inside a path.
// Every later stage recognises them only by x > kMarkerLimit, so a drawing point that far
// out counts as a marker too.
constexpr double kMarkerLimit = 9999.0;
constexpr Point kDotMarker{12000.0, 12000.0, 12000.0};
constexpr Point kDashMarker{11000.0, 11000.0, 11000.0};

inline bool IsMarker(const Point& p) { return p.x > kMarkerLimit; }

// Per-coordinate tolerance of point equality.
constexpr double kPointTolerance = 1e-7;

// Equal when every coordinate differs by at most 1e-7 and none is NaN.
bool PointsEqual(const Point& a, const Point& b);

// Euclidean distance in 3-D as pow(dx*dx + dy*dy + dz*dz, 0.5); 0 when any coordinate is NaN.
double Distance(const Point& a, const Point& b);

struct Polyline {
    std::vector<Point> ps;

    // Appends p unless it equals the current last point.
    void Push(const Point& p);
};
