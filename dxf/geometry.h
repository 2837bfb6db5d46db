// Points and polylines of a converted drawing, and the comparisons every stage of the
// reader shares. The tolerances here decide which pieces chain and join, so they are
// exact contracts: change them and every stored conversion changes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/point.h"

// True when the two points are the same bit patterns (unlike ==, tells 0 from -0 and
// matches a NaN with itself): for finding a stored copy of a point again.
inline bool SameBits(const Point& a, const Point& b) {
    static_assert(sizeof(Point) == 3 * sizeof(std::uint64_t), "Point is three doubles");
    std::uint64_t u[3], v[3];
    std::memcpy(u, &a, sizeof u);
    std::memcpy(v, &b, sizeof v);
    return u[0] == v[0] && u[1] == v[1] && u[2] == v[2];
}

// True when a coordinate is NaN.
inline bool HasNaN(const Point& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// Per-coordinate tolerance of point equality.
constexpr double kPointTolerance = 1e-7;

// Equal when every coordinate differs by at most 1e-7 and none is NaN (written so that a
// NaN anywhere makes a comparison, and so the whole test, fail).
inline bool PointsEqual(const Point& a, const Point& b) {
    return std::fabs(a.x - b.x) <= kPointTolerance && std::fabs(a.y - b.y) <= kPointTolerance &&
           std::fabs(a.z - b.z) <= kPointTolerance;
}

// True when a and b differ by more than 3e-7 in some coordinate: then no point equals
// (PointsEqual) both of them. Equality allows a rounded difference of at most 1e-7 per
// coordinate, so a real one of hardly more, and a point equal to both would bring a and b
// within about 2e-7 of each other in every coordinate.
inline bool ClearlyApart(const Point& a, const Point& b) {
    constexpr double kApart = 3 * kPointTolerance;
    return std::fabs(a.x - b.x) > kApart || std::fabs(a.y - b.y) > kApart ||
           std::fabs(a.z - b.z) > kApart;
}

// Euclidean distance in 3-D as pow(dx*dx + dy*dy + dz*dz, 0.5); 0 when any coordinate is NaN.
double Distance(const Point& a, const Point& b);

// Distance(a, b) < slack, with the same result, nearly always without the pow.
bool DistanceBelow(const Point& a, const Point& b, double slack);

// Distance(a, b) < slack, with the same result but without the pow for most far pairs.
// Inline: consolidation and the arcs ask it millions of times, nearly always for a far pair.
inline bool WithinSlack(const Point& a, const Point& b, double slack) {
    // Most pairs of ends are far apart, and one coordinate shows it without the pow: when
    // |fl(dx)| >= 2 * slack, rounding being monotonic gives fl(dx * dx) >= fl(4 * slack^2)
    // (no underflow while slack >= 1e-100), adding the other non-negative squares cannot
    // make the sum smaller, and the square root of that is about 2 * slack: never below
    // slack. A difference that is infinite gives an infinite or NaN distance, never below
    // slack either. Only a NaN coordinate, which makes Distance 0, must go the full way
    // (and fails the comparisons by itself where it is the difference that is NaN). The
    // NaN test comes only for a pair found far apart: a sum of the six coordinates that is
    // not NaN shows that none of them is, and only a NaN sum (a NaN, or infinities of both
    // signs) asks each coordinate.
    if (slack >= 1e-100) {
        const double limit = 2 * slack;
        if ((std::fabs(a.x - b.x) >= limit || std::fabs(a.y - b.y) >= limit ||
             std::fabs(a.z - b.z) >= limit) &&
            (!std::isnan(a.x + a.y + a.z + b.x + b.y + b.z) || (!HasNaN(a) && !HasNaN(b)))) {
            return false;
        }
    }
    return DistanceBelow(a, b, slack);
}

// Which end pair of two polylines lies closer than slack (WithinSlack), testing in the fixed
// order 0: front-front, 1: front-back, 2: back-front, 3: back-back (p's end named first);
// -1 when none does. The order decides how consolidation orients a join.
inline int FirstMeetingEnds(const Point& pfront, const Point& pback, const Point& qfront,
                            const Point& qback, double slack) {
    if (WithinSlack(pfront, qfront, slack)) return 0;
    if (WithinSlack(pfront, qback, slack)) return 1;
    if (WithinSlack(pback, qfront, slack)) return 2;
    if (WithinSlack(pback, qback, slack)) return 3;
    return -1;
}

struct Polyline {
    std::vector<Point> ps;
    // Set by a maker that knows no two neighbouring points of ps are equal (PointsEqual), so
    // that whoever relies on it need not compare them again; false tells nothing.
    bool clean = false;

    // Appends p unless it equals the current last point. Inline: an arc pushes each of its
    // points.
    void Push(const Point& p) {
        if (!ps.empty() && PointsEqual(ps.back(), p)) return;
        ps.push_back(p);
    }
};
