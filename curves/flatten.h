// Curves to points: each curve becomes a polyline whose chords stay within a chordal
// tolerance of the true curve (the largest distance of a chord from the curve), starting and
// ending exactly on the curve's own end points.
#pragma once

#include <cstddef>
#include <vector>

#include "curves/curve.h"

// Appends the points of the curve to out (its first point too). Adds no more than maxpoints
// points; false when the curve would need more (out then holds a partial curve). A NURBS
// curve must have passed NormaliseNurbs.
bool Flatten(const Curve& curve, double tolerance, std::size_t maxpoints, std::vector<Point>& out);

// The same for the Bézier curve of the given degree (1 to 3) with control points
// controls[0..degree]: even steps of its parameter, as many as its second differences ask for,
// so that no chord strays further than tolerance from the curve. Its first and last points are
// the outer control points themselves.
bool FlattenBezier(const Point* controls, int degree, double tolerance, std::size_t maxpoints,
                   std::vector<Point>& out);
