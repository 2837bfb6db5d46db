// Affine maps of 3-D space: how an entity's own coordinates (object coordinates, block
// coordinates) become world coordinates. Curves are transformed exactly (lines by their
// ends, elliptic arcs by centre and axes, NURBS by their control points), never by points.
#pragma once

#include <cmath>

#include "base/point.h"

struct Affine {
    // Row-major 3 x 3 linear part and the translation: p' = m * p + t.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    // Inline: the reader maps every control point of a drawing through these.
    Point Apply(const Point& p) const {
        const Point v = ApplyLinear(p);
        return {v.x + t[0], v.y + t[1], v.z + t[2]};
    }
    // The linear part alone, for directions and axis vectors.
    Point ApplyLinear(const Point& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // this after first: (this * first)(p) = this(first(p)).
    Affine After(const Affine& first) const;
    double Determinant() const;

    static Affine Translation(double x, double y, double z);
    static Affine Scaling(double x, double y, double z);
    static Affine RotationZ(double radians);
    // The object coordinate system of a 2-D entity with this extrusion direction (the
    // arbitrary-axis rule): maps object coordinates to world coordinates. An extrusion of
    // zero length counts as (0, 0, 1).
    static Affine ObjectToWorld(const Point& extrusion);
};

// Inline, for the per-point work of flattening.
inline Point Add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point Sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point Scale(const Point& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const Point& a) { return std::sqrt(Dot(a, a)); }
