#include "dxf/geometry.h"

#include <cmath>

double Point::operator[](int index) const {
    if (index <= 0) return x;
    if (index == 1) return y;
    return z;
}

bool PointsEqual(const Point& a, const Point& b) {
    // Written so that a NaN anywhere makes the comparison fail.
    return std::fabs(a.x - b.x) <= kPointTolerance && std::fabs(a.y - b.y) <= kPointTolerance &&
           std::fabs(a.z - b.z) <= kPointTolerance;
}

double Distance(const Point& a, const Point& b) {
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(a.z) || std::isnan(b.x) ||
        std::isnan(b.y) || std::isnan(b.z)) {
        return 0.0;
    }
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::pow(dx * dx + dy * dy + dz * dz, 0.5);
}

void Polyline::Push(const Point& p) {
    if (!ps.empty() && PointsEqual(ps.back(), p)) return;
    ps.push_back(p);
}
