#include "dxf/geometry.h"

#include <cmath>

double Distance(const Point& a, const Point& b) {
    if (HasNaN(a) || HasNaN(b)) return 0.0;
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::pow(dx * dx + dy * dy + dz * dz, 0.5);
}

bool DistanceBelow(const Point& a, const Point& b, double slack) {
    // The square root of the same sum, rounded correctly, lies within half a unit in the
    // last place of the exact root, and glibc's pow within about one unit: wherever sqrt
    // finds the root below slack, or above it, by a relative 1e-14 (dozens of units), pow
    // finds it on the same side. Only a root that close to slack, a slack outside the
    // normal doubles, or a NaN sum (which fails both tests) asks pow.
    if (HasNaN(a) || HasNaN(b)) return 0.0 < slack;
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    const double sum = dx * dx + dy * dy + dz * dz;
    if (slack >= 1e-290 && slack <= 1e290) {
        const double root = std::sqrt(sum);
        if (root < slack * (1 - 1e-14)) return true;
        if (root > slack * (1 + 1e-14)) return false;
    }
    return std::pow(sum, 0.5) < slack;
}
