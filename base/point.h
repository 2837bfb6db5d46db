// A point of a drawing or a stitching path, and the marker points a path carries in place
// of stitches. The markers are part of the pattern file format: a DASH marker between two
// points records a jump (tie-off, move, no stitches), a DOT marker a tie-off, and every
// reader of pattern files knows them by their coordinates.
#pragma once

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

// Marker points stand between the two ends of a DOT or DASH piece inside a path.
// Every later stage recognises them only by x > kMarkerLimit, so a drawing point that far
// out counts as a marker too.
constexpr double kMarkerLimit = 9999.0;
constexpr Point kDotMarker{12000.0, 12000.0, 12000.0};
constexpr Point kDashMarker{11000.0, 11000.0, 11000.0};

inline bool IsMarker(const Point& p) { return p.x > kMarkerLimit; }
