// Post-processing of a scanned drawing: joining the loose polylines into one stitching path,
// putting the longest path first, trimming jumps off the ends, and normalising size and
// position.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dxf/consolidator.h"
#include "dxf/dxf_lib.h"
#include "dxf/placement.h"

namespace {

void PushAll(Polyline& p, const Polyline& q) {
    for (const Point& point : q.ps) p.Push(point);
}

// Extremes of the real (non-marker) points of one polyline.
Extent ExtentOf(const Polyline& polyline) {
    Extent extent;
#if defined(__SSE2__)
    // minpd (a, b) is a < b ? a : b and maxpd (a, b) is a > b ? a : b, lane by lane: Add's
    // selections for x and y at once, in the same order.
    XYPair smallest = {extent.minx, extent.miny};
    XYPair largest = {extent.maxx, extent.maxy};
    for (const Point& p : polyline.ps) {
        if (IsMarker(p)) continue;
        const XYPair xy = PairOf(p);
        smallest = __builtin_ia32_minpd(xy, smallest);
        largest = __builtin_ia32_maxpd(xy, largest);
    }
    extent.minx = smallest[0];
    extent.miny = smallest[1];
    extent.maxx = largest[0];
    extent.maxy = largest[1];
#else
    for (const Point& p : polyline.ps) {
        if (IsMarker(p)) continue;
        extent.Add(p.x, p.y);
    }
#endif
    return extent;
}

// Moves every real point of plines by (dx, dy), each first scaled by factor when scale is
// set; true when every coordinate of every real point ends up finite. Each moved point
// adds (c - c) for each of its coordinates c to a sum, 0 for a finite c and NaN for an
// infinite or NaN one, so the sum is NaN once any point was not finite.
template <bool scale>
bool MoveAll(std::vector<Polyline>& plines, double factor, double dx, double dy) {
#if defined(__SSE2__)
    const XYPair factors = {factor, factor};
    const XYPair shift = {dx, dy};
    XYPair nonfinite = {0.0, 0.0};
    double nonfinitez = 0.0;
    for (Polyline& polyline : plines) {
        for (Point& p : polyline.ps) {
            if (IsMarker(p)) continue;
            XYPair xy = PairOf(p);
            if (scale) xy = xy * factors;
            xy = xy + shift;
            std::memcpy(&p.x, &xy, sizeof xy);
            nonfinite = nonfinite + (xy - xy);
            nonfinitez = nonfinitez + (p.z - p.z);
        }
    }
    return !std::isnan(nonfinite[0] + nonfinite[1] + nonfinitez);
#else
    double nonfinite = 0.0;
    for (Polyline& polyline : plines) {
        for (Point& p : polyline.ps) {
            if (IsMarker(p)) continue;
            if (scale) {
                p.x = p.x * factor;
                p.y = p.y * factor;
            }
            p.x = p.x + dx;
            p.y = p.y + dy;
            nonfinite = nonfinite + ((p.x - p.x) + (p.y - p.y) + (p.z - p.z));
        }
    }
    return !std::isnan(nonfinite);
#endif
}

void RemoveShortPolylines(std::vector<Polyline>& plines) {
    plines.erase(std::remove_if(plines.begin(), plines.end(),
                                [](const Polyline& p) { return p.ps.size() < 2; }),
                 plines.end());
}

}  // namespace

bool EndsMeet(const Polyline& p, const Polyline& q, double slack) {
    if (p.ps.empty() || q.ps.empty()) return false;
    return FirstMeetingEnds(p.ps.front(), p.ps.back(), q.ps.front(), q.ps.back(), slack) >= 0;
}

bool JoinPolylines(Polyline& p, Polyline q, double slack) {
    if (p.ps.empty() || q.ps.empty()) return false;
    const int ends = FirstMeetingEnds(p.ps.front(), p.ps.back(), q.ps.front(), q.ps.back(), slack);
    if (ends < 0) return false;
    // front-front: reverse p; front-back: reverse both; back-front: q follows p as it is;
    // back-back: reverse q.
    if (ends <= 1) std::reverse(p.ps.begin(), p.ps.end());
    if (ends == 1 || ends == 3) std::reverse(q.ps.begin(), q.ps.end());
    PushAll(p, q);
    return true;
}

void DxfLib::Consolidate() {
    Trace("DxfLib::Parse() Before Consolidation plines.size() %d  combinelastlines.size() %d\n",
          static_cast<int>(plines.size()), static_cast<int>(combinelastlines.size()));
    // Only the reader's own consolidation takes arcs outlined.
    if (builder_.consolidate) StepOutlinedArcs();
    const Consolidator::Outcome outcome =
        builder_.consolidate ? builder_.consolidate(plines, combinelastlines)
                             : Consolidator(plines, combinelastlines,
                                            scanendsvalid_ ? &scanends_ : nullptr, &outlinedarcs_)
                                   .Run();
    outlinedarcs_.clear();
    scanendsvalid_ = false;
    if (outcome.gaveup) {
        Trace("DxfLib::Parse() ERROR Loop gave up, i: %d curslack: %f\n", outcome.pass,
              outcome.curslack);
    }
    Trace("DxfLib::Parse() After Consolidation plines.size() %d  combinelastlines.size() %d\n",
          static_cast<int>(plines.size()), static_cast<int>(combinelastlines.size()));
}

bool DxfLib::PostProcess() {
    Consolidate();

    RemoveShortPolylines(plines);

    // Longest path first; on a tie the earliest wins.
    if (!plines.empty()) {
        size_t longest = 0;
        for (size_t k = 1; k < plines.size(); ++k) {
            if (plines[k].ps.size() > plines[longest].ps.size()) longest = k;
        }
        if (longest != 0) {
            Trace("Swapping: %d\n", static_cast<int>(longest));
            std::swap(plines[longest], plines[0]);
        }
    }

    // The paths' ends and markers only go to the trace; with nobody listening, the walk over
    // every point is left out.
    for (size_t k = 0; trace && k < plines.size(); ++k) {
        const Point& front = plines[k].ps.front();
        const Point& back = plines[k].ps.back();
        Trace("plines[%d] front[%f,%f,%f], back[%f,%f,%f] size: %d\n", static_cast<int>(k), front.x,
              front.y, front.z, back.x, back.y, back.z, static_cast<int>(plines[k].ps.size()));
    }
    for (size_t l = 0; trace && l < plines.size(); ++l) {
        Trace("plines[%d].size() %d\n", static_cast<int>(l), static_cast<int>(plines[l].ps.size()));
        for (size_t m = 0; m < plines[l].ps.size(); ++m) {
            if (IsMarker(plines[l].ps[m])) {
                Trace("Jump/TieOff at plines[%d].ps[%d]\n", static_cast<int>(l),
                      static_cast<int>(m));
            }
        }
    }

    // A path never starts by jumping away from its first point nor ends with a jump to its
    // last one: the marker and the point beyond it go.
    for (Polyline& polyline : plines) {
        auto& ps = polyline.ps;
        size_t front = 0;
        while (ps.size() - front >= 2 && IsMarker(ps[front + 1])) {
            front += 2;
            TraceLine("DXF::Parse erasing a jump/autotie off the front");
        }
        ps.erase(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(front));
        while (ps.size() >= 4 && IsMarker(ps[ps.size() - 2])) {
            ps.resize(ps.size() - 2);
            TraceLine("DXF::Parse erasing a jump/autotie off the end");
        }
    }

    RemoveShortPolylines(plines);
    if (plines.empty()) return true;

    // Oversized or tiny first paths are brought to width + height = 20, then measured again.
    Extent extent = ExtentOf(plines[0]);
    double factor = 1.0;
    bool scaleincentring = false;
    if (SizeRuleFactor(extent, factor)) {
        // Where the scaled points' extent is known beforehand (ScaledExtent), they are scaled
        // in the walk that centres them; otherwise the first path is measured anew as it is
        // scaled, in a walk of its own.
        scaleincentring = ScaledExtent(extent, factor, extent);
        for (size_t k = 0; !scaleincentring && k < plines.size(); ++k) {
            if (k == 0) extent = Extent();
            for (Point& p : plines[k].ps) {
                if (IsMarker(p)) continue;
                p.x = p.x * factor;
                p.y = p.y * factor;
                if (k == 0) extent.Add(p.x, p.y);
            }
        }
    }

    // Centre the first path's bounding box on the origin; the others move with it. The same
    // walk sees every point in its final place, and checks that it is finite. Markers are
    // finite and stay where they are.
    double dx = 0.0, dy = 0.0;
    CentringShift(extent, dx, dy);
    return scaleincentring ? MoveAll<true>(plines, factor, dx, dy)
                           : MoveAll<false>(plines, factor, dx, dy);
}
