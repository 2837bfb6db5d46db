#include "dxf/geometry.h"

#include <cmath>

double Distance(const Point& a, const Point& b) {
    if (HasNaN(a) || HasNaN(b)) return 0.0;
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::pow(dx * dx + dy * dy + dz * dz, 0.5);
}

bool WithinSlack(const Point& a, const Point& b, double slack) {
    // Most pairs of ends are far apart, and one coordinate shows it without the pow: when
    // |fl(dx)| >= 2 * slack, rounding being monotonic gives fl(dx * dx) >= fl(4 * slack^2)
    // (no underflow while slack >= 1e-100), adding the other non-negative squares cannot
    // make the sum smaller, and the square root of that is about 2 * slack: never below
    // slack. A difference that is infinite gives an infinite or NaN distance, never below
    // slack either. Only a NaN coordinate, which makes Distance 0, must go the full way
    // (and fails the comparisons by itself where it is the difference that is NaN).
    if (slack >= 1e-100 && !HasNaN(a) && !HasNaN(b)) {
        const double limit = 2 * slack;
        if (std::fabs(a.x - b.x) >= limit || std::fabs(a.y - b.y) >= limit ||
            std::fabs(a.z - b.z) >= limit) {
            return false;
        }
    }
    return Distance(a, b) < slack;
}

int FirstMeetingEnds(const Point& pfront, const Point& pback, const Point& qfront,
                     const Point& qback, double slack) {
    if (WithinSlack(pfront, qfront, slack)) return 0;
    if (WithinSlack(pfront, qback, slack)) return 1;
    if (WithinSlack(pback, qfront, slack)) return 2;
    if (WithinSlack(pback, qback, slack)) return 3;
    return -1;
}

void Polyline::Push(const Point& p) {
    if (!ps.empty() && PointsEqual(ps.back(), p)) return;
    ps.push_back(p);
}
