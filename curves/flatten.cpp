/*
 * Turns each curve kind into points appended to out, under a chordal tolerance and a cap on the
 * points added. Lines give their two ends, arcs and Béziers go to EmitArc and EmitBezier, and
 * NURBS curves are sampled per knot span with recursive midpoint splitting in NurbsFlattener. A
 * false result reports that the cap stopped the curve. ArcSteps and ArcPoint give an arc's segment
 * count and its evenly spaced parameter points.
 */
#include "curves/flatten.h"

#include <algorithm>
#include <cmath>

#include "base/portable_math.h"
#include "curves/nurbs.h"

namespace {

bool FlattenArc(const EllipticArc& arc, double tolerance, std::size_t maxpoints,
                std::vector<Point>& out) {
    return EmitArc(arc, tolerance, maxpoints, true, [&out](const Point& p) { out.push_back(p); });
}

// Measures the distance to the segment, not to the infinite line: t is clamped to [0, 1], and a
// degenerate chord measures from a. For example, p (2,1), a (0,0) and b (1,0) clamp t to 1 and
// give distance 1.
double DistanceToChord(const Point& p, const Point& a, const Point& b) {
    const Point ab = Sub(b, a);
    const double length2 = Dot(ab, ab);
    const Point ap = Sub(p, a);
    if (!(length2 > 0.0)) return Length(ap);
    const double t = std::clamp(Dot(ap, ab) / length2, 0.0, 1.0);
    return Length(Sub(ap, Scale(ab, t)));
}

class NurbsFlattener {
public:
    NurbsFlattener(const NurbsCurve& curve, double tolerance, std::size_t maxpoints,
                   std::vector<Point>& out)
        : curve_(curve), tolerance_(tolerance), limit_(out.size() + maxpoints), out_(out) {}

    bool Run() {
        // A clamped curve starts and ends on its outer control points; taking them as they
        // are keeps them bit for bit, where evaluation could round.
        const std::vector<double>& k = curve_.knots;
        const std::size_t p = static_cast<std::size_t>(curve_.degree);
        // A clamped start repeats the first knot degree + 1 times; degree 3 with knots 0,0,0,0,...
        // gives k[0] == k[3].
        const bool clampedstart = k[0] == k[p];
        const bool clampedend = k[k.size() - 1] == k[k.size() - 1 - p];
        Point a = clampedstart ? curve_.controlpoints.front()
                               : EvaluateNurbs(curve_, DomainStart(curve_));
        out_.push_back(a);
        // Each non-empty knot span is a polynomial piece; a few even steps per span before
        // the adaptive split, so that an S-bend whose middle lies on the chord is not missed.
        const int steps = std::max(2, curve_.degree + 1);
        const std::size_t n = curve_.controlpoints.size();
        // The spans run from knots[degree] to knots[n], the evaluation domain; zero-length spans
        // from repeated knots are skipped.
        for (std::size_t i = static_cast<std::size_t>(curve_.degree); i < n; ++i) {
            const double u0 = curve_.knots[i], u1 = curve_.knots[i + 1];
            if (!(u1 > u0)) continue;
            for (int s = 0; s < steps; ++s) {
                const double t0 = u0 + (u1 - u0) * s / steps;
                // The last step takes u1 exactly, so rounding cannot leave a gap or an overlap
                // between spans.
                const double t1 = s + 1 == steps ? u1 : u0 + (u1 - u0) * (s + 1) / steps;
                const Point b = EvaluateNurbs(curve_, t1);
                if (!Split(t0, a, t1, b, 0)) return false;
                a = b;
            }
        }
        // Replaces the last evaluated point with the exact last control point.
        if (clampedend) out_.back() = curve_.controlpoints.back();
        return true;
    }

private:
    // Adds the points after a up to b.
    bool Split(double t0, const Point& a, double t1, const Point& b, int depth) {
        const double tm = 0.5 * (t0 + t1);
        const Point m = EvaluateNurbs(curve_, tm);
        // A piece counts as flat only when the midpoint and both quarter points are within
        // tolerance; the midpoint alone would miss a curve that crosses its chord there.
        const bool flat =
            DistanceToChord(m, a, b) <= tolerance_ &&
            DistanceToChord(EvaluateNurbs(curve_, 0.5 * (t0 + tm)), a, b) <= tolerance_ &&
            DistanceToChord(EvaluateNurbs(curve_, 0.5 * (tm + t1)), a, b) <= tolerance_;
        // Splitting also stops at depth 40, or once the parameter interval can no longer be halved
        // in doubles; b is then added as it is.
        if (flat || depth >= 40 || !(tm > t0 && tm < t1)) {
            // Each added point is checked against the cap, and reaching it aborts the whole curve
            // through the && chain below.
            if (out_.size() >= limit_) return false;
            out_.push_back(b);
            return true;
        }
        // The left half is done first, so the points come out in parameter order.
        return Split(t0, a, tm, m, depth + 1) && Split(tm, m, t1, b, depth + 1);
    }

    const NurbsCurve& curve_;
    double tolerance_;
    std::size_t limit_;
    std::vector<Point>& out_;
};

}  // namespace

double ArcSteps(const EllipticArc& arc, double tolerance) {
    const double sweep = arc.endparam - arc.startparam;
    const double radius = flatten_detail::LargestRadius(arc.major, arc.minor);
    // An arc no larger than the tolerance gets one segment per quarter turn, rounded up: a half
    // circle gives 2.
    if (!(radius > tolerance)) return std::ceil(sweep / (M_PI / 2.0));
    double cosine = 0.0;
    const double single = flatten_detail::OneChordSweep(radius, tolerance, cosine);
    // A sweep that one chord covers within tolerance needs only one segment.
    if (sweep > 0.0 && sweep <= single) return 1.0;
    // Otherwise each segment spans at most a quarter turn, or twice the acos of the cosine
    // OneChordSweep returned, whichever is smaller.
    return std::ceil(sweep / std::min(M_PI / 2.0, 2.0 * portable::Acos(cosine)));
}

Point ArcPoint(const EllipticArc& arc, double sweep, std::size_t i, std::size_t segments) {
    // i runs from 0 to segments, and i == segments lands on startparam + sweep.
    const double t = arc.startparam + sweep * static_cast<double>(i) / segments;
    double s, c;
    portable::SinCos(t, s, c);
    return Add(arc.centre, Add(Scale(arc.major, c), Scale(arc.minor, s)));
}

bool FlattenBezier(const Point* controls, int degree, double tolerance, std::size_t maxpoints,
                   std::vector<Point>& out) {
    // Room for every point at once: this runs for every curve of a drawing, most of them a
    // few points long.
    const double wanted = BezierSteps(controls, degree, tolerance);
    // Reserves only when the expected count is below the cap. For example, wanted 7.4 gives room
    // 8: the value is truncated, then one is added.
    const std::size_t room = wanted < static_cast<double>(maxpoints)
                                 ? std::max<std::size_t>(1, static_cast<std::size_t>(wanted)) + 1
                                 : 0;
    // Growth at least doubles the capacity, so repeated calls on one vector stay amortised.
    if (out.capacity() - out.size() < room)
        out.reserve(std::max(out.size() + room, 2 * out.capacity()));
    return EmitBezier(controls, degree, tolerance, maxpoints, true,
                      [&out](const Point& p) { out.push_back(p); });
}

bool Flatten(const Curve& curve, double tolerance, std::size_t maxpoints, std::vector<Point>& out) {
    if (const auto* line = std::get_if<LineCurve>(&curve)) {
        // A line needs two points; with a smaller cap it fails before adding either.
        if (maxpoints < 2) return false;
        out.push_back(line->start);
        out.push_back(line->end);
        return true;
    }
    if (const auto* arc = std::get_if<EllipticArc>(&curve)) {
        return FlattenArc(*arc, tolerance, maxpoints, out);
    }
    if (const auto* bezier = std::get_if<BezierCurve>(&curve)) {
        return FlattenBezier(bezier->controls, bezier->degree, tolerance, maxpoints, out);
    }
    NurbsFlattener flattener(std::get<NurbsCurve>(curve), tolerance, maxpoints, out);
    return flattener.Run();
}
