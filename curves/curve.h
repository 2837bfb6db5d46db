// The curves of a drawing in world coordinates: straight lines, elliptic arcs (circular arcs
// are the case of two equal, perpendicular axes) and NURBS. Each keeps its exact end points,
// so that curves which meet in the drawing still meet after flattening.
#pragma once

#include <variant>
#include <vector>

#include "base/point.h"
#include "curves/transform.h"

struct LineCurve {
    Point start;
    Point end;
};

// centre + cos(t) * major + sin(t) * minor for t from startparam to endparam
// (endparam > startparam). The axes need not be perpendicular after a shearing transform.
struct EllipticArc {
    Point centre;
    Point major;
    Point minor;
    double startparam = 0.0;
    double endparam = 0.0;
    Point startpoint;  // the curve's exact ends (a bulge arc ends exactly on its vertices)
    Point endpoint;
};

// An arc from the two axes and a parameter range; the ends are computed from them. A range of
// 2 pi or more (or none) is the whole closed curve, with the end equal to the start.
EllipticArc MakeEllipticArc(const Point& centre, const Point& major, const Point& minor,
                            double startparam, double endparam);
// The circular arc from a to b with bulge tan(sweep / 4) (positive: counter-clockwise) in the
// plane z = a.z; false when the bulge is 0 or a and b coincide (a straight or empty edge).
bool MakeBulgeArc(const Point& a, const Point& b, double bulge, EllipticArc& arc);

// A NURBS curve of the given degree: knots.size() == controlpoints.size() + degree + 1,
// weights empty (all 1) or one per control point. Evaluated over
// [knots[degree], knots[controlpoints.size()]].
struct NurbsCurve {
    int degree = 0;
    std::vector<Point> controlpoints;
    std::vector<double> weights;
    std::vector<double> knots;
};

// A Bézier curve of degree 2 or 3 (controls[0..degree]), from controls[0] to
// controls[degree].
struct BezierCurve {
    int degree = 3;
    Point controls[4];
};

using Curve = std::variant<LineCurve, EllipticArc, NurbsCurve, BezierCurve>;

Curve Transformed(const Curve& curve, const Affine& affine);
// Corners of a box that holds the whole curve (control points for NURBS and Bézier curves).
void ExtendBounds(const Curve& curve, Point& lo, Point& hi);
