#include "dxf/geometry.h"

#include <cmath>

double Distance(const Point& a, const Point& b) {
    if (HasNaN(a) || HasNaN(b)) return 0.0;
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::pow(dx * dx + dy * dy + dz * dz, 0.5);
}
