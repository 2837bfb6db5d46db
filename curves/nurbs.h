// B-spline and NURBS evaluation (span search and basis functions after Piegl and Tiller, The
// NURBS Book, A2.1 and A2.2), checks of a curve's data, and the interpolating curve through
// fit points (global cubic interpolation with end conditions, 9.2.2 and 9.2.3).
#pragma once

#include <string>
#include <vector>

#include "curves/curve.h"

// Makes a curve from a drawing evaluable or says why it is not: degree at least 1 and below the
// number of control points (lowered when the drawing asks for more), knots non-decreasing and
// one more than control points + degree (a missing knot vector becomes the clamped uniform
// one), weights positive and one per control point (ignored when missing). False with why set
// when the data cannot describe a curve.
bool NormaliseNurbs(NurbsCurve& curve, std::string& why);

// The knot span index i with knots[i] <= u < knots[i + 1], clamped to the curve's domain.
int FindSpan(const NurbsCurve& curve, double u);
// The degree + 1 non-zero basis functions at u in span (the triangular scheme of de Boor).
void BasisFunctions(const NurbsCurve& curve, int span, double u, double* out);
// The point at parameter u (rational when weights are given).
Point EvaluateNurbs(const NurbsCurve& curve, double u);
double DomainStart(const NurbsCurve& curve);
double DomainEnd(const NurbsCurve& curve);

// How a curve through fit points ends. A tangent gives the direction at its end (its length
// does not count); without one the curve ends without bending (no second derivative there),
// and a closed curve without either tangent goes on smoothly through the point where it
// starts and ends (first and second derivatives equal there).
struct FitEnds {
    bool hasstart = false, hasend = false;
    Point start, end;
    bool closed = false;
};

// The clamped cubic through the points as CAD programs build a spline from its fit points:
// knots at the chord-length parameters of the points (scaled to [0, 1]), two more control
// points than points, the ends as `ends` says, passing through the first and last exactly.
// Repeated points count once; fewer than two distinct points give an empty curve.
NurbsCurve InterpolateFitPoints(const std::vector<Point>& points, const FitEnds& ends);
