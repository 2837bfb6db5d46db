// Curves to points: each curve becomes a polyline whose chords stay within a chordal
// tolerance of the true curve (the largest distance of a chord from the curve), starting and
// ending exactly on the curve's own end points.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "curves/curve.h"
#include "curves/transform.h"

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

// How many even steps FlattenBezier takes over the curve, as a double (at least 1). Inline, so
// that a caller that knows the degree gets its second differences without a loop: this runs
// for every curve of a drawing.
[[gnu::always_inline]] inline double BezierSteps(const Point* controls, int degree,
                                                 double tolerance) {
    // Between even steps of h, a chord strays from a polynomial curve by at most
    // h^2 / 8 * max |B''|, and |B''| is at most degree (degree - 1) times the longest second
    // difference of the control points.
    double second = 0.0;
#pragma GCC unroll 2
    for (int i = 0; i + 2 <= degree; ++i)
        second = std::max(
            second, Length(Add(Sub(controls[i], Scale(controls[i + 1], 2.0)), controls[i + 2])));
    const double bound = degree * (degree - 1) * second / 8.0;
    if (!(bound > 0.0)) return 1.0;
    // More steps than the bound asks for, never exactly as many: a chord exactly at the
    // tolerance would pass it with the rounding of its points. Below 2^52 the whole part of
    // the (non-negative) root is its conversion to an integer, exactly as floor has it.
    const double root = std::sqrt(bound / tolerance);
    const double whole =
        root < 0x1p52 ? static_cast<double>(static_cast<std::int64_t>(root)) : std::floor(root);
    return whole + 1.0;
}

// The point of the Bézier curve at t (u = 1 - t): the Bernstein weights written out, each
// sum in the order of the control points.
[[gnu::always_inline]] inline Point BezierPoint(const Point* c, int degree, double t, double u) {
    Point p;
    if (degree == 3) {
        const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
        p.x = 0.0 + w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x;
        p.y = 0.0 + w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y;
        p.z = 0.0 + w0 * c[0].z + w1 * c[1].z + w2 * c[2].z + w3 * c[3].z;
    } else if (degree == 2) {
        const double w0 = u * u, w1 = 2.0 * u * t, w2 = t * t;
        p.x = 0.0 + w0 * c[0].x + w1 * c[1].x + w2 * c[2].x;
        p.y = 0.0 + w0 * c[0].y + w1 * c[1].y + w2 * c[2].y;
        p.z = 0.0 + w0 * c[0].z + w1 * c[1].z + w2 * c[2].z;
    } else {
        p.x = 0.0 + u * c[0].x + t * c[1].x;
        p.y = 0.0 + u * c[0].y + t * c[1].y;
        p.z = 0.0 + u * c[0].z + t * c[1].z;
    }
    return p;
}

// The points FlattenBezier appends, handed to emit one by one instead (its first point only
// when first is true), so that a caller puts them where they go without a vector between:
// this runs for every curve of a drawing, most of them a few points long. False, nothing
// emitted, when the curve needs maxpoints points or more.
template <typename Emit>
[[gnu::always_inline]] inline bool EmitBezier(const Point* controls, int degree, double tolerance,
                                              std::size_t maxpoints, bool first, Emit&& emit) {
    const double wanted = BezierSteps(controls, degree, tolerance);
    if (!(wanted < static_cast<double>(maxpoints))) return false;
    const std::size_t segments = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
    if (first) emit(controls[0]);
    const double step = 1.0 / static_cast<double>(segments);
    for (std::size_t i = 1; i < segments; ++i) {
        const double t = step * static_cast<double>(i);
        emit(BezierPoint(controls, degree, t, 1.0 - t));
    }
    emit(controls[degree]);
    return true;
}

// How many chords the flattening of arc takes, as a double (the caller refuses too many).
double ArcSteps(const EllipticArc& arc, double tolerance);
// How far an arc's sweep as its parameters' difference (endparam - startparam) may lie from
// the sweep that was added to its start parameter to give endparam: both rounded, for a start
// within a half turn and a sweep within a full turn, less than 2^-49 apart.
constexpr double kArcSweepMargin = 1e-14;
namespace flatten_detail {

// Largest singular value of the 2 x 3 axis pair: the largest radius of the (possibly sheared)
// ellipse, which bounds how far a chord error of the unit circle grows.
[[gnu::always_inline]] inline double LargestRadius(const Point& u, const Point& v) {
    const double a = Dot(u, u), b = Dot(u, v), c = Dot(v, v);
    const double mean = 0.5 * (a + c);
    const double spread = std::sqrt(0.25 * (a - c) * (a - c) + b * b);
    return std::sqrt(mean + spread);
}

// The sweep up to which an arc of the given largest radius (above tolerance) surely needs a
// single chord, and the cosine of half the angle of a chord at the tolerance. A chord of angle
// d on a circle of radius r lies r (1 - cos(d / 2)) from it, and acos(1 - e) >= sqrt(2 e): an
// arc within that (less a margin far above the rounding of either side) needs a single
// chord, known without the arc cosine. The small arcs of a drawing's curves mostly do.
inline double OneChordSweep(double radius, double tolerance, double& cosine) {
    cosine = 1.0 - tolerance / radius;
    const double least = std::min(M_PI / 2.0, 2.0 * std::sqrt(2.0 * (1.0 - cosine)));
    return least * (1.0 - 1e-9);
}

}  // namespace flatten_detail

// Whether ArcSteps gives a single chord for the arc with these axes whatever its start
// parameter, for a sweep within kArcSweepMargin of the given one: known so, the arc's start
// parameter (an arc tangent) need not be worked out. False when it may take more, or when
// this cannot tell. Inline: it runs for every arc of a drawing.
inline bool ArcTakesOneChord(const Point& major, const Point& minor, double sweep,
                             double tolerance) {
    const double radius = flatten_detail::LargestRadius(major, minor);
    if (!(radius > tolerance)) return false;
    double cosine = 0.0;
    return sweep > kArcSweepMargin &&
           sweep + kArcSweepMargin <= flatten_detail::OneChordSweep(radius, tolerance, cosine);
}
// The point between chord i - 1 and chord i of the arc's segments chords (sweep: its
// parameter range).
Point ArcPoint(const EllipticArc& arc, double sweep, std::size_t i, std::size_t segments);

// The points the flattening of arc appends, handed to emit as EmitBezier hands them; wanted
// is its ArcSteps.
template <typename Emit>
bool EmitArcSteps(const EllipticArc& arc, double wanted, std::size_t maxpoints, bool first,
                  Emit&& emit) {
    if (!(wanted < static_cast<double>(maxpoints))) return false;
    const std::size_t segments = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
    if (first) emit(arc.startpoint);
    const double sweep = arc.endparam - arc.startparam;
    for (std::size_t i = 1; i < segments; ++i) emit(ArcPoint(arc, sweep, i, segments));
    emit(arc.endpoint);
    return true;
}
template <typename Emit>
bool EmitArc(const EllipticArc& arc, double tolerance, std::size_t maxpoints, bool first,
             Emit&& emit) {
    return EmitArcSteps(arc, ArcSteps(arc, tolerance), maxpoints, first, emit);
}
