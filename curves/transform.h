// Affine maps of 3-D space: how an entity's own coordinates (object coordinates, block
// coordinates) become world coordinates. Curves are transformed exactly (lines by their
// ends, elliptic arcs by centre and axes, NURBS by their control points), never by points.
#pragma once

#include "base/point.h"

struct Affine {
    // Row-major 3 x 3 linear part and the translation: p' = m * p + t.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    Point Apply(const Point& p) const;
    // The linear part alone, for directions and axis vectors.
    Point ApplyLinear(const Point& v) const;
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

Point Add(const Point& a, const Point& b);
Point Sub(const Point& a, const Point& b);
Point Scale(const Point& a, double f);
Point Cross(const Point& a, const Point& b);
double Dot(const Point& a, const Point& b);
double Length(const Point& a);
