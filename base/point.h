// A point of a drawing or a stitching path, and the marker points a path carries in place
// of stitches. The markers are part of the pattern file format: a DASH marker between two
// points records a jump (tie-off, move, no stitches), a DOT marker a tie-off, and every
// reader of pattern files knows them by their coordinates.
#pragma once

#include <cstddef>
#include <cstring>

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Component by index: 0 = x, 1 = y, 2 = z; out-of-range indices clamp to x or z.
    double operator[](int index) const {
        if (index <= 0) return x;
        if (index == 1) return y;
        return z;
    }
};

// Marker points stand between the two ends of a DOT or DASH piece inside a path. Only the
// reader puts them there, as exact copies of kDotMarker and kDashMarker: a path in memory
// knows them by that, so a drawing point (z = 0) is never taken for one, however far out it
// lies.
constexpr Point kDotMarker{12000.0, 12000.0, 12000.0};
constexpr Point kDashMarker{11000.0, 11000.0, 11000.0};

// True when p is an exact copy of marker (every coordinate equal).
inline bool IsCopyOf(const Point& p, const Point& marker) {
    return p.x == marker.x && p.y == marker.y && p.z == marker.z;
}

inline bool IsMarker(const Point& p) {
    // Both markers lie at z 11000 and up, drawing points at 0: one comparison settles most.
    if (!(p.z >= kDashMarker.z)) return false;
    return IsCopyOf(p, kDotMarker) || IsCopyOf(p, kDashMarker);
}

// A pattern file keeps only x and y, and its readers know a marker by its x: every position
// a pattern holds is centred and sized to at most 100 units, far inside kMarkerLimit.
constexpr double kMarkerLimit = 9999.0;

inline bool IsStoredMarker(double x) { return x > kMarkerLimit; }

// x and y of a point side by side in one value, for walks that treat both alike (GCC and Clang
// vector extensions): each of the two is rounded as a double on its own, so the results are
// those of two separate operations.
typedef double XYPair __attribute__((vector_size(16)));

// x and y of a point of any type that holds them as its first two doubles (Point, PlanePoint).
template <class P>
inline XYPair PairOf(const P& p) {
    static_assert(offsetof(P, y) == offsetof(P, x) + sizeof(double), "x and y side by side");
    XYPair xy;
    std::memcpy(&xy, &p.x, sizeof xy);
    return xy;
}
