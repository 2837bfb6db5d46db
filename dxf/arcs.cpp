// ARC entities become point sequences along the arc; SPLINE entities are recognised and
// contribute nothing.
#include <cmath>

#include "dxf/dxf_lib.h"
#include "dxf/endpoint_index.h"
#include "dxf/line_text.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFiveDegrees = 0.08726646259971647;  // kPi / 36
constexpr double kFinestStep = 0.005235987755982988;  // 0.3 degree
constexpr double kMinimumSpacing = 0.01;              // drawing units between kept points
constexpr double kFarInside = 1e300;  // sums and products of two such values stay finite

}  // namespace

int DxfLib::OnArc() {
    // With nobody listening, no trace text is built (a text of its own for every arc).
    if (trace) TraceLine("Dxf::OnArc()");
    double cx = 0.0, cy = 0.0, radius = 0.0, startangle = 0.0, endangle = 0.0;
    std::string linetypename = "CONTINUOUS";
    long requiredparts = 5;

    while (!AtEnd()) {
        const std::string_view code = ReadLineView();
        if (LineIs(code, "0")) {
            if (trace) TraceLine("Found the end of the arc");
            if (requiredparts > 0) {
                return EntityFault(
                    "Dxf::OnArc() Unable to find all parts of the ARC needed to decode");
            }
            break;
        }
        if (LineIs(code, "5") || LineIs(code, "8")) {
            ReadLineView();  // handle, layer: not used
        } else if (LineIs(code, "6")) {
            linetypename = ReadLine();
        } else if (LineIs(code, "10")) {
            cx = ReadValue();
            if (trace) Trace("10: %f\n", cx);
            --requiredparts;
        } else if (LineIs(code, "20")) {
            cy = ReadValue();
            if (trace) Trace("20: %f\n", cy);
            --requiredparts;
        } else if (LineIs(code, "30")) {
            ReadLineView();  // elevation: patterns are flat, the number is not needed
        } else if (LineIs(code, "40")) {
            radius = ReadValue();
            if (trace) Trace("40: %f\n", radius);
            --requiredparts;
        } else if (LineIs(code, "50")) {
            startangle = ReadValue();
            if (trace) Trace("50: %f\n", startangle);
            --requiredparts;
        } else if (LineIs(code, "51")) {
            endangle = ReadValue();
            if (trace) Trace("51: %f\n", endangle);
            --requiredparts;
        } else if (LineIs(code, "62")) {
            ReadLineView();  // colour: not used
        }
    }

    const double s = startangle * kPi / 180.0;
    double e = endangle * kPi / 180.0;
    const Point first{cx + radius * std::cos(s), cy + radius * std::sin(s), 0.0};
    const Point last{cx + radius * std::cos(e), cy + radius * std::sin(e), 0.0};

    const PieceKind kind = PieceKindOfLineType(linetypename);
    if (kind != PieceKind::kStitch) {
        // Dotted and dashed arcs keep only their chord.
        AddLine(Segment{first, last, kind});
        return 0;
    }

    // The points gather in the reader's scratch list and go into plines in a list of their
    // own size: a drawing of many arcs keeps only the room its points need.
    Polyline& arc = arcscratch_;
    arc.ps.clear();
    arc.Push(first);
    if (s > e) e += kTwoPi;
    const double sweep = e - s;
    double step = kFiveDegrees;
    const double steps = sweep / step;
    if (steps > 72) {
        step = sweep / 72;
    } else if (steps < 20) {
        step = sweep / 20;
        if (step < kFinestStep) step = kFinestStep;
    }
    // Where centre and radius are far inside the range of doubles, every point is finite
    // and a point far enough from the last kept one is never equal to it: the spacing test
    // is WithinSlack without its NaN tests, and a point that passes it is appended as it is.
    const bool finite = std::fabs(cx) <= kFarInside && std::fabs(cy) <= kFarInside &&
                        std::fabs(radius) <= kFarInside && std::isfinite(s) && std::isfinite(e) &&
                        IsFinitePoint(arc.ps.back());
    Point kept = arc.ps.back();
    for (double a = s + step; a < e; a = a + step) {
        // From about 1e15 degrees on, adding the step no longer moves the angle.
        if (a + step == a) {
            fatal_ = true;
            return EntityFault(
                "Dxf::OnArc() The arc's angles are too large to step along, giving up");
        }
        const Point p{cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0};
        if (finite) {
            // Distance >= 0.01, as WithinSlack tells it for finite points.
            if (std::fabs(kept.x - p.x) >= 2 * kMinimumSpacing ||
                std::fabs(kept.y - p.y) >= 2 * kMinimumSpacing ||
                std::fabs(kept.z - p.z) >= 2 * kMinimumSpacing ||
                !(Distance(kept, p) < kMinimumSpacing)) {
                arc.ps.push_back(p);
                kept = p;
            }
        } else if (!WithinSlack(arc.ps.back(), p, kMinimumSpacing)) {
            arc.Push(p);  // Distance >= 0.01
        }
    }
    arc.Push(last);
    FlushLines();
    // Each point went in through Push or at least 0.01 from the last one kept: no two
    // neighbours are equal.
    plines.push_back(Polyline{std::vector<Point>(arc.ps.begin(), arc.ps.end()), true});
    return 0;
}

int DxfLib::OnSpline() {
    TraceLine("Dxf::OnSpline()");
    return 0;
}
