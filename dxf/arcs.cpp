// ARC entities become point sequences along the arc; SPLINE entities are recognised and
// contribute nothing.
#include <cmath>

#include "dxf/arc_points.h"
#include "dxf/dxf_lib.h"
#include "dxf/line_text.h"

namespace {

constexpr double kPi = 3.141592653589793;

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
    const double e = endangle * kPi / 180.0;

    const PieceKind kind = PieceKindOfLineType(linetypename);
    if (kind != PieceKind::kStitch) {
        // Dotted and dashed arcs keep only their chord.
        const Point first{cx + radius * std::cos(s), cy + radius * std::sin(s), 0.0};
        const Point last{cx + radius * std::cos(e), cy + radius * std::sin(e), 0.0};
        AddLine(Segment{first, last, kind});
        return 0;
    }

    const ArcShape shape{cx, cy, radius, s, e};
    if (arcs_ && ArcSurelySteps(shape)) {
        // While a file is read, the points are left to the flattener; the arc's place in
        // plines waits for them, empty, until EndScan (or the next segment placed) delivers.
        FlushLines();
        arcs_->Add(shape, static_cast<std::uint32_t>(plines.size()));
        plines.push_back(Polyline{{}, true});
        return 0;
    }
    // The points gather in the reader's scratch list and go into plines in a list of their
    // own size: a drawing of many arcs keeps only the room its points need.
    std::vector<Point> points;
    if (!ArcPoints(shape, arcstepper_, points)) {
        fatal_ = true;
        return EntityFault("Dxf::OnArc() The arc's angles are too large to step along, giving up");
    }
    FlushLines();
    // No two neighbours are equal (ArcPoints).
    plines.push_back(Polyline{std::move(points), true});
    return 0;
}

int DxfLib::OnSpline() {
    TraceLine("Dxf::OnSpline()");
    return 0;
}
