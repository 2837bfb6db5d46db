/*
 * Builds arcs from axis-and-parameter form and from polyline bulges, maps any curve through an
 * affine transform, and grows a bounding box around it. MakeEllipticArc normalises the range so
 * that endparam exceeds startparam by a sweep in (0, 2 pi]. Both constructors store the exact end
 * points, so later code can join curves without re-evaluating them.
 */
#include "curves/curve.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

Point ArcPoint(const EllipticArc& arc, double t) {
    double s, c;
    portable::SinCos(t, s, c);
    return Add(arc.centre, Add(Scale(arc.major, c), Scale(arc.minor, s)));
}

void Extend(const Point& p, Point& lo, Point& hi) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

}  // namespace

EllipticArc MakeEllipticArc(const Point& centre, const Point& major, const Point& minor,
                            double startparam, double endparam) {
    EllipticArc arc{centre, major, minor, startparam, endparam, {}, {}};
    double sweep = endparam - startparam;
    // A sweep of about zero (within 1e-12, or NaN) or of at least a full turn is taken as the
    // closed curve.
    const bool whole = !(std::fabs(sweep) > 1e-12) || std::fabs(sweep) >= kTwoPi;
    if (whole) {
        sweep = kTwoPi;
    } else {
        // Any other sweep is folded into (0, 2 pi). For example, start 3 and end 1 give -2, then 2
        // pi - 2, so the arc runs forward from 3 through the turn.
        sweep = std::fmod(sweep, kTwoPi);
        if (sweep <= 0.0) sweep += kTwoPi;
    }
    arc.endparam = startparam + sweep;
    arc.startpoint = ArcPoint(arc, startparam);
    // A closed curve reuses the start point, so its two ends match bit for bit.
    arc.endpoint = whole ? arc.startpoint : ArcPoint(arc, arc.endparam);
    return arc;
}

bool MakeBulgeArc(const Point& a, const Point& b, double bulge, EllipticArc& arc) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = portable::Hypot(dx, dy);
    if (bulge == 0.0 || !std::isfinite(bulge) || !(chord > 0.0)) return false;
    // Since bulge = tan(sweep / 4), the sweep is 4 atan|bulge|; bulge 1 gives pi, a half circle.
    const double sweep = 4.0 * portable::Atan(std::fabs(bulge));
    // The centre lies on the chord's perpendicular bisector, left of a->b for a
    // counter-clockwise arc of less than half a turn.
    const double h = 0.5 * chord * (1.0 - bulge * bulge) / (2.0 * bulge);
    const Point centre{(a.x + b.x) * 0.5 - dy / chord * h, (a.y + b.y) * 0.5 + dx / chord * h, a.z};
    const Point major{a.x - centre.x, a.y - centre.y, 0.0};
    const double turn = bulge > 0.0 ? 1.0 : -1.0;
    // minor is major turned a quarter turn, forward for a positive bulge and back for a negative
    // one, so growing t runs from a toward b. Equal axes make the arc a circle.
    const Point minor{-major.y * turn, major.x * turn, 0.0};
    // The range 0 to sweep starts at a because major points from the centre to a; the stored ends
    // are a and b themselves, not evaluated points.
    arc = EllipticArc{centre, major, minor, 0.0, sweep, a, b};
    return true;
}

Curve Transformed(const Curve& curve, const Affine& affine) {
    if (const auto* line = std::get_if<LineCurve>(&curve)) {
        return LineCurve{affine.Apply(line->start), affine.Apply(line->end)};
    }
    if (const auto* arc = std::get_if<EllipticArc>(&curve)) {
        EllipticArc out = *arc;
        out.centre = affine.Apply(arc->centre);
        // The axes are directions, so only the linear part applies to them; the centre and the
        // ends also get the translation.
        out.major = affine.ApplyLinear(arc->major);
        out.minor = affine.ApplyLinear(arc->minor);
        // The ends are mapped directly rather than re-evaluated, so curves that met before the
        // transform still meet after it.
        out.startpoint = affine.Apply(arc->startpoint);
        out.endpoint = affine.Apply(arc->endpoint);
        return out;
    }
    if (const auto* bezier = std::get_if<BezierCurve>(&curve)) {
        BezierCurve out = *bezier;
        // Only the controls up to degree are mapped; any unused slot keeps its value.
        for (int i = 0; i <= out.degree; ++i) out.controls[i] = affine.Apply(out.controls[i]);
        return out;
    }
    // The remaining alternative is NurbsCurve; its weights and knots do not change under the
    // transform.
    NurbsCurve out = std::get<NurbsCurve>(curve);
    for (Point& p : out.controlpoints) p = affine.Apply(p);
    return out;
}

void ExtendBounds(const Curve& curve, Point& lo, Point& hi) {
    if (const auto* line = std::get_if<LineCurve>(&curve)) {
        Extend(line->start, lo, hi);
        Extend(line->end, lo, hi);
    } else if (const auto* arc = std::get_if<EllipticArc>(&curve)) {
        // Each coordinate of centre + cos t * major + sin t * minor stays within
        // centre +- hypot(major, minor) of that coordinate.
        const Point r{portable::Hypot(arc->major.x, arc->minor.x),
                      portable::Hypot(arc->major.y, arc->minor.y),
                      portable::Hypot(arc->major.z, arc->minor.z)};
        Extend(Sub(arc->centre, r), lo, hi);
        Extend(Add(arc->centre, r), lo, hi);
    } else if (const auto* bezier = std::get_if<BezierCurve>(&curve)) {
        // A Bézier curve lies within the convex hull of its controls, so the box around them holds
        // the curve.
        for (int i = 0; i <= bezier->degree; ++i) Extend(bezier->controls[i], lo, hi);
    } else {
        for (const Point& p : std::get<NurbsCurve>(curve).controlpoints) Extend(p, lo, hi);
    }
}
